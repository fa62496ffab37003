/*
 * Feeds scripted ticks of input to hudEntryKey and compares what the entry holds afterwards: text,
 * cursor, last result, active entry, edited flag and alert. A Tick describes one tick;
 * ScriptKeys::begin loads it, and hudEntryKey then consumes it through the EntryKeys calls. The
 * module keeps its state in one shared place, so it has to be reset between scripts, and
 * hudEntryStart must come before the first tick. Nothing is drawn here, so an alert raised by a
 * refused character does not count down.
 */
#include "presentation/entryline.h"

#include "platform/win/keycodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// These must equal the scan codes in entryline.cpp, whose enum sits in an unnamed namespace and
// can't be reached from here.
constexpr int32_t kBackspace = 14, kEnter = 28, kHome = 71, kEnd = 79, kDel = 83;

// One tick of input: keys pressed since the last tick, keys held, typed
// characters and the controller button.
struct Tick {
    std::vector<int32_t> press;
    // Not derived from press: a key that stays down has to be listed again in each tick, because
    // begin replaces the list.
    std::vector<int32_t> hold;
    // May contain zero bytes: a zero followed by a code stands for an extended key, which needs
    // the std::string constructor that takes a length.
    std::string type;
    bool button = false, buttonHeld = false;
};

class ScriptKeys : public EntryKeys {
  public:
    // Presses, holds and button states are replaced, but characters are appended, so those neither
    // read nor flushed carry over into the next tick.
    void begin(const Tick& t) {
        pressed_ = t.press;
        held_ = t.hold;
        // Going through unsigned char keeps bytes above 127 positive where char is signed.
        for (char c : t.type) chars_.push_back(static_cast<unsigned char>(c));
        button_ = t.button;
        buttonHeld_ = t.buttonHeld;
        any_ = !t.press.empty() || !t.type.empty();
    }
    bool keyPressed(int32_t scan) override {
        const auto it = std::find(pressed_.begin(), pressed_.end(), scan);
        if (it == pressed_.end()) return false;
        // Erasing one occurrence gives the pressed-since-the-last-ask meaning: a second ask for
        // the same key is false unless it was listed twice.
        pressed_.erase(it);
        return true;
    }
    bool keyHeld(int32_t scan) override { return std::count(held_.begin(), held_.end(), scan) > 0; }
    bool anyKeyPressed() override { return std::exchange(any_, false); }
    int32_t nextChar() override {
        // An empty queue reads the same as the first half of an extended key; typeChar then asks
        // once more and gets 0 again.
        if (chars_.empty()) return 0;
        const int32_t c = chars_.front();
        chars_.pop_front();
        return c;
    }
    bool buttonPressed() override { return std::exchange(button_, false); }
    bool buttonHeld() override { return buttonHeld_; }
    void flush() override {
        pressed_.clear();
        chars_.clear();
        any_ = false;
        button_ = false;
    }

  private:
    std::vector<int32_t> pressed_, held_;
    std::deque<int32_t> chars_;
    bool any_ = false, button_ = false, buttonHeld_ = false;
};

Tick press(int32_t scan) {
    return {{scan}, {}, "", false, false};
}
Tick type(char c) {
    return {{}, {}, std::string(1, c), false, false};
}

class EntryLineKeys : public ::testing::Test {
  protected:
    // The entries are locals of the tests, so the module must let go of its pointer to them; this
    // also runs after a failed ASSERT.
    void TearDown() override { hudEntryReset(); }
};

TEST_F(EntryLineKeys, KeyScripts) {
    const Tick enterDown{{kEnter}, {kEnter}, "", false, false};
    const Tick enterHeld{{}, {kEnter}, "", false, false};
    const Tick released{};
    const struct {
        const char* what;
        const char* start;
        int32_t capacity;
        const char* recall;
        // Example: HELLO starts with the cursor at 5; Left twice moves it to 3, and typing x there
        // gives HELxLO with the cursor at 4.
        std::vector<Tick> ticks;
        const char* text;
        int32_t cursor;
        int32_t result; // of the last tick
        bool active;
        bool edited;
        int32_t alert;
    } cases[] = {
        {"typing replaces the starting text", "HELLO", 20, nullptr, {type('a'), type('b')}, "ab", 2, kEntryEditing,
         true, true, 0},
        {"Right first keeps it and appends", "HELLO", 20, nullptr, {press(SC_RIGHT), type('!')}, "HELLO!", 6,
         kEntryEditing, true, true, 0},
        {"Home then typing inserts at the front", "HELLO", 20, nullptr, {press(kHome), type('X')}, "XHELLO", 1,
         kEntryEditing, true, true, 0},
        {"Left twice then typing inserts inside", "HELLO", 20, nullptr,
         {press(SC_LEFT), press(SC_LEFT), type('x')}, "HELxLO", 4, kEntryEditing, true, true, 0},
        {"Left stops at the start", "AB", 20, nullptr, {press(SC_LEFT), press(SC_LEFT), press(SC_LEFT)}, "AB", 0,
         kEntryEditing, true, true, 0},
        {"Backspace removes the character before the cursor", "HELLO", 20, nullptr,
         {press(SC_LEFT), press(kBackspace)}, "HELO", 3, kEntryEditing, true, true, 0},
        {"Backspace at the start removes nothing", "HI", 20, nullptr, {press(kHome), press(kBackspace)}, "HI", 0,
         kEntryEditing, true, true, 0},
        {"Del removes the character under the cursor", "HELLO", 20, nullptr, {press(kHome), press(kDel)}, "ELLO",
         0, kEntryEditing, true, true, 0},
        {"Del at the end removes nothing", "HELLO", 20, nullptr, {press(kDel)}, "HELLO", 5, kEntryEditing, true,
         true, 0},
        {"End after Home", "HELLO", 20, nullptr, {press(kHome), press(kEnd)}, "HELLO", 5, kEntryEditing, true, true,
         0},
        {"one key acts per tick: the rest are flushed", "HELLO", 20, nullptr,
         {{{kHome, kBackspace}, {}, "z", false, false}}, "HELLO", 0, kEntryEditing, true, true, 0},
        {"a full box refuses the character and flashes", "HELLO", 5, nullptr, {press(SC_RIGHT), type('x')},
         "HELLO", 5, kEntryEditing, true, true, 10},
        {"an extended key types nothing", "HELLO", 20, nullptr, {{{SC_LEFT}, {}, std::string("\0K", 2), false,
         false}, {{}, {}, std::string("\0K", 2), false, false}}, "HELLO", 4, kEntryEditing, true, true, 0},
        {"Esc puts the starting text back and cancels", "HELLO", 20, nullptr,
         {type('a'), type('b'), press(SC_ESC)}, "HELLO", 5, kEntryCancelled, false, false, 0},
        {"Up shows the recall text, Down the starting text", "HELLO", 20, "PREVIOUS",
         {press(SC_UP), press(SC_DOWN)}, "HELLO", 5, kEntryEditing, true, false, 0},
        {"Up once shows the recall text", "HELLO", 20, "PREVIOUS", {press(SC_UP)}, "PREVIOUS", 8, kEntryEditing,
         true, false, 0},
        {"without a recall text Up keeps the starting text", "HELLO", 20, nullptr, {type('q'), press(SC_UP)},
         "HELLO", 5, kEntryEditing, true, false, 0},
        {"a recall text longer than the box is cut", "HI", 4, "PREVIOUS", {press(SC_UP)}, "PREV", 4,
         kEntryEditing, true, false, 0},
        {"Enter held is not yet accepted", "HELLO", 20, nullptr, {enterDown, enterHeld}, "HELLO", 5,
         kEntryEditing, true, false, 0},
        {"Enter accepts once released", "HELLO", 20, nullptr, {enterDown, enterHeld, released}, "HELLO", 5,
         kEntryAccepted, false, false, 0},
        {"a key pressed while Enter is held goes back to editing", "HELLO", 20, nullptr,
         {enterDown, {{}, {kEnter}, "z", false, false}, released}, "z", 1, kEntryEditing, true, true, 0},
        {"a controller button accepts once released", "HELLO", 20, nullptr,
         {{{}, {}, "", true, true}, {{}, {}, "", false, true}, released}, "HELLO", 5, kEntryAccepted, false, false,
         0},
        {"typing then Enter keeps the typed text", "", 20, nullptr, {type('G'), type('G'), enterDown, released},
         "GG", 2, kEntryAccepted, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown runs once for the whole table, so each case clears what the last one left,
        // including a pointer to its destroyed entry.
        hudEntryReset();
        // One extra byte, and all zero, so strncpy with the full capacity still leaves a
        // terminator.
        std::vector<char> buffer(static_cast<size_t>(c.capacity) + 1, '\0');
        std::strncpy(buffer.data(), c.start, static_cast<size_t>(c.capacity));
        EntryLine e{buffer.data(), c.capacity, 10, 150, 300, 16, false, false, 0};
        hudEntryStart(&e, c.recall);
        ASSERT_EQ(hudEntryActive(), &e);
        ScriptKeys keys;
        // Not one of hudEntryKey's results, so a case without ticks can't pass by accident.
        int32_t result = -1;
        for (const Tick& t : c.ticks) {
            keys.begin(t);
            result = hudEntryKey(keys);
        }
        EXPECT_STREQ(e.text, c.text);
        EXPECT_EQ(e.cursor, c.cursor);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(hudEntryActive() == &e, c.active);
        EXPECT_EQ(e.edited, c.edited);
        EXPECT_EQ(hudEntryAlert(), c.alert);
    }
}

TEST_F(EntryLineKeys, TheBoxNeverTakesMoreThanItsCapacity) {
    std::array<char, 9> buffer{};
    // Non-zero filler makes a lost terminator visible: the code has to move or write the zero
    // itself as the text grows.
    buffer.fill('#');
    buffer[0] = '\0';
    EntryLine e{buffer.data(), 8, 0, 0, 200, 16, false, false, 0};
    hudEntryStart(&e, nullptr);
    ScriptKeys keys;
    for (char c : std::string("0123456789ABCDEF")) {
        keys.begin(type(c));
        hudEntryKey(keys);
    }
    EXPECT_STREQ(e.text, "01234567");
    // The last eight characters are each refused, and each refusal sets the alert to 10 again
    // instead of adding to it.
    EXPECT_EQ(hudEntryAlert(), 10);
    hudEntrySetText(&e, "a text far longer than the box");
    EXPECT_STREQ(e.text, "a text f");
    EXPECT_EQ(e.cursor, 8);
    EXPECT_FALSE(e.edited);
}

} // namespace
