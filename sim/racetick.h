// RACETICK - the race tick, the race keys, the frame, pause and restart
// (see racetick.cpp).
#pragma once

#include "platform/win/keycodes.h"

#include <cstdint>

struct ViewState;


// The race art, loaded in this order and freed in the reverse one.
enum RaceArt : int { kArtCockpit, kArtMirrors, kArtLapInfo, kArtPitBoard, kArtDriverInfo, kArtStandings, kArtPitCrew,
                     kArtCount };

enum RaceView : int32_t { kViewCockpit = 0 };

// What the race tick, the frame and the session call of input, sound, the
// cameras, particles, the overlays, the detail control and the session
// starters. The owners install their implementation with raceTickSetParts;
// the defaults read no keys, draw nothing and load every art step. The tick's
// calls come from the physics task, the frame's from the main thread.
class RaceSessionParts {
public:
    virtual ~RaceSessionParts() = default;

    // Keys by scan code (SC_*): pressed since the last query, held now; the
    // function key 1-10 pressed (0 none).
    virtual bool keyPressed(int32_t scan) { (void)scan; return false; }
    virtual bool keyHeld(int32_t scan) { (void)scan; return false; }
    virtual int32_t keyFunctionKey() { return 0; }
    virtual void keyFlush() {}
    // Driver inputs for the step: read from the controls, neutral, or held on
    // the brake while a pit stop is asked for.
    virtual void ctrlReadDriverInputs() {}
    virtual void ctrlNeutralInputs() {}
    virtual void ctrlHoldForPitStop() {}
    virtual void ctrlPrepareMapping() {}
    virtual bool pitRequested() { return false; }

    // Pit board pages (F1-F9) and its other keys.
    virtual int32_t pitBoardOpenPage() { return 0; }
    virtual void pitBoardOpen(int32_t page) { (void)page; }
    virtual void pitBoardClose() {}
    virtual void pitBoardInvalidate() {}
    virtual void handlePitBoardKeys() {}

    virtual void msgLineShowToggle(const char* text) { (void)text; }
    virtual void msgLinePost(int32_t messageId) { (void)messageId; }
    virtual void msgLineTick() {}
    virtual void msgLineClear() {}
    virtual void detailHandleKeys() {}
    virtual void detailCountTick() {}
    virtual void detailCountFrame() {}
    virtual void detailApplySettings() {}

    // Views and the chase camera.
    virtual int32_t currentView() { return kViewCockpit; }
    virtual void camCycleView() {}
    virtual void camChaseTick() {}
    virtual void camChaseInterpolate() {}
    virtual void camChaseSavePrev() {}
    virtual void camChaseSaveCurrent() {}
    // In a chase view replaces the frame pose by the camera's; the view mode
    // the frame draws.
    virtual int32_t camChasePublish(ViewState& frame) { (void)frame; return currentView(); }

    // Particles and the replay.
    virtual void updateParticles() {}
    virtual void effectInterpolate() {}
    virtual void replayResetHook() {}
    virtual void collSuspendCarCollisions(int32_t ticks) { (void)ticks; }

    // Sound and music.
    virtual void sndStartRaceSounds() {}
    virtual void sndStopRaceSounds() {}
    virtual void musicPause() {}
    virtual void musicUnpause() {}
    // The other cars' engines, heard from the live pose and the player's car.
    virtual void sndUpdateCarEngines(int32_t distance, int32_t lateral, int32_t height, int32_t heading,
                                     int32_t speed, int32_t lateralStep) {
        (void)distance; (void)lateral; (void)height; (void)heading; (void)speed; (void)lateralStep;
    }

    // Around the session and each tick of it.
    virtual void applySteeringOption() {}
    virtual void showRaceWindow() {}
    virtual void fadeIn() {}
    virtual bool breakdownsApply() { return false; }
    virtual void rollMechanicalFailure() {}
    virtual void pitBoardGather() {}
    virtual void detailAutoAdjust() {}
    virtual bool standSessionOver() { return false; }

    // The frame's snapshots, taken in the held section.
    virtual void driverInfoSnapshot() {}
    virtual void effectSnapshot() {}
    virtual void cockpitCopyGauges() {}
    virtual void pitBoardSnapshot() {}
    virtual void pitStopSnapshot() {}

    // Drawing. The 3D views get the smoothed frame pose.
    virtual int32_t displayBufferCount() { return 2; }
    virtual void selectFullScreenViewport() {}
    virtual void selectUpperViewport() {}
    virtual void spanBuildClipTables() {}
    virtual void drawChaseView(const ViewState& pose) { (void)pose; }
    virtual void drawCockpitView(const ViewState& pose) { (void)pose; }
    virtual void hudDrawDriverInfo() {}
    virtual void pitBoardDraw() {}
    virtual void pitStopDraw() {}
    virtual void hudDrawFlagLightChase() {}
    virtual void hudDrawLapInfoChase() {}
    virtual void hudInvalidateLapInfo() {}
    virtual void mirrorClear() {}
    virtual void cockpitDrawBitmap() {}
    virtual void cockpitInvalidate() {}
    virtual void mirrorBlit() {}
    virtual void cockpitDraw() {}
    virtual void hudDrawFlagLightCockpit() {}
    virtual void hudDrawLapInfoCockpit() {}
    virtual void dashDrawEdgePieces() {}
    virtual void msgLineDraw() {}
    virtual void drawPauseText(const char* text) { (void)text; }
    virtual void gfxPresentFrame() {}

    // Session start: the dashboard, the setup model's parameter sets.
    virtual void dashGather() {}
    virtual void selectSetupParameterSets() {}

    // Restart (Shift+R): the weekend phase and the session starters.
    virtual int32_t weekendPhase() { return 0; }
    virtual bool raceHasStarted() { return true; }
    virtual void startTestingOrPractice() {}
    virtual void startQualifying() {}
    // The grid of a race not yet started comes from the qualifying order.
    virtual void gridFromQualifyingOrder() {}
    virtual void startRace() {}

    // The race art: 0 loaded, nonzero failed.
    virtual int loadArt(RaceArt art) { (void)art; return 0; }
    virtual void freeArt(RaceArt art) { (void)art; }
};

void raceTickSetParts(RaceSessionParts* parts);
// Installs the race tick and the frame into the race loop.
void raceTickInstall();

int raceTick(int ignored, int withKeys);
void handleRaceKeys(int ignored, int readControls);
void drawRaceFrame(int ignored);
void restartSession(int ignored);
void raceOverlayReset(int ignored);

int racePaused();
void raceClearPause();
void racePauseToggle();
// The start wait of a two-player race, in world steps.
void raceSetStartWait(int32_t steps);
void raceLoopSyncTickPhase(int ignored);

// Drawing steps may force the next frame to redraw everything (0).
int32_t raceRedrawCounter();
void raceSetRedrawCounter(int32_t value);
int32_t raceFrameCounter();
int32_t raceWorldStepCounter();
int32_t racePauseFrameCounter();

// The cockpit's front wheels as the frame draws them: the two ride-height
// steps and the player car's steering angle.
struct CockpitWheels {
    int32_t rideStep[2];
    int32_t steerAngle;
};
const CockpitWheels& raceCockpitWheels();

// Small jitters of the frame pose are held back: position changes below 257,
// pitch and bank below 2^20 + 1 and heading up to 2^20 (but not exactly half
// a turn) keep the held value.
void racePoseDeadBand(ViewState& pose, ViewState& held);

// errFlag; on a failure frees what the earlier steps loaded.
int loadRaceArt(int ignored);
void freeRaceArt(int ignored);

// The serial port from the serial settings: indices 0-3 give the port's base
// address, 0-4 the interrupt and codes 0-4 the speed; other values leave the
// field as it was.
struct LinkPortParams {
    int32_t base;
    int32_t irq;
    int32_t speed;
};
void linkSetPortParams(LinkPortParams& port, int32_t portIndex, int32_t irqIndex, int32_t speedCode);

// Back to the start-up state (tests).
void raceTickReset();
