// RACEWINDOW - the race as the game's race window shows it: every frame the
// race view from the player's cockpit, or from the chase camera after F10,
// with the field where the frame's snapshot has it, the window's events
// pumped between frames, and the player's car in the trace once a second;
// the session's first frame fades in from black (see racewindow.cpp).
#pragma once

#include "shell/startup.h"

#include <cstdint>

class GameRaceWindow : public GameRaceDisplay {
  public:
    explicit GameRaceWindow(int32_t playerSlot) : playerSlot_(playerSlot) {}
    void drawCockpitView(const ViewState& pose) override;
    void drawChaseView(const ViewState& pose) override;
    void gfxPresentFrame() override;

    // How far the player's car has gone in this session, in track units.
    int64_t Travelled() const { return travelled_; }

  private:
    int32_t playerSlot_;
    uint32_t lastTrace_ = 0;
    int32_t lastDistance_ = -1;
    int64_t travelled_ = 0;
    bool fadedIn_ = false;
};

// The game's cameras and replay, with the field's snapshot for the frame
// taken in its held section.
class GameRaceWindowCameras : public GameRaceReplay {
  public:
    void effectSnapshot() override;
};
