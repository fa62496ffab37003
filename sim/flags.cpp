// FLAGS - race control's flags, cautions and penalties.
//
// A caution: trouble of a car (or a disabled car on a timed circuit) throws
// it; after a fifth of the reference lap the yellow flag is shown, the field
// joins the caution queue behind the pace car (pacequeue), the caution-lap
// allowance runs down in the world tick, the pace car is called in one lap
// before the end and, once it has pulled off inside the green-flag window,
// the world tick shows the green flag. Only a race with the Yellow Flags
// option on and a pace car in the field has cautions.
//
// The allowance table has a value for every track type 0-5; type 5, the
// last of the catalogue's types, takes the road circuits' 2400.
//
// The player's car leading the race into the pit entry under caution has
// the computer cars make their pit decisions, once a caution. While the
// player is in the caution queue (on a joining machine: while a caution is
// in force) and the flag light has no animation running, the player is
// shown the steady yellow unless the yellow flag itself is up.
//
// Penalties are kept for the player's car: pit-lane speeding and passing
// under caution. Each counted crossing with penalty bits shows the black
// flag; from the third the car is told to pit, at the sixth it is
// disqualified. A pit stop serves them (the pit-stop module clears them).
//
// Module state: the caution, the countdown, the allowance, the laps under
// caution, the player's pit-lane, dawdle and pit-entry marks, the penalty
// words and counters. Physics task; whether the flag light animates is the
// frame's, copied in the frame's held section (an atomic: the tools set it
// outside a race).
#include "sim/flags.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "sim/damage.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/pacequeue.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/ringorder.h"
#include "sim/racestate.h"
#include "sim/savegame.h"
#include "sim/session.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kAllowance[kTrackTypeMax + 1] = {1500, 1500, 2400, 2400, 2400, 2400};
constexpr int32_t kCountdownDivisor = 5;
constexpr int32_t kWorldTicksPerSecond = 15;
constexpr uint32_t kFacingBackwards = 0x40000000u;
constexpr int32_t kMustPitCrossing = 3;
constexpr int32_t kDawdleSpeed = 586; // 1 mph
constexpr int32_t kMovingSpeed = 5860; // 10 mph
constexpr int32_t kDawdleSteps = 75;   // 5 s

using V = PitAreaValue;

struct FlagsState {
    bool caution = false;
    int32_t countdown = 0;
    int32_t allowance = 0;
    int32_t lapsUnderCaution = 0;
    int wrecksAtThrow = 0; // the wreck list's length when the caution was last extended
    // The player's car: in a pit lane at its last update, and the steps it
    // has dawdled.
    bool playerInPitLane = false;
    int32_t playerDawdle = 0;
    // Set once the player's car, leading under caution, has reached the pit
    // entry and the computer cars have made their pit decisions; cleared
    // under green.
    bool playerPitMark = false;
    std::array<uint32_t, kCarSlots> penalty{};
    std::array<int32_t, kCarSlots> penaltyCount{};
};
FlagsState fs;
std::atomic<bool> lightAnimating{false};

size_t slotOf(const CarRecord* car) {
    return static_cast<size_t>(std::clamp(car->index, 0, kCarSlots - 1));
}

// A race with yellow flags and a pace car, whose leader has not yet taken
// the flag (a caution then would never be picked up, nor end).
bool raceWithYellowFlags() {
    const CarRecord* pace = raceRoots().paceCar;
    const CarRecord* leader = raceRoots().leader;
    return raceIsRaceSession() && getOption(0, OPT_YELLOW_FLAGS) != 0 && pace && pace != raceRoots().player &&
           !pace->outOfRace && !(leader && leader->finished);
}

void post(const CarRecord* car, int32_t message) {
    if (car == raceRoots().player) raceServices().pitBoard->msgLinePost(message);
}

// A penalty's message: on the host the joiner's car's goes to the joiner.
void postPenalty(const CarRecord* car, int32_t message) {
    post(car, message);
    RaceLink& net = raceLink();
    if (net.netRole() == NetRole::Host && car->index == net.mpPeerCarSlot()) net.mpSendPenaltyMessage(car->index, message);
}

// The joiner's car's stay-behind notice goes to the joiner (from the host).
void noticeToPeer(const CarRecord* car, int32_t value) {
    RaceLink& net = raceLink();
    if (net.netRole() == NetRole::Host && car->index == net.mpPeerCarSlot()) net.mpSendPenaltyState(car->index, value);
}

void showFlag(const CarRecord* car, int32_t flag) {
    if (car == raceRoots().player) session().shownFlag = flag;
}

const TrackPitArea& area(int n) {
    return trackInfo().pit[n];
}

int areaCount() {
    return trackInfo().hasSecondPit ? 2 : 1;
}

// The pit lane lies at laterals below the pit-wall line when the racing line
// at the pit entry lies above it.
bool pitSideNegative(const TrackPitArea& p) {
    return lineLateralAt(kLineRace, p.value[V::kRoadEntry]) > p.value[V::kWall];
}

// Beyond the pit wall: past the lane's track-side boundary (value 10; value
// 1 is the line of the boxes on the lane's far side, docs/track-format.md).
bool beyondPitWall(const CarRecord* car, const TrackPitArea& p) {
    return pitSideNegative(p) ? car->lateral < p.value[V::kLaneEdge] : car->lateral > p.value[V::kLaneEdge];
}

template <typename Span>
bool inZone(const CarRecord* car, Span span) {
    for (int n = 0; n < areaCount(); ++n) {
        const TrackPitArea& p = area(n);
        int32_t a = 0;
        int32_t b = 0;
        span(p, &a, &b);
        if (flagInSpan(car->distance, a, b) && beyondPitWall(car, p)) return true;
    }
    return false;
}

// Walks the ring of cars on the track from the leader backwards.
template <typename Fn>
void forEachOnTrack(CarRecord* from, CarRecord* to, Fn fn) {
    if (!from) return;
    CarRecord* car = from;
    for (int guard = 0; guard < kCarSlots; ++guard) {
        CarRecord* next = car->activeBehind;
        fn(car);
        if (!next || next == to) return;
        car = next;
    }
}

// The first car of the race order still running on the track: the car the
// pace car picks up.
CarRecord* firstRunning() {
    CarRecord* leader = raceRoots().leader;
    if (!leader || leader->finished) return nullptr;
    int guard = 0;
    for (CarRecord* car = leader; car && guard < kCarSlots; car = car->raceNext, ++guard)
        if (car->reasonOut == kReasonRunning && !car->outOfRace && !pitInPitLane(car)) return car;
    return nullptr;
}

void flagCautionCatch(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    if (!roots.cautionQueueHead) {
        // Nothing while the pace car leads the field on the track.
        if (paceReleased() && paceOnTrack()) return;
        if (firstRunning() != car) return;
        roots.cautionQueueHead = roots.paceCar;
        flagCautionJoin(car);
        return;
    }
    if (car->reasonOut == kReasonRunning && !car->outOfRace) flagCautionJoin(car);
}

} // namespace

bool flagInSpan(int32_t d, int32_t a, int32_t b) {
    return a <= b ? d >= a && d <= b : d >= a || d <= b;
}

namespace {

// The field races again: the cars under caution go green, out of the queue.
void releaseField() {
    fs.caution = false;
    fs.wrecksAtThrow = 0;
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (carInState(car, kStateComputer) && carInSubState(car, kSubCaution)) setCarState(car, kStateComputer, kSubGreen);
        if (carInState(car, kStatePlayer) && carInSubState(car, kSubCaution)) setCarState(car, kStatePlayer, kSubGreen);
        car->queueState = 0;
    }
}

} // namespace

void flagGoGreen() {
    session().shownFlag = kFlagGreen;
    releaseField();
}

void flagLeaderFinished() {
    if (!fs.caution) return;
    releaseField();
    paceCallIn();
}

void flagShowYellow() {
    RaceRoots& roots = raceRoots();
    session().shownFlag = kFlagYellow;
    fs.caution = true;
    cautionFadeStart();
    paceKeepOut();
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (carInState(car, kStateComputer)) car->driverFlags &= ~kFlagCautionPitDecided;
    }
    CarRecord* leader = roots.leader;
    if (!leader) return;
    forEachOnTrack(leader, leader, [&](CarRecord* car) {
        if (car != roots.paceCar) flagCautionCatch(car);
    });
    if (roots.cautionQueueHead) {
        const CarRecord* stop = roots.cautionQueueHead->queueBehind;
        forEachOnTrack(leader, leader, [&, done = false](CarRecord* car) mutable {
            if (done || car == stop) {
                done = true;
                return;
            }
            if (car != roots.paceCar) flagCautionCatch(car);
        });
    }
}

bool flagCautionActive() {
    return fs.caution;
}

void flagCautionOn() {
    fs.caution = true;
}

void flagCautionOff() {
    fs.caution = false;
}

int32_t flagAllowanceForTrackType(int32_t trackType) {
    return kAllowance[std::clamp(trackType, 0, kTrackTypeMax)];
}

int32_t flagAllowanceFor(int32_t trackType, int wrecks) {
    int32_t add = flagAllowanceForTrackType(trackType);
    int32_t sum = add;
    for (int k = 1; k < wrecks; ++k) {
        add /= 2;
        sum = wrapAdd(sum, add);
    }
    return sum;
}

int32_t flagCautionCountdownFor(int32_t referenceLapMs) {
    return std::max(fxMulDiv(referenceLapMs / kCountdownDivisor, kWorldTicksPerSecond, 1000), 1);
}

void flagThrowCaution() {
    if (raceLink().netRole() == NetRole::Joiner || !raceWithYellowFlags()) return;
    RaceRoots& roots = raceRoots();
    const bool declared = !fs.caution;
    if (declared) {
        fs.countdown = flagCautionCountdownFor(trackInfo().referenceLap);
        fs.caution = true;
        for (int i = 0; i < raceCarCount(); ++i) {
            CarRecord* car = raceCar(i);
            if (carInState(car, kStateComputer) && carInSubState(car, kSubGrid) && !car->outOfRace)
                setCarState(car, kStateComputer, kSubGreen);
        }
        paceQueueRebuild();
    }
    // A wreck in trouble throws every tick: only a wreck new to the list
    // extends a caution in force.
    int wrecks = 0;
    for (const CarRecord* w = roots.player ? roots.player->wreckNext : nullptr; w && wrecks < kCarSlots;
         w = w->wreckNext)
        ++wrecks;
    if (declared || wrecks > fs.wrecksAtThrow)
        fs.allowance = wrapAdd(fs.allowance, flagAllowanceFor(trackInfo().trackType, wrecks));
    fs.wrecksAtThrow = wrecks;
    if (roots.cautionQueueHead) paceKeepOut();
}

bool flagCautionAllowanceUsed() {
    return fs.allowance == 0;
}

int32_t flagCautionCountdown() {
    return fs.countdown;
}

void flagSetCautionCountdown(int32_t ticks) {
    fs.countdown = std::max(ticks, 0);
}

int32_t flagCautionLapAllowance() {
    return fs.allowance;
}

void flagSetCautionLapAllowance(int32_t ticks) {
    fs.allowance = std::max(ticks, 0);
}

int32_t flagLapsUnderCaution() {
    return fs.lapsUnderCaution;
}

void flagNoteLeaderLap() {
    if (fs.caution) fs.lapsUnderCaution = wrapAdd(fs.lapsUnderCaution, 1);
}

void flagCautionJoin(CarRecord* car) {
    if (carInState(car, kStateComputer) && carInSubState(car, kSubGreen)) {
        if (raceShouldPit(car)) {
            car->pitCountdown = 0;
            setCarState(car, kStateComputer, kSubPitBound);
        } else {
            setCarState(car, kStateComputer, kSubCaution);
        }
    } else if (carInState(car, kStatePlayer) && carInSubState(car, kSubGreen)) {
        setCarState(car, kStatePlayer, kSubCaution);
        showFlag(car, kFlagYellow);
    }
    if (car->queueState == 2) car->queueState = 1;
    paceQueueInsert(car);
}

bool pitInPitLane(const CarRecord* car) {
    return inZone(car, [](const TrackPitArea& p, int32_t* a, int32_t* b) {
        *a = p.value[V::kLaneStart];
        *b = p.value[V::kLaneEnd];
    });
}

bool pitInEntryZone(const CarRecord* car) {
    return inZone(car, [](const TrackPitArea& p, int32_t* a, int32_t* b) {
        *b = p.value[V::kRoadEntry];
        *a = trackWrap(wrapSub(*b, kPitEntryZone));
    });
}

void raceAiPitDecisions() {
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (!carInState(car, kStateComputer) || car->outOfRace || car->reasonOut != kReasonRunning) continue;
        if (!carInSubState(car, kSubGreen) && !carInSubState(car, kSubCaution)) continue;
        if (!raceShouldPit(car)) continue;
        car->pitCountdown = 0;
        setCarState(car, kStateComputer, kSubPitBound);
    }
}

void pitAnnounceOpen() {
    for (int i = 0; i < raceCarCount(); ++i) {
        CarRecord* car = raceCar(i);
        if (carInState(car, kStateIdle) || car->lateral == kOffTrackLateral) continue;
        car->pitOpenMark = 1;
        if (carInState(car, kStateComputer)) car->driverFlags &= ~kFlagOnPaceLine;
    }
    RaceLink& net = raceLink();
    const int32_t peer = net.mpPeerCarSlot();
    if (net.netRole() == NetRole::Host && peer > 0 && peer < raceCarCount()) net.mpSendPitOpen(peer, 1);
    raceServices().pitBoard->msgLinePost(kMsgPitOpen);
}

bool pitInSpeedZone(const CarRecord* car) {
    return inZone(car, [](const TrackPitArea& p, int32_t* a, int32_t* b) {
        *a = p.value[V::kFirstBox];
        *b = p.value[V::kLastBox];
    });
}

int dmgTroubleLevel(const CarRecord* car) {
    if (raceRole(car->index) == kRolePeer && car->reasonOut == kReasonDnf) return 0;
    if (car->index == kPaceCarSlot || pitInPitLane(car)) return 0;
    if (dmgIsDisabled(car->damage)) return 4;
    if (dmgCountWheelsAtLeast(*car, 1) > 0) return 2;
    if (wrapAbs(car->heading) > kFacingBackwards) return 1;
    return 0;
}

uint32_t flagPenaltyBits(const CarRecord* car) {
    return fs.penalty[slotOf(car)];
}

bool flagHasPenalty(const CarRecord* car, uint32_t bits) {
    return (flagPenaltyBits(car) & bits) != 0;
}

void flagAddPenalty(const CarRecord* car, uint32_t bits) {
    fs.penalty[slotOf(car)] |= bits;
}

void flagClearPenalty(const CarRecord* car, uint32_t bits) {
    fs.penalty[slotOf(car)] &= ~bits;
    fs.penaltyCount[slotOf(car)] = 0;
}

int32_t flagPenaltyCount(const CarRecord* car) {
    return fs.penaltyCount[slotOf(car)];
}

void flagCheckPenalties(CarRecord* car) {
    if (!raceIsRaceSession() || raceLink().netRole() == NetRole::Joiner) return;
    if (pitInSpeedZone(car) && car->speed > kPitSpeedLimit) flagAddPenalty(car, kPenaltyPitSpeed);
    if (car->finished || !fs.caution) {
        uint32_t& word = fs.penalty[slotOf(car)];
        if (word & kPenaltyPassPacePending) word = (word & ~kPenaltyPassPacePending) | kPenaltyPassPace;
        if (word & kPenaltyPassCarPending) word = (word & ~kPenaltyPassCarPending) | kPenaltyPassCar;
        return;
    }
    if (!car->queueAhead) return;
    const CarRecord* passed = paceQueueFirstPassed(car);
    if (!passed) {
        fs.penalty[slotOf(car)] &= ~(kPenaltyPassPacePending | kPenaltyPassCarPending);
        noticeToPeer(car, kNoticeWithdrawn);
        return;
    }
    if (passed == raceRoots().paceCar) {
        flagAddPenalty(car, kPenaltyPassPacePending);
        post(car, kMsgStayBehindPace);
        noticeToPeer(car, kNoticeBehindPaceCar);
    } else {
        flagAddPenalty(car, kPenaltyPassCarPending);
        if (car == raceRoots().player) raceServices().pitBoard->msgLineStayBehind(passed->index);
        noticeToPeer(car, passed->index);
    }
}

void flagEnforcePenalties(CarRecord* car) {
    if (car->reasonOut == kReasonDq) {
        showFlag(car, kFlagBlack);
        postPenalty(car, kMsgDisqualified);
        flagDisqualify(car);
        return;
    }
    if (fs.caution || flagPenaltyBits(car) == 0) return;
    showFlag(car, kFlagBlack);
    int32_t& count = fs.penaltyCount[slotOf(car)];
    count = wrapAdd(count, 1);
    if (count < kPenaltyDisqualifyCrossing) {
        if (count >= kMustPitCrossing && !pitInPitLane(car)) postPenalty(car, kMsgMustPit);
        if (flagHasPenalty(car, kPenaltyPitSpeed)) postPenalty(car, kMsgPitSpeeding);
        if (flagHasPenalty(car, kPenaltyPassPace | kPenaltyPassCar)) postPenalty(car, kMsgPassedUnderYellow);
        return;
    }
    postPenalty(car, kMsgDisqualified);
    flagDisqualify(car);
}

void flagDisqualify(CarRecord* car) {
    car->reasonOut = kReasonDq;
    car->lapsToGo = wrapAdd(session().raceLaps, 1);
    raceSendToBack(car);
}

void flagConfirmPassPenalties(const CarRecord* car) {
    if (!fs.caution || car->queueState != kQueueIn) return;
    uint32_t& word = fs.penalty[slotOf(car)];
    if (word & kPenaltyPassPacePending) word |= kPenaltyPassPace;
    if (word & kPenaltyPassCarPending) word |= kPenaltyPassCar;
}

void flagPlayerPlaced(const CarRecord* car) {
    fs.playerInPitLane = pitInPitLane(car);
}

namespace {

void steadyYellowWhenLightIdle(bool caution) {
    if (caution && !lightAnimating.load() && session().shownFlag != kFlagYellow)
        session().shownFlag = kFlagYellowSteady;
}

} // namespace

void flagNoteLightAnimating(bool animating) {
    lightAnimating.store(animating);
}

void flagPlayerUpdate(CarRecord* car) {
    const bool inPitLane = pitInPitLane(car);
    flagCheckPenalties(car);
    if (raceLink().netRole() == NetRole::Joiner) steadyYellowWhenLightIdle(fs.caution);
    if (!carInSubState(car, kSubCaution)) {
        fs.playerInPitLane = inPitLane;
        fs.playerDawdle = car->speed >= kDawdleSpeed ? 0 : wrapAdd(fs.playerDawdle, 1);
        fs.playerPitMark = false;
        if (!fs.caution && carHasTrouble(car)) flagThrowCaution();
        return;
    }
    steadyYellowWhenLightIdle(raceRoots().cautionQueueHead != nullptr);
    if (car == raceRoots().leader && !fs.playerPitMark && pitInEntryZone(car)) {
        raceAiPitDecisions();
        fs.playerPitMark = true;
    }
    if (inPitLane && !fs.playerInPitLane) {
        flagConfirmPassPenalties(car);
        paceQueueRemove(car);
    } else if (!inPitLane && fs.playerInPitLane) {
        paceQueueInsert(car);
    }
    fs.playerInPitLane = inPitLane;
    const CarRecord* ahead = car->queueAhead;
    if (ahead && car->speed < kDawdleSpeed && raceIsAhead(ahead, car) && ahead->speed > kMovingSpeed) {
        fs.playerDawdle = wrapAdd(fs.playerDawdle, 1);
    } else if (fs.playerDawdle != 0) {
        fs.playerDawdle = 0;
        if (raceRoots().cautionQueueHead && !inPitLane) paceQueueInsert(car);
    }
    if (fs.playerDawdle > kDawdleSteps) paceQueueRemove(car);
}

int32_t flagSaveState(int mode, int32_t version, uint8_t bytes[kFlagBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == 0) {
        PackPut io(bytes);
        for (uint32_t word : fs.penalty) io.word(word);
        return errFlag;
    }
    std::array<uint32_t, kCarSlots> words{};
    PackGet io(bytes);
    for (uint32_t& word : words) {
        io.word(word);
        if (word & ~kPenaltyAllBits) {
            errFlag = 1;
            return errFlag;
        }
    }
    if (mode == kSaveCheck) return errFlag;
    fs.penalty = words;
    return errFlag;
}

void flagsReset() {
    fs = FlagsState{};
    lightAnimating.store(false);
}
