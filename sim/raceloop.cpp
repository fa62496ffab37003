// RACELOOP - the race loop and the physics task.
//
// RunDrivingSession prepares the session, starts the tick scheduler and the
// physics task, then draws frames on the calling (main) thread until the end
// flag is set by Escape, a lost link or the session's own end. The physics
// task runs one SimulationTick per step the scheduler hands it: as a thread
// of its own, under Win32s as the scheduler's coroutine, or for a headless
// runner inline on the thread that works off the ticks. In a two-player
// session the connection starts the timer and the thread once for its whole
// length (raceLoopStartTickSource) and the session only draws.
//
// State: the end and running flags (written by either thread, so atomic),
// the tick counter and failure countdown (physics task only) and the physics
// thread with its hand-over. The session calls the race tick and the frame
// directly and the layers above through the race services; the chat
// overlay's state word is the race frame's redraw counter. A failure
// to start the timer or the thread is shown to the user and the session is
// reported as not run, so the shell does not move the weekend on.
#include "sim/raceloop.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "sim/car.h"
#include "sim/flags.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/stand.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/handover.h"
#include "support/shellsvc.h"
#include "support/timer.h"

namespace {

constexpr uint8_t kFailureEvery = 15;
constexpr int kFastTicks = 8;

struct PhysicsThread {
    explicit PhysicsThread(std::chrono::nanoseconds spin) : handOver(spin) {}
    StepHandOver handOver;
    std::thread thread;
};

struct RaceLoopState {
    std::atomic<int> endFlag{0};
    std::atomic<int> running{0};
    std::atomic<uint8_t> tickCounter{0};
    uint8_t failureCountdown = kFailureEvery;
    std::unique_ptr<PhysicsThread> physics;
    std::chrono::nanoseconds handOverSpin = StepHandOver::kDefaultSpin;
    bool stepInline = false;
    bool failThreadStart = false;
};

RaceLoopState rl;

RaceSound& sound() { return *raceServices().sound; }
RaceDisplay& display() { return *raceServices().display; }
RaceWeekend& weekend() { return *raceServices().weekend; }
bool gamePaused() { return racePaused() != 0; }

// The body of one step of the physics task.
void physicsStep() {
    if (!rl.running.load()) return;
    if (shellSvc().isRacing()) {
        SimulationTick();
    } else {
        raceLink().mpPollMessages(kPollBetweenRaces);
    }
}

// The highest priority of ordinary threads (not a real-time class, which
// could starve the system); where the system refuses it, the thread keeps its
// normal priority.
void raisePriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -20); }

void physicsThreadMain(StepHandOver* handOver) {
    raisePriority();
    while (handOver->awaitStep()) {
        physicsStep();
        handOver->stepDone();
    }
}

// The Win32s coroutine: one step, then back to the foreground.
void SimulationThreadProc() {
    for (;;) {
        physicsStep();
        timerYield(1);
    }
}

// A session's own physics task: the physics thread, or the steps run inline
// by the dispatching thread of a headless runner.
bool startPhysicsTask() {
    if (!rl.stepInline) return StartSimulationThread() != 0;
    timerSetInlineStep(physicsStep);
    return true;
}

void endPhysicsTask() {
    timerSetInlineStep(nullptr);
    raceLoopEndSimulationThread();
}

int beginTicking() {
    if (timerBegin(timerIsWin32s() ? SimulationThreadProc : nullptr)) return 1;
    errorBox("The race timer could not be started.");
    return 0;
}

}  // namespace

int RunDrivingSession() {
    raceSetRedrawCounter(0);  // the chat overlay's state word
    rl.failureCountdown = kFailureEvery;
    rl.endFlag.store(0);
    rl.running.store(0);
    raceOverlayReset(0);
    raceServices().keys->applySteeringOption();
    sound().musicPause();
    if (!gamePaused()) sound().sndStartRaceSounds();
    display().detailApplySettings();
    raceServices().pitBoard->msgLineClear();
    pitAnnounceOpen();
    if (!rl.endFlag.load()) raceTick(0, 1);
    rl.running.store(1);
    display().showRaceWindow();
    const bool linked = raceTwoPlayer();
    if (linked) timerTickService();
    display().fadeIn();

    // Under Win32s the physics task is the scheduler's coroutine; in a
    // two-player session the connection's thread runs on and this start of
    // the timer only nests inside the connection's.
    int failed = 0;
    if (!beginTicking()) {
        failed = 1;
    } else {
        const bool ownThread = !timerIsWin32s() && !linked;
        if (ownThread && !startPhysicsTask()) {
            errorBox("The simulation thread could not be started.");
            failed = 1;
        } else {
            while (!rl.endFlag.load()) drawRaceFrame(0);
            if (ownThread) endPhysicsTask();
        }
        timerStop();
    }

    if (!linked) rl.running.store(0);
    if (!gamePaused()) sound().sndStopRaceSounds();
    sound().musicUnpause();
    return failed;
}

int raceLoopStartTickSource() {
    if (timerIsWin32s()) return timerBegin(SimulationThreadProc);
    if (!timerBegin(nullptr)) return 0;
    if (StartSimulationThread()) return 1;
    timerStop();  // a failed start leaves nothing running
    return 0;
}

int StartSimulationThread() {
    if (rl.physics) return 1;
    if (rl.failThreadStart) return 0;
    auto physics = std::make_unique<PhysicsThread>(rl.handOverSpin);
    try {
        physics->thread = std::thread(physicsThreadMain, &physics->handOver);
    } catch (const std::system_error&) {
        return 0;
    }
    timerSetPhysics(&physics->handOver);
    rl.physics = std::move(physics);
    return 1;
}

void raceLoopEndSimulationThread() {
    if (!rl.physics) return;
    timerSetPhysics(nullptr);
    rl.physics->handOver.requestStop();
    rl.physics->thread.join();
    rl.physics.reset();
}

void SimulationTick() {
    const CarRecord* player = raceRoots().player;
    if (!player) return;
    if (!gamePaused() && weekend().breakdownsApply() && (rl.tickCounter.load() & 1)) {
        if (rl.failureCountdown-- == 1) {
            rl.failureCountdown = kFailureEvery;
            weekend().rollMechanicalFailure();
        }
    }
    raceTick(0, 1);
    raceChatOverlayTick();
    raceCopyCockpitWheels();
    if (rl.tickCounter.load() & 1) {
        const ViewState& live = viewLive();
        sound().sndUpdateCarEngines(live.distance, live.lateral, live.height, live.heading, player->speed,
                                    player->lateralStep);
    }
    if (!gamePaused()) raceServices().instruments->dashGather();  // the tick's keys may have paused the game
    raceServices().pitBoard->pitBoardGather();
    display().detailAutoAdjust();
}

void raceLoopStartRunning(int) { rl.running.store(1); }

int raceLoopIsRunning() { return rl.running.load(); }

void raceLoopSetRunning(int value) { rl.running.store(value); }

int raceLoopEndRequested() { return rl.endFlag.load(); }

void raceLoopRequestEnd(int value) { rl.endFlag.store(value); }

uint8_t raceLoopTickCounter() { return rl.tickCounter.load(); }

void raceLoopAdvanceTick() { rl.tickCounter.fetch_add(1); }

void raceLoopSetTickCounter(uint8_t value) { rl.tickCounter.store(value); }

void raceLoopAccelerateStart() {
    raceRetirePlayer();
    rl.endFlag.store(0);
}

int raceLoopFastTicks() {
    int result = 0;
    for (int i = 0; i < kFastTicks; ++i) result = raceTick(0, 0);
    return result;
}

int raceLoopAccelerateStep() {
    raceLoopFastTicks();
    return (rl.endFlag.load() || standSessionOver()) ? 1 : 0;
}

void raceLoopReset() {
    raceLoopEndSimulationThread();
    rl.endFlag.store(0);
    rl.running.store(0);
    rl.tickCounter.store(0);
    rl.failureCountdown = kFailureEvery;
    rl.failThreadStart = false;
    rl.handOverSpin = StepHandOver::kDefaultSpin;
    rl.stepInline = false;
}

void raceLoopForceThreadFailure(bool fail) { rl.failThreadStart = fail; }

void raceLoopStepInline(bool on) { rl.stepInline = on; }

void raceLoopSetHandOverSpin(std::chrono::nanoseconds spin) { rl.handOverSpin = spin; }
