// WORLDSTEP - the world step driver, the race clock and the view-state copies.
//
// raceFrameStep is one world step (the odd ticks of the race tick): it times
// the step, places the sound listener, runs the player's physics and the
// player's pit-stop start, then the world tick of every car, and moves the
// race clock on. Steps last 67, 67 and 66 ms in turn, so kWorldStepsPerSecond
// steps are exactly one second of race clock and 30 ticks of the scheduler.
//
// The player's view pose is kept in four copies: live (written by the
// physics), previous (the last step's), drawn (halfway between the two after
// a step's tick, the live pose after the interpolation tick) and frame (the
// frame's copy). The car snapshots of the world module follow the same
// rhythm. Live, previous and drawn are written by the physics task only; the
// frame copy is taken on the main thread inside the frame's held section, so
// it never sees a half-written drawn pose.
//
// What the step calls of the player's physics, pit stops, sound, replay and
// the overlays goes through WorldStepParts. Saved-game module 4 carries the
// clock, the step length and the countdown; a restore checks the countdown
// and step length, since a value outside the cycle would never reach 66 ms
// again and the clock would drift.
#include "sim/worldstep.h"

#include "sim/car.h"
#include "sim/flags.h"
#include "sim/physics.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/racestate.h"
#include "sim/racetick.h"
#include "sim/snapshots.h"
#include "sim/track.h"
#include "sim/world.h"
#include "support/err.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kLongStep = 67;
constexpr int32_t kShortStep = 66;
constexpr int32_t kStepsPerCycle = 3;
constexpr int32_t kBrakeForPitStop = 500;
constexpr uint32_t kPitHeadingWindow = 0x20000000u;
constexpr int32_t kVisibleRange = 7800000;

struct StepState {
    ViewState live{}, previous{}, drawn{}, frame{};
    int32_t raceClock = 0;
    int32_t stepLength = kLongStep;
    int32_t countdown = kStepsPerCycle;
    int32_t pitRearmed = 0;
};

// Saved-game module 4 (support/packing.h field visitor).
template <class IO, class State> void raceClockFields(IO& io, State& s) {
    io.word(s.raceClock);
    io.word(s.stepLength);
    io.word(s.countdown);
}

StepState st;
WorldStepParts defaultParts;
WorldStepParts* parts = &defaultParts;

void pitStopStart(CarRecord* player) {
    parts->pitRearmCheck(st.pitRearmed);
    const bool sessionOpen = raceLink().netRole() != NetRole::Joiner || !raceLink().mpSessionOver();
    if (st.pitRearmed && !player->finished && sessionOpen && parts->brakeInput() > kBrakeForPitStop &&
        player->distStep == 0 && parts->pitInBoxWindow(st.live) &&
        wrapAbs(st.live.trackHeading) <= kPitHeadingWindow && !parts->pitRequested()) {
        parts->pitSetRequest(1);
        st.pitRearmed = 0;
    }
    if (parts->pitRequested()) {
        parts->pitSetRequest(parts->stepPitStop());
        if (raceServices().cameras->currentView() == kViewCockpit) st.live.height = parts->pitCrewHeight();
    }
}

// The host clears the joiner's penalties at the joiner's pit stop: the pass
// penalties only once every place has been given back.
void peerPitPenalties() {
    RaceLink& net = raceLink();
    if (net.netRole() != NetRole::Host) return;
    const int32_t peer = net.mpPeerCarSlot();
    if (!net.mpCarPitFlag(peer)) return;
    const uint32_t bits = parts->penaltyBits(peer);
    if (bits & kPenaltyPasses) {
        if (!parts->paceQueueAllPassedBack(peer)) return;
        parts->setPenaltyBits(peer, bits & ~kPenaltyPasses);
        net.mpSendPenaltiesCleared(peer);
    } else if (bits & kPenaltyPitSpeed) {
        parts->setPenaltyBits(peer, bits & ~kPenaltyPitSpeed);
        net.mpSendPenaltiesCleared(peer);
    }
}

}  // namespace

void worldStepSetParts(WorldStepParts* p) { parts = p ? p : &defaultParts; }
WorldStepParts& worldStepParts() { return *parts; }

ViewState& viewLive() { return st.live; }
const ViewState& viewPrevious() { return st.previous; }
const ViewState& viewDrawn() { return st.drawn; }
const ViewState& viewFrame() { return st.frame; }
ViewState& viewFrameMutable() { return st.frame; }

int32_t raceClockMs() { return st.raceClock; }
int32_t raceStepLength() { return st.stepLength; }
int32_t raceStepCountdown() { return st.countdown; }
void raceSetClock(int32_t ms) { st.raceClock = ms; }

void raceClockReset() {
    st.raceClock = 0;
    st.stepLength = kLongStep;
    st.countdown = kStepsPerCycle;
}

int32_t raceFrameStep(int) {
    st.stepLength = kLongStep;
    if (st.countdown-- == 1) {
        st.countdown = kStepsPerCycle;
        st.stepLength = kShortStep;
    }
    raceServices().sound->sndSetListener(st.live.distance, st.live.lateral, st.live.heading);
    CarRecord* player = raceRoots().player;
    if (player && !player->physFlags) physPlayerStep(player);
    parts->pitTimerAutoOff();
    if (player) pitStopStart(player);
    peerPitPenalties();
    raceWorldTick();
    st.raceClock = wrapAdd(st.raceClock, st.stepLength);
    return st.stepLength;
}

ViewState viewHalfway(const ViewState& previous, const ViewState& live, int32_t lapLength) {
    ViewState out = previous;
    out.x = wrapHalfway(previous.x, live.x);
    out.y = wrapHalfway(previous.y, live.y);
    out.z = wrapHalfway(previous.z, live.z);
    out.heading = wrapHalfway(previous.heading, live.heading);
    out.pitch = wrapHalfway(previous.pitch, live.pitch);
    out.bank = wrapHalfway(previous.bank, live.bank);
    out.lateral = wrapHalfway(previous.lateral, live.lateral);
    int32_t d = wrapAdd(previous.distance, trackDistDiff(previous.distance, live.distance) / 2);
    if (lapLength > 0) {
        if (d < 0) d = wrapAdd(d, lapLength);
        if (d >= lapLength) d = wrapSub(d, lapLength);
    }
    out.distance = d;
    return out;
}

void raceCopyViewState(int) {
    st.previous = st.live;
    snapAll();
    raceServices().cameras->replayRecord();
}

void raceHalfwayPose(int) {
    const ViewState mid = viewHalfway(st.previous, st.live, trackLapLength());
    // The fields the halfway pose does not form keep the drawn pose's values.
    st.drawn.x = mid.x;
    st.drawn.y = mid.y;
    st.drawn.z = mid.z;
    st.drawn.heading = mid.heading;
    st.drawn.pitch = mid.pitch;
    st.drawn.bank = mid.bank;
    st.drawn.distance = mid.distance;
    st.drawn.lateral = mid.lateral;
    snapHalfway();
}

void raceDrawnPoseUpdate(int) {
    st.drawn = st.live;
    snapDrawnAll();
}

void raceFrameCopy(int, bool chaseView) {
    st.frame = st.drawn;
    raceGatherVisibleCars(st.frame.distance, st.frame.trackHeading, kVisibleRange, chaseView ? 1 : 0);
}

void raceResetCarsForTrack() { raceResetAllCars(); }

void raceResetViewCopies() {
    st.previous = st.live;
    st.drawn = st.live;
    snapAll();
    snapDrawnAll();
}

void raceSessionReset(int) {
    st.pitRearmed = 0;
    raceServices().cameras->replayReset();
    raceResetViewCopies();
    raceServices().cameras->replayRecord();
    parts->pitTimerReset();
    raceServices().pitBoard->pitBoardResetInstructions();
    raceServices().instruments->hudResetFlagState();
    raceClearPause();
}

void raceSessionInit(int) {
    physInit(raceRoots().player);
    raceSessionReset(0);
}

void raceSessionResume(int) {}

void racePitRearmClear() { st.pitRearmed = 0; }

int32_t saveModuleRaceClock(int mode, int32_t version, uint8_t bytes[kRaceClockBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == 0) {
        PackPut io(bytes);
        raceClockFields(io, st);
        return errFlag;
    }
    StepState read;
    PackGet io(bytes);
    raceClockFields(io, read);
    if ((read.stepLength != kLongStep && read.stepLength != kShortStep) || read.countdown < 1 ||
        read.countdown > kStepsPerCycle) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveCheck) return errFlag;
    st.raceClock = read.raceClock;
    st.stepLength = read.stepLength;
    st.countdown = read.countdown;
    return errFlag;
}

void worldStepReset() {
    st = StepState{};
    parts = &defaultParts;
}
