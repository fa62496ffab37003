// ENTRYLINE - the one-line text entry over the race screen.
//
// Typing the first character after the start replaces the starting text
// (it shows as selected until then); a full box refuses the character and
// flashes for 10 frames. Enter or a controller button accepts only once it
// is released again, and any key pressed meanwhile goes back to editing.
// Every key handled flushes the keys pressed with it, so one key acts per
// tick.
#include "presentation/entryline.h"

#include "graphics/fbprim.h"
#include "graphics/font.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Scan codes of the keys the entry reads (the grey keys share their keypad
// twins' codes, and both Enter keys read as one).
enum : int32_t {
    kScanEsc = 1,
    kScanBackspace = 14,
    kScanEnter = 28,
    kScanHome = 71,
    kScanUp = 72,
    kScanLeft = 75,
    kScanRight = 77,
    kScanEnd = 79,
    kScanDown = 80,
    kScanDel = 83,
};

constexpr int32_t kFont = 3;
constexpr uint8_t kTextColour = 36, kSelectColour = 35;
constexpr int32_t kAlertFrames = 10;
constexpr int32_t kBlinkHidden = 8;

enum Accept : int32_t { EDITING, WAIT_ENTER, WAIT_BUTTON };

struct State {
    EntryLine* active = nullptr;
    std::array<char, kEntrySaved + 1> saved{};
    const char* recall = nullptr;
    bool showingRecall = false;
    uint8_t blink = 0;
    int32_t alert = 0;
    int32_t scroll = 0;
    Accept accept = EDITING;
    std::array<char, kEntrySaved + 1> drawn{};
    int32_t drawnCursor = 0;
    bool drawnEdited = false;
} s;

int32_t length(const EntryLine& e) {
    return static_cast<int32_t>(std::strlen(e.text));
}

// Copies at most n characters of text into the entry, cursor at the end.
void setText(EntryLine& e, const char* text, int32_t n) {
    const auto len = static_cast<int32_t>(std::min<size_t>(std::strlen(text), static_cast<size_t>(std::max(n, 0))));
    std::memmove(e.text, text, static_cast<size_t>(len));
    e.text[len] = '\0';
    e.cursor = len;
    e.edited = false;
    s.scroll = 0;
}

void close() {
    s.active = nullptr;
    s.accept = EDITING;
}

// One editing key; false when none of them was pressed.
bool editKey(EntryLine& e, EntryKeys& keys, int32_t& result) {
    const int32_t len = length(e);
    if (keys.keyPressed(kScanHome)) {
        e.cursor = 0;
    } else if (keys.keyPressed(kScanEnd)) {
        e.cursor = len;
    } else if (keys.keyPressed(kScanDel)) {
        if (e.cursor < len) std::memmove(e.text + e.cursor, e.text + e.cursor + 1, static_cast<size_t>(len - e.cursor));
    } else if (keys.keyPressed(kScanBackspace)) {
        if (e.cursor > 0) {
            std::memmove(e.text + e.cursor - 1, e.text + e.cursor, static_cast<size_t>(len - e.cursor + 1));
            --e.cursor;
        }
    } else if (keys.keyPressed(kScanLeft)) {
        e.cursor = std::max(e.cursor - 1, 0);
    } else if (keys.keyPressed(kScanRight)) {
        e.cursor = std::min(e.cursor + 1, len);
        s.blink = 0;
    } else if (keys.keyPressed(kScanEnter)) {
        s.accept = WAIT_ENTER;
        return true;
    } else if (keys.keyPressed(kScanEsc)) {
        setText(e, s.saved.data(), e.capacity);
        close();
        result = kEntryCancelled;
        return true;
    } else if (keys.keyPressed(kScanUp) || keys.keyPressed(kScanDown)) {
        s.showingRecall = s.recall && !s.showingRecall;
        setText(e, s.showingRecall ? s.recall : s.saved.data(), e.capacity);
        return true;
    } else {
        return false;
    }
    e.edited = true;
    return true;
}

void typeChar(EntryLine& e, EntryKeys& keys) {
    const int32_t c = keys.nextChar();
    if (c == 0) {
        keys.nextChar(); // an extended key's code
        return;
    }
    if (!e.edited) {
        e.text[0] = '\0';
        e.cursor = 0;
        e.edited = true;
    }
    const int32_t len = length(e);
    if (len >= e.capacity) {
        s.alert = kAlertFrames;
    } else {
        std::memmove(e.text + e.cursor + 1, e.text + e.cursor, static_cast<size_t>(len - e.cursor + 1));
        e.text[e.cursor++] = static_cast<char>(c);
    }
    s.blink = 0;
}

void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    GfxRect r{x0, y0, x1, y1};
    gfxFillRect(r, colour);
}

} // namespace

void hudEntryStart(EntryLine* entry, const char* recall) {
    std::strncpy(s.saved.data(), entry->text, kEntrySaved);
    s.saved[kEntrySaved] = '\0';
    s.recall = recall;
    s.showingRecall = false;
    entry->cursor = length(*entry);
    entry->edited = false;
    s.scroll = 0;
    s.blink = 0;
    s.alert = 0;
    s.accept = EDITING;
    s.active = entry;
    hudEntrySnapshot();
}

EntryLine* hudEntryActive() {
    return s.active;
}

int32_t hudEntryKey(EntryKeys& keys) {
    if (!s.active) return kEntryEditing;
    EntryLine& e = *s.active;
    e.cursor = std::clamp(e.cursor, 0, length(e));
    const bool anyKey = keys.anyKeyPressed();
    if (s.accept != EDITING) {
        s.blink = kBlinkHidden;
        s.alert = 0;
        if (anyKey) {
            s.accept = EDITING;
        } else {
            if ((s.accept == WAIT_ENTER && !keys.keyHeld(kScanEnter)) ||
                (s.accept == WAIT_BUTTON && !keys.buttonHeld())) {
                close();
                return kEntryAccepted;
            }
            return kEntryEditing;
        }
    }
    int32_t result = kEntryEditing;
    if (anyKey && editKey(e, keys, result)) {
        keys.flush();
        return result;
    }
    // A controller button accepts like Enter; it presses no key.
    if (keys.buttonPressed()) {
        s.accept = WAIT_BUTTON;
        keys.flush();
        return kEntryEditing;
    }
    typeChar(e, keys);
    return kEntryEditing;
}

void hudEntrySnapshot() {
    if (!s.active) return;
    std::strncpy(s.drawn.data(), s.active->text, kEntrySaved);
    s.drawn[kEntrySaved] = '\0';
    s.drawnCursor = std::min(s.active->cursor, kEntrySaved);
    s.drawnEdited = s.active->edited;
}

void hudEntryDraw() {
    if (!s.active) return;
    const EntryLine& e = *s.active;
    const char* text = s.drawn.data();
    const auto len = static_cast<int32_t>(std::strlen(text));
    const int32_t cursor = std::min(s.drawnCursor, len);
    const int32_t x0 = e.x + 8;
    if (s.alert > 0) {
        hudFillRect(e.x, e.y, e.width, e.height);
        --s.alert;
    } else if (!e.keepBackground) {
        hudFillRect(e.x, e.y, e.width, e.height);
    }
    s.scroll = std::clamp(s.scroll, 0, cursor);
    while (s.scroll < cursor &&
           x0 + fontTextWidthN(text + s.scroll, kFont, cursor - s.scroll) >= e.x + e.width - 12)
        ++s.scroll;
    const char* visible = text + s.scroll;
    const int32_t toCursor = fontTextWidthN(visible, kFont, cursor - s.scroll);
    if (!s.drawnEdited && toCursor > 0) fill(x0, e.y + 2, x0 + toCursor, e.y + e.height - 2, kSelectColour);
    ++s.blink;
    if (!(s.blink & 8)) {
        if (cursor == len) {
            fontDrawText("_", x0 + toCursor, e.y, kTextColour, kFont);
        } else {
            const int32_t w = (fontTextWidthN(text + cursor, kFont, 1) + 1) / 2;
            fill(x0 + toCursor, e.y + 2, x0 + toCursor + w, e.y + e.height - 2, kTextColour);
        }
    }
    fontDrawTextFit(visible, x0, e.y, kTextColour, kFont, e.x + e.width - 8);
}

void hudEntrySetText(EntryLine* entry, const char* text) {
    setText(*entry, text, entry->capacity);
}

int32_t hudEntryAlert() {
    return s.alert;
}

int32_t hudEntryScrollStart() {
    return s.scroll;
}

void hudEntryReset() {
    s = State{};
}
