// CHATRACE - the chat of a two-player race (see chatrace.h).
//
// The entry line reads the keyboard and the controller through the input
// layer itself (it needs the typed-character queue, which the race keys do
// not carry); the key that opens it is read through the race keys, like
// every other race key.
#include "multiplayer/chatrace.h"

#include "graphics/display.h"
#include "graphics/font.h"
#include "input_sound/input.h"
#include "multiplayer/link.h"
#include "multiplayer/netrace.h"
#include "presentation/clockpanel.h"
#include "sim/racelink.h"
#include "sim/worldstep.h"

#include <mutex>

namespace {

constexpr int32_t kScanT = 20;
constexpr int32_t kFont = 3;

class InputEntryKeys : public EntryKeys {
public:
    bool keyPressed(int32_t scan) override { return keyWasPressed(scan) != 0; }
    bool keyHeld(int32_t scan) override { return keyIsDown(scan) != 0; }
    bool anyKeyPressed() override { return keyAnyPressed() != 0; }
    int32_t nextChar() override { return keyCharPending() ? keyGetChar() : 0; }
    bool buttonPressed() override { return joyButtonsPressed() != 0; }
    bool buttonHeld() override { return joyButtonState() != 0; }
    void flush() override { ::keyFlush(); }
};

bool highMode() { return gfxRaceScreenMode() == RACE_MODE_HIGH; }

// The race clock counting 30 a second.
int32_t raceClockTicks() { return int32_t(int64_t(raceClockMs()) * 30 / 1000); }

// The link is up while the race runs over it and packets keep coming.
ClockPanelLink panelLink() {
    std::scoped_lock lock(linkMutex());
    const bool up = netRace() != nullptr && linkState().ticksSinceGood < kLostTicks;
    return {true, raceClockTicks(), up, 0};
}

} // namespace

ChatOverlayLayout chatOverlayLayout(bool high) {
    return high ? ChatOverlayLayout{16, 32, 624, kClockPanelLeft} : ChatOverlayLayout{8, 16, 312, kClockPanelLeft};
}

void GameRaceChat::chatOverlayTick(int32_t&) {
    if (!raceTwoPlayer()) return;
    chatOverlayCountDown(chatOverlayLayout(highMode()).clockFlags & kClockPanelKeep);
    chatSetClock(raceClockTicks());
}

void GameRaceChat::chatEntryKeys(int32_t&) {
    if (!open_ || closed_ != kEntryEditing) return;
    InputEntryKeys keys;
    closed_ = hudEntryKey(keys);
}

void GameRaceChat::chatRaceInput(int32_t& state, int32_t) {
    if (open_) {
        if (closed_ == kEntryEditing) return;
        open_ = false;
        state = 0;
        if (closed_ == kEntryAccepted && text_[0] != '\0') chatTypedInRace(text_.data());
        return;
    }
    RaceKeys& keys = *raceServices().keys;
    if (!raceTwoPlayer() || !keys.keyPressed(kScanT)) return;
    keys.keyFlush();
    text_.fill('\0');
    const ChatOverlayLayout l = chatOverlayLayout(highMode());
    const int32_t line = fontHeight(kFont);
    entry_ = EntryLine{text_.data(), kChatEntryMax, l.x, l.y + 2 * line, l.right - l.x, line, false, false, 0};
    hudEntryStart(&entry_, nullptr);
    open_ = true;
    closed_ = kEntryEditing;
}

void GameRaceChat::chatEntrySnapshot(int32_t&) {
    if (open_) hudEntrySnapshot();
}

void GameRaceChat::chatOverlayDraw(int32_t&) {
    if (!raceTwoPlayer()) return;
    const ChatOverlayLayout l = chatOverlayLayout(highMode());
    standDrawClockPanel(l.clockFlags, panelLink());
    if (open_ && hudEntryActive() == &entry_) hudEntryDraw();
    ChatOverlayLine line;
    if (chatOverlayFrame(raceServices().display->displayBufferCount(), line))
        fontDrawTextFit(line.text.c_str(), l.x + 8, l.y, line.colour, kFont, l.right);
}
