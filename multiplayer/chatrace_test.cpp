// The chat of a two-player race as the race keys meet it: T opens the entry
// line, the typed line goes to the transcript and the overlay on Enter,
// Esc drops it, and the keys pressed into the entry reach no race key.
#include "multiplayer/chatrace.h"

#include "input_sound/input.h"
#include "platform/input/input_fake.h"
#include "platform/win/keycodes.h"
#include "sim/racelink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The race keys of the game: the input layer's pressed-since bits.
class ScannedKeys : public RaceKeys {
public:
    bool keyPressed(int32_t scan) override { return keyWasPressed(scan) != 0; }
    void keyFlush() override { ::keyFlush(); }
};

class TwoPlayers : public RaceLink {
public:
    NetRole netRole() override { return NetRole::Host; }
};

class RaceChatKeys : public ::testing::Test {
protected:
    void SetUp() override {
        inputResetState();
        inputSetDevices(&fake);
        RaceServices s = raceServices();
        s.keys = &keys;
        raceSetServices(s);
        raceSetLink(&link);
        chatConnectionStart(false);
    }
    void TearDown() override {
        hudEntryReset();
        raceSetLink(nullptr);
        raceResetServices();
        inputSetDevices(nullptr);
        inputResetState();
        chatConnectionStart(false);
    }
    // One world step's keys with vk pressed, then one with it released: the
    // entry's keys first, then the race's input, as the race keys run them.
    void tap(uint8_t vk) {
        for (bool down : {true, false}) {
            fake.keys.fill(0);
            if (down) fake.press(vk);
            keyScan();
            chat.chatEntryKeys(redraw);
            chat.chatRaceInput(redraw, 0);
        }
    }
    void type(const std::string& keysDown) {
        for (char c : keysDown) tap(uint8_t(c));
    }

    FakeInputDevices fake;
    ScannedKeys keys;
    TwoPlayers link;
    GameRaceChat chat;
    int32_t redraw = 5;
};

TEST_F(RaceChatKeys, TOpensTheEntryAndEnterSendsTheLine) {
    const struct {
        const char* what;
        uint8_t closer;
        std::vector<std::string> logged;
    } cases[] = {
        {"Enter sends", VK_RETURN, {"go go"}},
        {"Esc drops the line", VK_ESCAPE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tap('T');
        ASSERT_TRUE(chat.chatEntryOpen());
        type("GO GO");
        EXPECT_TRUE(chat.chatEntryOpen());
        EXPECT_TRUE(chatTakeLines().empty());
        tap(c.closer);
        EXPECT_FALSE(chat.chatEntryOpen());
        EXPECT_EQ(redraw, 0) << "the entry's box is drawn over";
        EXPECT_FALSE(keyWasPressed(SC_ESC)) << "no race key sees the entry's keys";
        EXPECT_EQ(chatTakeLines(), c.logged);
        if (!c.logged.empty()) {
            EXPECT_EQ(chatOverlayLines().front(), c.logged.front());
        }
    }
}

TEST_F(RaceChatKeys, TIsARaceKeyInASingleRace) {
    raceSetLink(nullptr);
    tap('T');
    EXPECT_FALSE(chat.chatEntryOpen());
}

} // namespace
