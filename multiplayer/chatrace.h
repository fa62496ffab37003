// CHATRACE - the chat of a two-player race, as the race tick and frame
// reach it through RaceChat (sim/raceservices.h): T opens the message entry
// line below the overlay's messages, Enter sends the typed line as chat
// (Esc drops it), the newest received or typed line shows over the race
// view, and the race clock panel with its link indicator is drawn first
// (see chatrace.cpp).
//
// State: the entry line and its 45-byte text, whether it is open and how it
// closed; the lines themselves are the chat module's (chat.h). Installed by
// the game's start-up; outside a two-player race every call does nothing.
// Keys are read on the world-step ticks, drawing happens in the frame, both
// on the thread that runs the race; the lines come from any thread under
// the chat module's lock.
#pragma once

#include "multiplayer/chat.h"
#include "presentation/entryline.h"
#include "sim/raceservices.h"

#include <array>

// Where the overlay's lines and the entry line go in the race picture, by
// race mode (320x200 or 640x480).
struct ChatOverlayLayout {
    int32_t x, y;   // the newest line's text
    int32_t right;  // lines are cut here
    int32_t clockFlags;  // the clock panel's placement (clockpanel.h)
};
ChatOverlayLayout chatOverlayLayout(bool highMode);

class GameRaceChat : public RaceChat {
public:
    void chatOverlayTick(int32_t& state) override;
    void chatEntryKeys(int32_t& state) override;
    void chatRaceInput(int32_t& state, int32_t layout) override;
    void chatEntrySnapshot(int32_t& state) override;
    void chatOverlayDraw(int32_t& state) override;
    bool chatEntryOpen() override { return open_; }

private:
    std::array<char, kChatEntryMax + 1> text_{};
    EntryLine entry_{};
    bool open_ = false;
    int32_t closed_ = kEntryEditing;
};
