// STARTUP - the game's start-up wiring.
//
// The lower layers reach upwards only through hooks and services named for
// their caller; this is the one place that installs them, so every program
// that runs the game's code gets the same wiring. The car state table needs
// nothing here: its handlers are built in.
#include "shell/startup.h"

#include "graphics/detail.h"
#include "graphics/present.h"
#include "input_sound/controls.h"
#include "input_sound/input.h"
#include "input_sound/sndcall.h"
#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndreplay.h"
#include "multiplayer/chatrace.h"
#include "presentation/cockpit.h"
#include "presentation/instruments.h"
#include "presentation/msgline.h"
#include "presentation/pitboard.h"
#include "presentation/replay.h"
#include "sim/lines.h"
#include "sim/physics.h"
#include "sim/pits.h"
#include "sim/options.h"
#include "sim/racetick.h"
#include "sim/session.h"
#include "sim/tracklist.h"
#include "support/tickhooks.h"

namespace {

// These objects live as long as the program because gameStartUp hands their addresses to the
// layers below, which call through them during a session.
GameRaceDisplay gameDisplay;
GameRaceKeys gameKeys;
GameRaceSound gameSound;
GameRaceReplay gameReplay;
PlayerPitStops playerPitStops;
CockpitInstruments gameInstruments;
GamePitBoard gamePitBoard;
GameRaceChat gameChat;

// The player physics' sounds and messages: its effects, crashes where its
// car is, and its messages on the message line.
class PhysicsSounds : public PhysicsParts {
public:
    // The leading :: matters in these forwarders: the member has the same name as the global
    // function, and without it the call would find the member itself.
    void sndPlayEffect(int32_t sample, int32_t volume) override { ::sndPlayEffect(sample, volume); }
    void msgLinePost(int32_t messageId) override { ::msgLinePost(messageId); }
    void msgLineFailure(const char* text) override { ::msgLineFailure(text); }
    // The caller gives just the volume; the place of the crash is read from the player's car at
    // the moment of the call.
    void sndCrashAtCar(int32_t volume) override {
        const PlayerCarPhysics& car = physCar();
        ::sndPlayCrash(volume, car.distance, car.lateral);
    }
};
PhysicsSounds physicsSounds;

// Returns the back end read back after the switch, so the option store learns what is in effect
// even where that differs from the value asked for.
int32_t setSoundBackEnd(int32_t value) {
    sndSetBackEnd(value);
    return sndGetBackEnd();
}

// The sound layer fell back to its own mixer: the option keeps the fallback.
void storeSoundBackEnd(SoundBackEnd mode) { setOption(0, OPT_SOUND_BACK_END, mode); }

// Asks the installed race keys rather than gameKeys, so a program that puts in its own keys is
// heard here too. The keys service must be set before this is called.
bool raceKeyPressed(int32_t scanCode) { return raceServices().keys->keyPressed(scanCode); }

}  // namespace

void GameRaceDisplay::showRaceWindow() { gfxShowRaceWindow(); }
int32_t GameRaceDisplay::displayBufferCount() { return gfxDisplayBuffers(); }
void GameRaceDisplay::gfxPresentFrame() { ::gfxPresentFrame(); }
void GameRaceDisplay::detailApplySettings() { ::detailApplySettings(); }
void GameRaceDisplay::detailAutoAdjust() { ::detailAutoAdjust(); }
void GameRaceDisplay::detailCountTick() { ::detailCountTick(); }
void GameRaceDisplay::detailCountFrame() { ::detailCountFrame(); }
// The detail control gets its key test as a function and so needs no knowledge of the race
// services.
void GameRaceDisplay::detailHandleKeys() { ::detailHandleKeys(raceKeyPressed); }
void GameRaceDisplay::selectFullScreenViewport() { cockpitSelectFullScreenViewport(); }
void GameRaceDisplay::selectUpperViewport() { cockpitSelectUpperViewport(); }

bool GameRaceKeys::keyPressed(int32_t scan) { return keyWasPressed(scan) != 0; }
bool GameRaceKeys::keyHeld(int32_t scan) { return keyIsDown(scan) != 0; }
int32_t GameRaceKeys::keyFunctionKey() { return ::keyFunctionKey(); }
void GameRaceKeys::keyFlush() { ::keyFlush(); }
// Gathers a fresh snapshot of options, circuit and car on each call and passes it down, so that
// the controls work from values of one moment.
void GameRaceKeys::ctrlReadDriverInputs() {
    ControlsRaceState race;
    race.autoShift = getOption(0, OPT_AUTO_SHIFT);
    race.brakingAssist = getOption(0, OPT_BRAKING_ASSIST);
    race.speedway = trackInfo().speedway;
    const PlayerCarPhysics& car = physCar();
    race.carLateral = car.lateral;
    race.carSpeed = car.speed;
    // The four driving lines are sampled at the car's own distance, each as a pair of lateral
    // position and speed.
    for (int line = 0; line < 4; ++line)
        race.lines[line] = {lineLateralAt(line, car.distance), lineSpeedAt(line, car.distance)};
    ::ctrlReadDriverInputs(race);
}
void GameRaceKeys::ctrlNeutralInputs() { ::ctrlNeutralInputs(); }
void GameRaceKeys::ctrlPrepareMapping() { ::ctrlPrepareMapping(); }

void GameRaceSound::sndStartRaceSounds() { ::sndStartRaceSounds(); }
void GameRaceSound::sndStopRaceSounds() { ::sndStopRaceSounds(); }
void GameRaceSound::sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading,
                                        int32_t speed, int32_t lateralStep) {
    ::sndUpdateCarEngines(distance, lateral, height, heading, speed, lateralStep);
}
// The listener call also carries the player's own sounds: engine and skid are taken from the
// physics' sound block first, then the listener is placed.
void GameRaceSound::sndSetListener(int32_t distance, int32_t lateral, int32_t heading) {
    const PlayerSoundBlock& heard = physSound();
    sndSetEngine(heard.engine, 0, heard.throttleLevel);
    sndSetSkid(heard.tyreNoise, heard.skid, 0);
    ::sndSetListener(distance, lateral, heading);
}
void GameRaceSound::sndResetEngines() { sndResetCarEngines(); }
void GameRaceSound::sndPlayEffect(int32_t id, int32_t volume) { ::sndPlayEffect(id, volume); }
void GameRaceSound::sndPlayCrash(int32_t volume, int32_t distance, int32_t lateral) {
    ::sndPlayCrash(volume, distance, lateral);
}

void GameRaceReplay::replayRecord() {
    // Read once so that both arguments below agree: with kFlagNone the first is false, with
    // another flag it is true.
    const int32_t flag = session().shownFlag;
    replayRecordCars(sndEffectLog(), replayFlagBits(flag != kFlagNone, flag));
}
void GameRaceReplay::replayReset() { ::replayReset(replaySessionCarCount()); }

// Hooks are installed layer by layer and the race services last. Nothing here runs a session; the
// calls hand over functions and object addresses for later use.
void gameStartUp() {
    // The hooks are told apart by position alone: sound back end, display mode, detail priority.
    optSetHooks({setSoundBackEnd, gfxSetDisplayMode, detailSetPriority});
    sosSetBackEndStore(storeSoundBackEnd);
    physSetParts(&physicsSounds);
    worldStepSetParts(&playerPitStops);
    // Setting the redraw counter to 0 is how the presenter's loss of static art reaches the race
    // frame.
    gfxSetStaticArtLost([] { raceSetRedrawCounter(0); });
    // Starts from the hooks already set, changes a local copy and installs it whole, so a hook not
    // touched here keeps its present value. The changes take effect at tickSetHooks.
    TickHooks ticks = tickHooks();
    inputFillTickHooks(ticks);
    ticks.sndTick = sndTick;
    tickSetHooks(ticks);
    // Same pattern as the tick hooks: services not assigned below stay as they were, and nothing
    // changes until raceSetServices.
    RaceServices services = raceServices();
    services.display = &gameDisplay;
    services.keys = &gameKeys;
    services.sound = &gameSound;
    // The replay recorder goes in through the cameras service; it has no service of its own among
    // those set here.
    services.cameras = &gameReplay;
    services.instruments = &gameInstruments;
    services.pitBoard = &gamePitBoard;
    services.chat = &gameChat;
    raceSetServices(services);
    replaySetSound(&sndReplaySound());
}
