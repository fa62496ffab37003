// RACETICK - the race tick and the frame of a driving session.
//
// raceTick runs on the physics task on every tick. A tick with an odd tick
// counter is a world step: it reads the race keys (or gives neutral inputs),
// advances the world, forms the halfway poses and keeps the new state as the
// previous one. An even tick only moves the drawn poses to the new state, so
// the picture moves twice per world step. While paused the world stands (and
// with it the race clock); only the chase camera moves.
//
// drawRaceFrame runs on the main thread. It takes its copy of everything it
// draws inside a held section of the scheduler (no step runs during the copy;
// steps owed meanwhile run when it ends), then draws the chosen view and its
// overlays and presents the frame. The redraw counter counts the frames since
// the static parts of the screen were last drawn whole; -1 marks a frame in
// progress, 0 forces a full redraw.
//
// State: the pause block, the redraw counter (also the state word that the
// chat overlay works on, so an overlay can force a full redraw), the view
// mode of the last frame, the frame and world-step counters, the held pose of the smoothing,
// the start wait of a two-player race. The tick counter is the race loop's.
// What the tick and frame call of the layers above goes through the race
// services (sim/raceservices.h); the race loop calls the tick and the frame
// directly.
#include "sim/racetick.h"

#include <atomic>

#include "sim/car.h"
#include "sim/flags.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/weekend.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/timer.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kStartWaitCollisionTicks = 45;
constexpr int32_t kPauseBlinkBit = 8;
constexpr int32_t kPositionBand = 257;
constexpr uint32_t kTiltBand = (1u << 20) + 1;
constexpr uint32_t kHeadingBand = 1u << 20;
constexpr char kPauseText[] = "Game Paused";

struct TickState {
    // Pause: the physics task toggles it, the frame reads it.
    std::atomic<int> paused{0};
    int pausedSeen = 0;
    int32_t pauseFrames = 0;
    int32_t pauseFramesSeen = 0;
    int32_t redraw = 0;
    int32_t viewSeen = -1;
    std::atomic<int32_t> frameCounter{0};
    std::atomic<int32_t> worldSteps{0};
    int32_t startWait = 0;
    ViewState held{};
    bool heldValid = false;
    // The tick's copy of the cockpit wheels and the frame's.
    CockpitWheels tickWheels{};
    CockpitWheels frameWheels{};
};

TickState t;

RaceKeys& keys() { return *raceServices().keys; }
RaceSound& sound() { return *raceServices().sound; }
RaceDisplay& display() { return *raceServices().display; }
RaceCameras& cameras() { return *raceServices().cameras; }
RacePitBoard& pitBoard() { return *raceServices().pitBoard; }
RaceInstruments& instruments() { return *raceServices().instruments; }
RaceWeekend& weekend() { return *raceServices().weekend; }
RaceChat& chat() { return *raceServices().chat; }

void toggleOption(int32_t id, const char* on, const char* off) {
    const int32_t value = getOption(0, id) ? 0 : 1;
    setOption(0, id, value);
    pitBoard().msgLineShowToggle(value ? on : off);
}

// The start wait of a two-player race: true while it holds the keys back.
bool startWaitTick() {
    if (!raceTwoPlayer()) return false;
    raceLink().netSyncTick();
    if (t.startWait <= 0) return false;
    weekend().collSuspendCarCollisions(kStartWaitCollisionTicks);
    if (raceLink().mpSetReady(0)) {
        if (--t.startWait == 0) {
            cameras().replayReset();
        }
    } else {
        pitBoard().msgLinePost(kMsgWaitingForField);
    }
    return true;
}

void worldStepTick() {
    raceFrameStep(0);
    cameras().camChaseTick();
    cameras().updateParticles();
    t.worldSteps.fetch_add(1);
    display().detailCountTick();
    pitBoard().msgLineTick();
    if (raceTwoPlayer()) raceLink().netSyncSendPosition();
    raceHalfwayPose(0);
    cameras().camChaseInterpolate();
    cameras().effectInterpolate();
    raceCopyViewState(0);
    cameras().camChaseSavePrev();
}

void frameCopy() {
    timerHoldSteps();
    raceFrameCopy(0, cameras().currentView() != kViewCockpit);
    t.pausedSeen = t.paused.load();
    t.pauseFrames = t.pausedSeen ? t.pauseFrames + 1 : 0;
    t.pauseFramesSeen = t.pauseFrames;
    const int32_t view = cameras().camChasePublish(viewFrameMutable());
    if (view != t.viewSeen) {
        t.redraw = 0;
        pitBoard().pitBoardInvalidate();
        instruments().driverInfoSnapshot();
        t.viewSeen = view;
    }
    cameras().effectSnapshot();
    instruments().cockpitCopyGauges();
    pitBoard().pitBoardSnapshot();
    pitBoard().pitStopSnapshot();
    chat().chatEntrySnapshot(t.redraw);
    t.frameCounter.fetch_add(1);
    display().detailCountFrame();
}

void pauseText() {
    if (t.pausedSeen && (t.pauseFramesSeen & kPauseBlinkBit)) pitBoard().drawPauseText(kPauseText);
}

ViewState smoothedFramePose() {
    ViewState pose = viewFrame();
    if (!t.heldValid) {
        t.held = pose;
        t.heldValid = true;
    }
    racePoseDeadBand(pose, t.held);
    return pose;
}

void drawChase(int32_t previous) {
    display().selectFullScreenViewport();
    if (previous == 0) display().spanBuildClipTables();
    display().drawChaseView(smoothedFramePose());
    instruments().hudDrawDriverInfo();
    chat().chatOverlayDraw(t.redraw);
    pauseText();
    pitBoard().pitBoardDraw();
    pitBoard().pitStopDraw();
    instruments().hudDrawFlagLightChase();
    instruments().hudDrawLapInfoChase();
    instruments().hudInvalidateLapInfo();
}

void drawCockpit(int32_t previous) {
    instruments().mirrorClear();
    display().selectUpperViewport();
    if (previous == 0) display().spanBuildClipTables();
    display().drawCockpitView(smoothedFramePose());
    display().selectFullScreenViewport();
    if (previous < display().displayBufferCount()) instruments().cockpitDrawBitmap();
    if (previous == 0) instruments().cockpitInvalidate();
    instruments().mirrorBlit();
    instruments().cockpitDraw();
    pitBoard().pitBoardDraw();
    pitBoard().pitStopDraw();
    chat().chatOverlayDraw(t.redraw);
    instruments().hudDrawFlagLightCockpit();
    instruments().hudDrawLapInfoCockpit();
    instruments().dashDrawEdgePieces();
}

}  // namespace

void raceChatOverlayTick() { chat().chatOverlayTick(t.redraw); }

void raceCopyCockpitWheels() {
    const ViewState& frame = viewFrame();
    t.tickWheels = {{frame.rideStep[0], frame.rideStep[1]}, raceRoots().player->steerAngle};
}

int raceTick(int, int withKeys) {
    int result = 0;
    if (raceLoopTickCounter() & 1) {
        const bool waiting = startWaitTick();
        if (withKeys && !waiting) {
            handleRaceKeys(0, 1);
        } else {
            keys().ctrlNeutralInputs();
        }
        if (t.paused.load()) {
            cameras().camChaseTick();
            cameras().camChaseInterpolate();
            cameras().camChaseSavePrev();
        } else {
            worldStepTick();
            result = raceStepLength();
        }
    } else if (t.paused.load()) {
        cameras().camChaseSaveCurrent();
    } else {
        raceDrawnPoseUpdate(0);
        cameras().camChaseSaveCurrent();
    }
    raceLoopAdvanceTick();
    return result;
}

void handleRaceKeys(int, int readControls) {
    RaceLink& net = raceLink();
    const bool linked = raceTwoPlayer();
    chat().chatEntryKeys(t.redraw);
    if (keys().keyPressed(SC_ESC)) raceLoopRequestEnd(1);
    if (keys().keyHeld(SC_ALT)) {
        if (keys().keyPressed(SC_B) && keys().keyHeld(SC_B))
            toggleOption(OPT_BRAKING_ASSIST, "Autobrake ON", "Autobrake OFF");
        if (keys().keyPressed(SC_H)) toggleOption(OPT_AUTO_SHIFT, "Autoshift ON", "Autoshift OFF");
        if (keys().keyPressed(SC_F)) {
            setOption(0, OPT_SHOW_FRAME_RATE, getOption(0, OPT_SHOW_FRAME_RATE) ? 0 : 1);
            t.redraw = 0;
            t.frameCounter.store(0);
        }
    }
    const int32_t fkey = keys().keyFunctionKey();
    if (fkey >= 1 && fkey <= 9) {
        keys().keyFlush();
        pitBoard().pitBoardInvalidate();
        if (pitBoard().pitBoardOpenPage() == fkey) {
            pitBoard().pitBoardClose();
        } else {
            pitBoard().pitBoardOpen(fkey);
        }
    } else {
        pitBoard().handlePitBoardKeys();
    }
    if (!(linked && chat().chatEntryOpen())) display().detailHandleKeys();
    if (fkey == 10) cameras().camCycleView();
    if (keys().keyPressed(SC_P) && !linked) racePauseToggle();
    if (t.paused.load()) return;
    if (keys().keyPressed(SC_R) && (keys().keyHeld(SC_LSHIFT) || keys().keyHeld(SC_RSHIFT)) && !linked)
        restartSession(0);
    chat().chatRaceInput(t.redraw, cameras().currentView());
    if (net.mpPollMessages(kPollInRace) == 0) raceLoopRequestEnd(1);
    if (!readControls) {
        keys().ctrlNeutralInputs();
    } else if (worldStepParts().pitRequested() != 0) {
        keys().ctrlHoldForPitStop();
    } else {
        keys().ctrlReadDriverInputs();
    }
}

void drawRaceFrame(int) {
    frameCopy();
    const int32_t previous = t.redraw;
    t.redraw = -1;
    t.frameWheels = t.tickWheels;
    timerRunHeldSteps();

    if (t.viewSeen != kViewCockpit) {
        drawChase(previous);
    } else {
        drawCockpit(previous);
    }
    pitBoard().msgLineDraw();
    pauseText();
    display().gfxPresentFrame();

    timerHoldSteps();
    if (t.redraw == -1) t.redraw = previous + 1;
    timerRunHeldSteps();
}

void restartSession(int) {
    switch (weekendState().phase) {
    case kPhasePractice: case kPhasePracticeResume: case kPhaseWarmup: case kPhaseWarmupResume:
        weekend().startTestingOrPractice();
        break;
    case kPhaseQualify: case kPhaseQualifyResume:
        weekend().startQualifying();
        break;
    case kPhaseRace: case kPhaseRaceResume:
        if (!weekend().raceHasStarted()) weekend().gridFromQualifyingOrder();
        weekend().startRace();
        break;
    default:
        break;
    }
    raceSessionInit(0);
    t.frameCounter.store(0);
    t.worldSteps.store(0);
    raceOverlayReset(0);
    t.redraw = 0;
    display().detailApplySettings();
    pitBoard().msgLineClear();
    pitAnnounceOpen();
}

void raceOverlayReset(int) {
    keys().ctrlPrepareMapping();
    if (!t.paused.load()) instruments().dashGather();
    instruments().cockpitInvalidate();
    instruments().hudInvalidateLapInfo();
    pitBoard().pitBoardInvalidate();
    weekend().selectSetupParameterSets();
    t.frameCounter.store(0);
    t.worldSteps.store(0);
    if (!raceLoopIsRunning()) raceLoopSetRunning(1);
}

int racePaused() { return t.paused.load(); }

void raceClearPause() { t.paused.store(0); }

void racePauseToggle() {
    if (t.paused.load()) {
        t.paused.store(0);
        sound().sndStartRaceSounds();
    } else {
        t.paused.store(1);
        sound().sndStopRaceSounds();
    }
}

void raceSetStartWait(int32_t steps) { t.startWait = steps; }

void raceLoopSyncTickPhase(int) {
    raceLoopSetTickCounter(static_cast<uint8_t>(raceLink().mpTickByte()));
    if (!(raceLoopTickCounter() & 1)) {
        timerYield(1);
        raceLoopAdvanceTick();
    }
}

int32_t raceRedrawCounter() { return t.redraw; }
void raceSetRedrawCounter(int32_t value) { t.redraw = value; }
int32_t raceFrameCounter() { return t.frameCounter.load(); }
int32_t raceWorldStepCounter() { return t.worldSteps.load(); }
int32_t racePauseFrameCounter() { return t.pauseFramesSeen; }
const CockpitWheels& raceCockpitWheels() { return t.frameWheels; }

void racePoseDeadBand(ViewState& pose, ViewState& held) {
    for (auto field : {&ViewState::x, &ViewState::y, &ViewState::z}) {
        if (wrapAbs(wrapSub(pose.*field, held.*field)) < static_cast<uint32_t>(kPositionBand)) {
            pose.*field = held.*field;
        } else {
            held.*field = pose.*field;
        }
    }
    for (auto field : {&ViewState::pitch, &ViewState::bank}) {
        if (wrapAbs(wrapSub(pose.*field, held.*field)) < kTiltBand) {
            pose.*field = held.*field;
        } else {
            held.*field = pose.*field;
        }
    }
    const uint32_t turn = wrapAbs(wrapSub(pose.heading, held.heading));
    if (turn > kHeadingBand || turn == 0x80000000u) {
        held.heading = pose.heading;
    } else {
        pose.heading = held.heading;
    }
}

int loadRaceArt(int) {
    for (int art = 0; art < kArtCount; ++art) {
        if (instruments().loadArt(static_cast<RaceArt>(art)) == 0) continue;
        errFlag = 1;
        for (int k = art - 1; k >= 0; --k) instruments().freeArt(static_cast<RaceArt>(k));
        return errFlag;
    }
    return errFlag;
}

void freeRaceArt(int) {
    for (int art = kArtCount - 1; art >= 0; --art) instruments().freeArt(static_cast<RaceArt>(art));
}

void linkSetPortParams(LinkPortParams& port, int32_t portIndex, int32_t irqIndex, int32_t speedCode) {
    static constexpr int32_t kBase[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static constexpr int32_t kIrq[] = {2, 3, 4, 5, 7};
    static constexpr int32_t kSpeed[] = {9600, 14400, 19200, 28800, 38400};
    if (portIndex >= 0 && portIndex < 4) port.base = kBase[portIndex];
    if (irqIndex >= 0 && irqIndex < 5) port.irq = kIrq[irqIndex];
    if (speedCode >= 0 && speedCode < 5) port.speed = kSpeed[speedCode];
}

void raceTickReset() {
    t.paused.store(0);
    t.pausedSeen = 0;
    t.pauseFrames = t.pauseFramesSeen = 0;
    t.redraw = 0;
    t.viewSeen = -1;
    t.frameCounter.store(0);
    t.worldSteps.store(0);
    t.startWait = 0;
    t.held = ViewState{};
    t.heldValid = false;
    t.tickWheels = t.frameWheels = CockpitWheels{};
}
