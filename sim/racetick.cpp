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
// What the tick and frame call of other parts goes through RaceSessionParts;
// raceTickInstall puts the tick and the frame into the race loop.
#include "sim/racetick.h"

#include <atomic>

#include "sim/car.h"
#include "sim/options.h"
#include "sim/raceloop.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/netsvc.h"
#include "support/timer.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kStartWaitCollisionTicks = 45;
constexpr int32_t kWaitingForField = 2;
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
RaceSessionParts defaultParts;
RaceSessionParts* parts = &defaultParts;

bool twoPlayer() { return netSvc().netRole() != NetRole::Single; }

uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

void toggleOption(int32_t id, const char* on, const char* off) {
    const int32_t value = getOption(0, id) ? 0 : 1;
    setOption(0, id, value);
    parts->msgLineShowToggle(value ? on : off);
}

// The start wait of a two-player race: true while it holds the keys back.
bool startWaitTick() {
    if (!twoPlayer()) return false;
    netSvc().netSyncTick();
    if (t.startWait <= 0) return false;
    parts->collSuspendCarCollisions(kStartWaitCollisionTicks);
    if (netSvc().mpSetReady(0)) {
        if (--t.startWait == 0) {
            parts->replayResetHook();
            worldStepParts().replayReset();
        }
    } else {
        parts->msgLinePost(kWaitingForField);
    }
    return true;
}

void worldStepTick() {
    raceFrameStep(0);
    parts->camChaseTick();
    parts->updateParticles();
    t.worldSteps.fetch_add(1);
    parts->detailCountTick();
    parts->msgLineTick();
    if (twoPlayer()) netSvc().netSyncSendPosition();
    raceHalfwayPose(0);
    parts->camChaseInterpolate();
    parts->effectInterpolate();
    raceCopyViewState(0);
    parts->camChaseSavePrev();
}

void frameCopy() {
    timerHoldSteps();
    raceFrameCopy(0, parts->currentView() != kViewCockpit);
    t.pausedSeen = t.paused.load();
    t.pauseFrames = t.pausedSeen ? t.pauseFrames + 1 : 0;
    t.pauseFramesSeen = t.pauseFrames;
    const int32_t view = parts->camChasePublish(viewFrameMutable());
    if (view != t.viewSeen) {
        t.redraw = 0;
        parts->pitBoardInvalidate();
        parts->driverInfoSnapshot();
        t.viewSeen = view;
    }
    parts->effectSnapshot();
    parts->cockpitCopyGauges();
    parts->pitBoardSnapshot();
    parts->pitStopSnapshot();
    netSvc().chatEntrySnapshot(t.redraw);
    t.frameCounter.fetch_add(1);
    parts->detailCountFrame();
}

void pauseText() {
    if (t.pausedSeen && (t.pauseFramesSeen & kPauseBlinkBit)) parts->drawPauseText(kPauseText);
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
    parts->selectFullScreenViewport();
    if (previous == 0) parts->spanBuildClipTables();
    parts->drawChaseView(smoothedFramePose());
    parts->hudDrawDriverInfo();
    netSvc().chatOverlayDraw(t.redraw);
    pauseText();
    parts->pitBoardDraw();
    parts->pitStopDraw();
    parts->hudDrawFlagLightChase();
    parts->hudDrawLapInfoChase();
    parts->hudInvalidateLapInfo();
}

void drawCockpit(int32_t previous) {
    parts->mirrorClear();
    parts->selectUpperViewport();
    if (previous == 0) parts->spanBuildClipTables();
    parts->drawCockpitView(smoothedFramePose());
    parts->selectFullScreenViewport();
    if (previous < parts->displayBufferCount()) parts->cockpitDrawBitmap();
    if (previous == 0) parts->cockpitInvalidate();
    parts->mirrorBlit();
    parts->cockpitDraw();
    parts->pitBoardDraw();
    parts->pitStopDraw();
    netSvc().chatOverlayDraw(t.redraw);
    parts->hudDrawFlagLightCockpit();
    parts->hudDrawLapInfoCockpit();
    parts->dashDrawEdgePieces();
}

// The race loop's view of this module.
class RaceTickLoop final : public RaceLoopParts {
public:
    void raceOverlayReset() override { ::raceOverlayReset(0); }
    void chatOverlayReset() override { t.redraw = 0; }
    void chatOverlayTick() override { netSvc().chatOverlayTick(t.redraw); }
    void applySteeringOption() override { parts->applySteeringOption(); }
    void musicPause() override { parts->musicPause(); }
    void musicUnpause() override { parts->musicUnpause(); }
    void sndStartRaceSounds() override { parts->sndStartRaceSounds(); }
    void sndStopRaceSounds() override { parts->sndStopRaceSounds(); }
    void detailApplySettings() override { parts->detailApplySettings(); }
    void msgLineClear() override { parts->msgLineClear(); }
    void showRaceWindow() override { parts->showRaceWindow(); }
    void fadeIn() override { parts->fadeIn(); }
    void drawRaceFrame() override { ::drawRaceFrame(0); }
    int raceTick(bool withKeys) override { return ::raceTick(0, withKeys ? 1 : 0); }
    bool gamePaused() override { return racePaused() != 0; }
    bool hasPlayerCar() override { return raceRoots().player != nullptr; }
    bool breakdownsApply() override { return parts->breakdownsApply(); }
    void rollMechanicalFailure() override { parts->rollMechanicalFailure(); }
    void copyCockpitWheels() override {
        const ViewState& frame = viewFrame();
        t.tickWheels = {{frame.rideStep[0], frame.rideStep[1]}, raceRoots().player->steerAngle};
    }
    void sndUpdateCarEngines() override {
        const ViewState& live = viewLive();
        const CarRecord* player = raceRoots().player;
        parts->sndUpdateCarEngines(live.distance, live.lateral, live.height, live.heading, player->speed,
                                   player->lateralStep);
    }
    void dashGather() override { parts->dashGather(); }
    void pitBoardGather() override { parts->pitBoardGather(); }
    void detailAutoAdjust() override { parts->detailAutoAdjust(); }
    bool standSessionOver() override { return parts->standSessionOver(); }
    void raceRetirePlayer() override { ::raceRetirePlayer(); }
};

RaceTickLoop loopParts;

}  // namespace

void raceTickSetParts(RaceSessionParts* p) { parts = p ? p : &defaultParts; }

void raceTickInstall() { raceLoopSetParts(&loopParts); }

int raceTick(int, int withKeys) {
    int result = 0;
    if (raceLoopTickCounter() & 1) {
        const bool waiting = startWaitTick();
        if (withKeys && !waiting) {
            handleRaceKeys(0, 1);
        } else {
            parts->ctrlNeutralInputs();
        }
        if (t.paused.load()) {
            parts->camChaseTick();
            parts->camChaseInterpolate();
            parts->camChaseSavePrev();
        } else {
            worldStepTick();
            result = raceStepLength();
        }
    } else if (t.paused.load()) {
        parts->camChaseSaveCurrent();
    } else {
        raceDrawnPoseUpdate(0);
        parts->camChaseSaveCurrent();
    }
    raceLoopAdvanceTick();
    return result;
}

void handleRaceKeys(int, int readControls) {
    NetServices& net = netSvc();
    const bool linked = twoPlayer();
    net.chatEntryKeys(t.redraw);
    if (parts->keyPressed(SC_ESC)) raceLoopRequestEnd(1);
    if (parts->keyHeld(SC_ALT)) {
        if (parts->keyPressed(SC_B) && parts->keyHeld(SC_B))
            toggleOption(OPT_BRAKING_ASSIST, "Autobrake ON", "Autobrake OFF");
        if (parts->keyPressed(SC_H)) toggleOption(OPT_AUTO_SHIFT, "Autoshift ON", "Autoshift OFF");
        if (parts->keyPressed(SC_F)) {
            setOption(0, OPT_SHOW_FRAME_RATE, getOption(0, OPT_SHOW_FRAME_RATE) ? 0 : 1);
            t.redraw = 0;
            t.frameCounter.store(0);
        }
    }
    const int32_t fkey = parts->keyFunctionKey();
    if (fkey >= 1 && fkey <= 9) {
        parts->keyFlush();
        parts->pitBoardInvalidate();
        if (parts->pitBoardOpenPage() == fkey) {
            parts->pitBoardClose();
        } else {
            parts->pitBoardOpen(fkey);
        }
    } else {
        parts->handlePitBoardKeys();
    }
    if (!(linked && net.chatEntryOpen())) parts->detailHandleKeys();
    if (fkey == 10) parts->camCycleView();
    if (parts->keyPressed(SC_P) && !linked) racePauseToggle();
    if (t.paused.load()) return;
    if (parts->keyPressed(SC_R) && (parts->keyHeld(SC_LSHIFT) || parts->keyHeld(SC_RSHIFT)) && !linked)
        restartSession(0);
    net.chatRaceInput(t.redraw, parts->currentView());
    if (net.mpPollMessages(6) == 0) raceLoopRequestEnd(1);
    if (!readControls) {
        parts->ctrlNeutralInputs();
    } else if (parts->pitRequested()) {
        parts->ctrlHoldForPitStop();
    } else {
        parts->ctrlReadDriverInputs();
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
    parts->msgLineDraw();
    pauseText();
    parts->gfxPresentFrame();

    timerHoldSteps();
    if (t.redraw == -1) t.redraw = previous + 1;
    timerRunHeldSteps();
}

void restartSession(int) {
    switch (parts->weekendPhase()) {
    case 0: case 1: case 4: case 5:
        parts->startTestingOrPractice();
        break;
    case 2: case 3:
        parts->startQualifying();
        break;
    case 6: case 7:
        if (!parts->raceHasStarted()) parts->gridFromQualifyingOrder();
        parts->startRace();
        break;
    default:
        break;
    }
    raceSessionInit(0);
    t.frameCounter.store(0);
    t.worldSteps.store(0);
    raceOverlayReset(0);
    t.redraw = 0;
    parts->detailApplySettings();
    parts->msgLineClear();
}

void raceOverlayReset(int) {
    parts->ctrlPrepareMapping();
    if (!t.paused.load()) parts->dashGather();
    parts->cockpitInvalidate();
    parts->hudInvalidateLapInfo();
    parts->pitBoardInvalidate();
    parts->selectSetupParameterSets();
    t.frameCounter.store(0);
    t.worldSteps.store(0);
    if (!raceLoopIsRunning()) raceLoopSetRunning(1);
}

int racePaused() { return t.paused.load(); }

void raceClearPause() { t.paused.store(0); }

void racePauseToggle() {
    if (t.paused.load()) {
        t.paused.store(0);
        parts->sndStartRaceSounds();
    } else {
        t.paused.store(1);
        parts->sndStopRaceSounds();
    }
}

void raceSetStartWait(int32_t steps) { t.startWait = steps; }

void raceLoopSyncTickPhase(int) {
    raceLoopSetTickCounter(static_cast<uint8_t>(netSvc().mpTickByte()));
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
        if (magnitude(wrapSub(pose.*field, held.*field)) < static_cast<uint32_t>(kPositionBand)) {
            pose.*field = held.*field;
        } else {
            held.*field = pose.*field;
        }
    }
    for (auto field : {&ViewState::pitch, &ViewState::bank}) {
        if (magnitude(wrapSub(pose.*field, held.*field)) < kTiltBand) {
            pose.*field = held.*field;
        } else {
            held.*field = pose.*field;
        }
    }
    const uint32_t turn = magnitude(wrapSub(pose.heading, held.heading));
    if (turn > kHeadingBand || turn == 0x80000000u) {
        held.heading = pose.heading;
    } else {
        pose.heading = held.heading;
    }
}

int loadRaceArt(int) {
    for (int art = 0; art < kArtCount; ++art) {
        if (parts->loadArt(static_cast<RaceArt>(art)) == 0) continue;
        errFlag = 1;
        for (int k = art - 1; k >= 0; --k) parts->freeArt(static_cast<RaceArt>(k));
        return errFlag;
    }
    return errFlag;
}

void freeRaceArt(int) {
    for (int art = kArtCount - 1; art >= 0; --art) parts->freeArt(static_cast<RaceArt>(art));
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
    parts = &defaultParts;
}
