// STARTUP - what the game's start-up installs into the layers below it (see
// startup.cpp). Every program that runs the game's code - the game itself,
// racesim and raceview - calls gameStartUp once, before it loads options or
// runs a session, so that each runs with the wiring the game has.
#pragma once

#include "presentation/particles.h"
#include "sim/raceservices.h"

// The display services of a race session, through graphics: the race window,
// the display buffers, the presenter and the detail control. A program that
// draws its own picture derives from it.
class GameRaceDisplay : public RaceDisplay {
public:
    void showRaceWindow() override;
    int32_t displayBufferCount() override;
    void gfxPresentFrame() override;
    void detailApplySettings() override;
    void detailAutoAdjust() override;
    void detailCountTick() override;
    void detailCountFrame() override;
    // The number keys, read through the race keys.
    void detailHandleKeys() override;
    // The cockpit's 3D view above the dashboard.
    void selectFullScreenViewport() override;
    void selectUpperViewport() override;
};

// The race keys through input_sound: the keyboard's pressed-since and held
// states, the function keys, the controls' mapping and neutral inputs, and
// the driver inputs read from the bound controls with the race state they
// take (the options, the circuit, the player's car and the driving lines
// where it is).
class GameRaceKeys : public RaceKeys {
public:
    bool keyPressed(int32_t scan) override;
    bool keyHeld(int32_t scan) override;
    int32_t keyFunctionKey() override;
    void keyFlush() override;
    void ctrlReadDriverInputs() override;
    void ctrlNeutralInputs() override;
    void ctrlPrepareMapping() override;
};

// The race sounds through input_sound: the sound manager's race sounds and
// listener (with the player's engine and skid as the physics left them) and
// the other cars' engines.
class GameRaceSound : public RaceSound {
public:
    void sndStartRaceSounds() override;
    void sndStopRaceSounds() override;
    void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading, int32_t speed,
                             int32_t lateralStep) override;
    void sndSetListener(int32_t distance, int32_t lateral, int32_t heading) override;
    void sndResetEngines() override;
    void sndPlayEffect(int32_t id, int32_t volume) override;
    void sndPlayCrash(int32_t volume, int32_t distance, int32_t lateral) override;
};

// The replay recorder of presentation: one frame per world step with the
// cars in running order and the crashes the sound manager logged in it.
// The views and the chase camera are the presentation's; particles keep
// their defaults until they exist.
class GameRaceReplay : public RaceEffects {
public:
    void replayRecord() override;
    void replayReset() override;
};

// Installs the option store's hooks (options 48 and 49 switch the sound and
// display back ends, the detail ranks of a loaded option file reach the
// detail control), the sound layer's store of its back-end fallback, the
// presenter's report of lost static art (a full redraw of the race frame),
// the input polls of the tick dispatch and the race services the game has:
// its GameRaceDisplay, GameRaceKeys, GameRaceSound, GameRaceReplay and the
// two-player race's chat (multiplayer's GameRaceChat); the sound tick and
// the player physics' effects and crashes reach the sound manager.
void gameStartUp();
