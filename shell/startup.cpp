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
#include "sim/options.h"
#include "sim/racetick.h"
#include "support/tickhooks.h"

namespace {

GameRaceDisplay gameDisplay;
GameRaceKeys gameKeys;

int32_t setSoundBackEnd(int32_t value) {
    sndSetBackEnd(value);
    return sndGetBackEnd();
}

// The sound layer fell back to its own mixer: the option keeps the fallback.
void storeSoundBackEnd(SoundBackEnd mode) { setOption(0, OPT_SOUND_BACK_END, mode); }

bool raceKeyPressed(int32_t scanCode) { return raceServices().keys->keyPressed(scanCode); }

}  // namespace

void GameRaceDisplay::showRaceWindow() { gfxShowRaceWindow(); }
int32_t GameRaceDisplay::displayBufferCount() { return gfxDisplayBuffers(); }
void GameRaceDisplay::gfxPresentFrame() { ::gfxPresentFrame(); }
void GameRaceDisplay::detailApplySettings() { ::detailApplySettings(); }
void GameRaceDisplay::detailAutoAdjust() { ::detailAutoAdjust(); }
void GameRaceDisplay::detailCountTick() { ::detailCountTick(); }
void GameRaceDisplay::detailCountFrame() { ::detailCountFrame(); }
void GameRaceDisplay::detailHandleKeys() { ::detailHandleKeys(raceKeyPressed); }

bool GameRaceKeys::keyPressed(int32_t scan) { return keyWasPressed(scan) != 0; }
bool GameRaceKeys::keyHeld(int32_t scan) { return keyIsDown(scan) != 0; }
int32_t GameRaceKeys::keyFunctionKey() { return ::keyFunctionKey(); }
void GameRaceKeys::keyFlush() { ::keyFlush(); }
void GameRaceKeys::ctrlNeutralInputs() { ::ctrlNeutralInputs(); }
void GameRaceKeys::ctrlPrepareMapping() { ::ctrlPrepareMapping(); }

void gameStartUp() {
    optSetHooks({setSoundBackEnd, gfxSetDisplayMode, detailSetPriority});
    sosSetBackEndStore(storeSoundBackEnd);
    gfxSetStaticArtLost([] { raceSetRedrawCounter(0); });
    TickHooks ticks = tickHooks();
    inputFillTickHooks(ticks);
    tickSetHooks(ticks);
    RaceServices services = raceServices();
    services.display = &gameDisplay;
    services.keys = &gameKeys;
    raceSetServices(services);
}
