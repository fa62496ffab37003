// PITS - pit boxes and pit stops.
//
// Boxes: the field (every slot but the pace car's) is spread evenly between
// the first and last box distance of a pit area, so a car's box is as long
// as the spacing. A pit area's values, as the circuit's information file
// gives them (docs/track-format.md): [4] first box, [5] last box, [6] the
// pit-lane lateral, [7] the number of boxes, [0] the pit-wall line along
// which the boxes lie.
//
// A computer car hands itself over to its stall near its box centre; the
// stall holds it there (creeping back to the centre and onto the boxes'
// line), counts down a drawn stop time, repairs what needs repairing and
// sends it down the pit road with a new stint.
//
// The player's stop is planned when it starts, as step times counted in
// world steps, and played out one step at a time: the value returned is the
// crew's step code, which the pit request holds while the stop runs and
// which drives the crew's height and its sounds.
//
// Module state: the request flags and stop counts per slot, the player's
// box window, plan and step counter, the instructions, the timer and the
// crew.
#include "sim/pits.h"

#include <algorithm>
#include <cstdio>

#include "sim/damage.h"
#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/pacequeue.h"
#include "sim/physics.h"
#include "sim/racelink.h"
#include "sim/racestate.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/savegame.h"
#include "sim/session.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/packing.h"
#include "support/wrap.h"

namespace {

using V = PitAreaValue;

constexpr int32_t kPaceBoxWidth = 285000;
constexpr int32_t kBoxHalfLateral = 36000;
// Fewer than 8 cars are still spaced as if there were 8, so a field of 5 takes the first five of
// eight places.
constexpr int kMinBoxShares = 8;

// The stint draw: how often it lands between the limits (of 10000), and the
// shortest stint there is.
constexpr int32_t kStintInRange = 9900;
constexpr int32_t kShortestStint = 3;
constexpr int32_t kShortestRaceStint = 5;
constexpr int32_t kStintPastRaceEnd = 3;

// The stall.
constexpr int32_t kCreepStep = 6000;
// A turn fills 32 bits, so this is 1/32 of a turn. The yaw step below is 1/64, less than the
// slack, so a correction cannot swing past straight.
constexpr uint32_t kHeadingSlack = 0x7FFFFFF;
constexpr int32_t kYawCreep = 0x4000000;
constexpr int32_t kRepairTicksPerUnit = 15;
constexpr int32_t kLateRaceLaps = 9;

// The player's box window.
constexpr int32_t kWindowHalfLength = 42000;
constexpr int32_t kWindowLength = 84000;

// The player's stop.
constexpr int32_t kHeldStop = 54000;
constexpr int32_t kTowedStop = 10000;
constexpr int32_t kStepFuel = 18;
constexpr int32_t kStepDriveThrough = 17;
constexpr int32_t kSoundVolume = 127;

// Timer.
constexpr int32_t kTimerAutoOffFrames = 75;
constexpr int32_t kTimerColourStop = 62;
constexpr int32_t kTimerColourIdle = 106;

constexpr int32_t kPressureMin = 23;
constexpr int32_t kPressureMax = 45;
constexpr uint8_t kCompoundMax = kCompoundRain;

struct PitTimer {
    bool on = false;
    bool shown = false;
    int32_t start = 0;
    int32_t elapsed = 0;
    int32_t idleFrames = 0;
};

// Distances wrap at the finish line, so end may be smaller than start; compare them through
// trackDistDiff, not directly.
struct BoxWindow {
    int32_t start = 0;
    int32_t end = 0;
    int32_t lateralLow = 0;
    int32_t lateralHigh = 0;
};

struct PitState {
    int32_t request[kCarSlots] = {};
    int32_t counter[kCarSlots] = {};
    int32_t stops[kCarSlots] = {};
    PitInstructions instructions{kPitFullTank, {30, 30, 30, 30}, {}, {1, 1, 1, 1}, 0, 0, 0};
    int32_t noRepair = 0;
    BoxWindow window;
    PitStopPlan plan{};
    int32_t crewHeight = 0;
    PitTimer timer;
    PitCrew crew{};
};

PitState ps;

// Brings a distance into 0 to lap - 1, negatives included: -5 on a lap of 100 gives 95. Without a
// lap length the value is just cut to 32 bits.
int32_t lapMod(int64_t d, int32_t lap) {
    if (lap <= 0) return static_cast<int32_t>(d);
    return static_cast<int32_t>((d % lap + lap) % lap);
}

int slotOf(const CarRecord* car) {
    const int i = raceCarIndex(car);
    return i >= 0 && i < kCarSlots ? i : 0;
}

int32_t random(int32_t n) {
    return static_cast<int32_t>(fxRandom() % static_cast<uint32_t>(n));
}

// Gives a full step or none: with step 6000 a gap of 6500 gives 6000, and the 500 left gives 0.
// Stopping short keeps the car from swinging to and fro across its target.
int32_t towardZero(int32_t gap, int32_t step) {
    if (gap > step - 1) return step;
    if (gap < -(step - 1)) return -step;
    return 0;
}

RaceSound& sound() { return *raceServices().sound; }

bool joiner() { return raceLink().netRole() == NetRole::Joiner; }

void towPlayer(CarRecord* player) {
    carMarkOut(player);
    raceServices().pitBoard->msgLinePost(kMsgPressEsc);
    pitTimerSetOn(false);
}

// The fuel to fill to: a saved game's instruction is taken unchecked, and
// more than a full tank would hold the car for hours.
int32_t fillTo(const PitInstructions& in) {
    return std::clamp(in.fuel, 0, kPitFullTank);
}

// The wheels fitted at the tyre step, in the crew's order.
constexpr int kFitOrder[4] = {0, 1, 3, 2};

// Pressure and compound go into the setup before the new tyre is fitted, because physNewTyre reads
// them from there.
void fitTyres() {
    const PitInstructions& in = ps.instructions;
    for (int w : kFitOrder) {
        if (!ps.plan.change[w]) continue;
        setupSetPressure(w, in.pressure[w]);
        setupSetCompound(w, in.compound[w]);
        setupNewTyre(w);
    }
}

// Steps 9-13, the crew's last moves, from `from` on; the stop ends a step
// after the last of them.
void planLastMoves(int32_t from) {
    int32_t* s = ps.plan.step;
    for (int k = 0; k < 5; ++k) s[9 + k] = wrapAdd(from, 2 * k);
    s[kPitLastStep] = wrapAdd(from, 9);
}

// One field list serves both PackPut and PackGet, so writing and reading cannot drift apart. Its
// order is the saved layout: moving a line changes how existing saves are read.
template <class IO, class T> void instructionFields(IO& io, T& in) {
    io.word(in.fuel);
    for (auto& b : in.pressure) io.byte(b);
    for (auto& b : in.compound) io.byte(b);
    for (auto& b : in.change) io.byte(b);
    io.word(in.frontWing);
    io.word(in.rearWing);
    io.word(in.stagger);
}

bool instructionsValid(const PitInstructions& in) {
    for (int w = 0; w < 4; ++w) {
        if (in.compound[w] > kCompoundMax) return false;
        if (in.pressure[w] < kPressureMin || in.pressure[w] > kPressureMax) return false;
        if (in.change[w] > 1) return false;
    }
    return true;
}

} // namespace

// Within an area n counts from 1. The first and last car stand on the first and last box and the
// others evenly between: a span of 3900000 for 40 cars gives a spacing of 3900000 / 39 = 100000.
PitBox pitBoxPlace(int slot, int carCount, const TrackPitArea areas[2], bool secondArea, int32_t lapLength) {
    const TrackPitArea& first = areas[0];
    if (slot <= kPaceCarSlot) {
        return {lapMod(int64_t{first.value[V::kLastBox]} + kPaceBoxWidth, lapLength), first.value[V::kLaneLateral],
                kPaceBoxWidth, kBoxHalfLateral, 0};
    }
    const int field = std::max(carCount - 1, 1);
    int share = std::max(field, kMinBoxShares);
    // With too few boxes the field is split, the first area taking half of it at most: 40 cars and
    // 15 boxes give 15 and 25, while 30 boxes give 20 and 20.
    if (first.value[V::kBoxCount] < field && secondArea) share = std::min(field / 2, first.value[V::kBoxCount]);
    int area = 0;
    int n = slot;
    int cars = share;
    if (slot > share) {
        area = 1;
        n = slot - share;
        cars = field - share;
    }
    const TrackPitArea& a = areas[area];
    const int32_t span = lapMod(int64_t{a.value[V::kLastBox]} - a.value[V::kFirstBox], lapLength);
    // One car in the area has no spacing: it takes the first box, the span
    // its length.
    const int32_t spacing = cars > 1 ? span / (cars - 1) : span;
    const int32_t centre =
        cars > 1 ? lapMod(int64_t{a.value[V::kFirstBox]} + int64_t{spacing} * (n - 1), lapLength) : a.value[V::kFirstBox];
    return {centre, a.value[V::kLaneLateral], spacing, kBoxHalfLateral, area};
}

PitBox PitBoxWindow(int slot) {
    const TrackInfoValues& info = trackInfo();
    return pitBoxPlace(slot, raceCarCount(), info.pit, info.hasSecondPit != 0, trackLapLength());
}

void pitBoxAssign(CarRecord* car) {
    const PitBox box = PitBoxWindow(slotOf(car));
    const int32_t lap = trackLapLength();
    car->pitStart = lapMod(int64_t{box.centre} - box.width / 2, lap);
    car->pitCentre = box.centre;
    car->pitEnd = lapMod(int64_t{box.centre} + box.width / 2, lap);
    car->pitArea = box.area;
}

namespace {

// The stint; `cutToRaceEnd` once the race's laps to go are the car's.
void drawStint(CarRecord* car, bool cutToRaceEnd) {
    const int32_t low = std::max(trackInfo().speedwayLaps[0], 1); // no stint is shorter than one lap
    const int32_t high = trackInfo().speedwayLaps[1];
    // With limits 30 and 50 a draw of 500 gives 10, or 40 laps once the lower limit is added.
    // About one time in a hundred the stint is drawn from 1 to 30 instead, then raised to the
    // shortest stint if below it.
    int32_t c = fxMulDiv(static_cast<int32_t>(fxRandom() % 1000), wrapSub(high, low), 1000);
    if (random(10000) < kStintInRange)
        c = wrapAdd(c, low);
    else
        c = random(low) + 1;
    c = std::max(c, kShortestStint);
    const int type = sessionType();
    if (type == kSessionPractice) {
        car->pitCountdown = car->pitInterval = random(c) + 3;
    } else if (type == kSessionTimedQual) {
        car->pitCountdown = car->pitInterval = random(3) + 2;
    } else {
        // pitInterval keeps the full draw; the race cut touches the countdown alone. A stint of 40
        // with 20 laps to go becomes 23, which runs out after the race does.
        car->pitCountdown = car->pitInterval = c;
        if (type == kSessionRace && cutToRaceEnd) {
            const int32_t toEnd = wrapAdd(car->lapsToGo, kStintPastRaceEnd);
            if (toEnd < car->pitCountdown) car->pitCountdown = toEnd;
            car->pitCountdown = std::max(car->pitCountdown, kShortestRaceStint);
        }
    }
}

} // namespace

void pitIntervalDraw(CarRecord* car) {
    drawStint(car, true);
}

void computerCarSetup(CarRecord* car) {
    car->pendingReason = 0;
    pitBoxAssign(car);
    // The grid gives the race's laps to go only after the set-up: the first
    // stint is not cut to the laps a session before left.
    drawStint(car, false);
    setupComputerDriver(car);
}

// Draws the wait, counted in pitStallUpdate calls: 675 to 2474 outside a race and 202 to 230 in
// one, with a 3 percent chance of up to 374 more. Once the leader has 9 laps or fewer left, or
// there is no leader, it is 75 to 104.
void pitStallEnter(CarRecord* car) {
    car->targetSpeed = -1;
    const CarRecord* leader = raceRoots().leader;
    if (sessionType() != kSessionRace) {
        car->stopTicks = random(1800) + 675;
    } else if (leader && leader->lapsToGo > kLateRaceLaps) {
        car->stopTicks = random(15) + random(15) + 202;
        if (random(1000) < 30) car->stopTicks += random(375);
    } else {
        car->stopTicks = random(30) + 75;
    }
    car->driverFlags &= ~kFlagOnPaceLine;
    const int slot = slotOf(car);
    ps.request[slot] = 1;
    if (sessionType() == kSessionRace) ++ps.stops[slot];
}

void pitStallHold(CarRecord* car) {
    car->wheelRate = car->speedStep = car->lateralAccel = 0;
    // A positive difference means the centre lies ahead, so the speed can be negative and roll the
    // car back. Closer than one creep step it stands still.
    car->speed = towardZero(trackDistDiff(car->distance, car->pitCentre), kCreepStep);
    car->lateralStep = towardZero(wrapSub(trackPitArea(car->pitArea).value[V::kWall], car->lateral), kCreepStep);
    car->yawStep = wrapAbs(car->heading) > kHeadingSlack ? (car->heading > 0 ? -kYawCreep : kYawCreep) : 0;
}

// Holds the car for one step, then decides once the wait is over: stay, wait again for repairs,
// retire, or leave. The tests come in that order, so a damaged car is repaired before it is sent
// out.
void pitStallUpdate(CarRecord* car) {
    if (raceControl().cautionInForce()) raceControl().leaveCautionQueue(*car);
    pitStallHold(car);
    car->stopTicks = wrapSub(car->stopTicks, 1);
    if (car->stopTicks > 0) return;
    const int type = sessionType();
    if (type == kSessionRace && car->finished) return;
    if (type == kSessionTimedQual && raceQualComplete()) return;
    if (dmgNeedsPit(*car)) {
        // The repair is made at once and paid for in time: 10 units cost 150 more steps, after
        // which the tests above run again.
        car->stopTicks = std::max(wrapMul(dmgRepairAll(*car), kRepairTicksPerUnit), 1);
        repairNeedFactor(car);
        return;
    }
    // A pending reason replaces the present one, except that an accident does not overwrite a
    // reason already recorded.
    if (car->pendingReason != 0 && (car->pendingReason != kReasonAccident || car->reasonOut != kReasonRunning))
        car->reasonOut = static_cast<uint32_t>(car->pendingReason);
    if (car->reasonOut != kReasonRunning) {
        dmgSetDisabled(*car);
        return;
    }
    pitIntervalDraw(car);
    pitRenewCondition(car);
    car->lineMode = kLinePit;
    ps.request[slotOf(car)] = 0;
    setCarState(car, kStateComputer, kSubPitRoad);
}

// The second speed factor drops when r.hi lies less than d above the field's lowest ability and
// rises otherwise, so a higher upper limit makes a gain likelier. Squaring h favours small
// changes: 128 gives about 7, 256 the full 30.
void pitRenewCondition(CarRecord* car) {
    const CarAbilityRange& r = carSessionSetup().ability[slotOf(car)][1];
    const int32_t lowest = rosterAbilitySpreadLow();
    const int32_t spread = fxMulDiv(wrapSub(rosterAbilitySpreadHigh(), lowest), 130, 100);
    // A field of one ability has no spread to draw from.
    const int32_t d = spread > 0 ? static_cast<int32_t>((fxRandom() & 0xFFFFFF) % static_cast<uint32_t>(spread)) : 0;
    const int32_t f = r.lo + (r.hi - r.lo) / 3;
    const int32_t h = static_cast<int32_t>(fxRandom() & 0xFF) + 1;
    const int32_t lift = fxMulDiv(h * h, 30, 65536);
    const int32_t condition = wrapAdd(car->speedFactor[0], car->speedFactor[1]);
    const int32_t g = condition < f ? 30 - lift : lift;
    car->speedFactor[1] = wrapAdd(car->speedFactor[1], wrapSub(r.hi, lowest) < d ? -g : g);
}

int32_t pitRequested(int slot) {
    return slot >= 0 && slot < kCarSlots ? ps.request[slot] : 0;
}

void pitSetRequest(int slot, int32_t value) {
    if (slot >= 0 && slot < kCarSlots) ps.request[slot] = value;
}

int32_t pitStopCount(int slot) {
    return slot >= 0 && slot < kCarSlots ? ps.stops[slot] : 0;
}

void pitClearSlot(int slot) {
    if (slot < 0 || slot >= kCarSlots) return;
    ps.request[slot] = 0;
    ps.counter[slot] = 0;
    ps.stops[slot] = 0;
}

// This is the live record, which StepPitStop reads on each step of the player's stop: a new fuel,
// wing or stagger value still counts while the stop runs, whereas the wheels to change are fixed
// by PlanPitStop.
PitInstructions& pitInstructions() { return ps.instructions; }
int32_t& pitNoRepair() { return ps.noRepair; }

void pitBoxWindowSet(int slot) {
    const PitBox box = PitBoxWindow(slot);
    const int32_t lap = trackLapLength();
    ps.window.start = lapMod(int64_t{box.centre} - kWindowHalfLength, lap);
    ps.window.end = lapMod(int64_t{ps.window.start} + kWindowLength, lap);
    const int32_t reach = box.halfLateral * 3 / 2;
    ps.window.lateralLow = wrapSub(box.lateral, reach);
    ps.window.lateralHigh = wrapAdd(box.lateral, reach);
}

bool pitInBoxWindow(int32_t distance, int32_t lateral) {
    const BoxWindow& w = ps.window;
    return trackDistDiff(w.start, distance) > 0 && trackDistDiff(distance, w.end) > 0 && lateral >= w.lateralLow &&
           lateral <= w.lateralHigh;
}

// Sets the flag and leaves clearing it to the caller. With a penalty the player must be more than
// a third of a lap from distance 0; otherwise being outside the box window is enough.
void pitRearmCheck(const CarRecord* player, int32_t& rearmed) {
    if (worldStepParts().penaltyBits(slotOf(player)) != 0) {
        if (wrapAbs(trackDistDiff(0, player->distance)) > static_cast<uint32_t>(trackLapLength() / 3)) rearmed = 1;
    } else if (!pitInBoxWindow(player->distance, player->lateral)) {
        rearmed = 1;
    }
}

// Fills in the counter values at which StepPitStop acts. A time of 0 means the step does not
// happen, because the counter is already 1 at the first comparison. Starting from an empty plan
// therefore also drops the times of the stop before.
void PlanPitStop(CarRecord* player) {
    PitStopPlan& p = ps.plan;
    p = PitStopPlan{};
    p.baseHeight = wrapAdd(player->pose.z, player->bodyHeight);
    // The car stands on its wheels until the jack's first step.
    ps.crewHeight = p.baseHeight;
    p.startFuel = physFuelNow();
    int32_t* s = p.step;
    if (dmgIsDisabled(player->damage)) {
        towPlayer(player);
        p.kind = PitStopKind::Towed;
        s[kPitLastStep] = kTowedStop;
        return;
    }
    const bool caution = raceControl().cautionInForce();
    const uint32_t bits = worldStepParts().penaltyBits(slotOf(player));
    // A penalty is served in place of work on the car, but not under caution and not by a joiner;
    // both then get ordinary service.
    if (!joiner() && !caution && (bits & kPenaltyPasses)) {
        p.kind = PitStopKind::PenaltyHold;
        s[kStepDriveThrough] = kHeldStop;
    } else if (joiner() || caution || !(bits & kPenaltyPitSpeed)) {
        p.kind = PitStopKind::Service;
        const PitInstructions& in = ps.instructions;
        // A stagger change needs two new rear tyres, so it marks both rear wheels. The wheel order
        // here is right front, right rear, left rear, left front.
        const bool stagger = in.stagger != setupGetStagger();
        const bool wheelDamaged[4] = {damageLevel(*player, kPartWheelRightFront) == 1,
                                      damageLevel(*player, kPartWheelRightRear) == 1 || stagger,
                                      damageLevel(*player, kPartWheelLeftRear) == 1 || stagger,
                                      damageLevel(*player, kPartWheelLeftFront) == 1};
        for (int w = 0; w < 4; ++w) {
            p.change[w] = in.change[w] || wheelDamaged[w] ? 1 : 0;
            p.tyres += p.change[w];
        }
        p.wingWork = damageLevel(*player, kPartWingLeft) || damageLevel(*player, kPartWingRight) ||
                             damageLevel(*player, kPartNose)
                         ? 1
                         : 0;
        // One step per 20 units of fuel: 3000 missing gives 150, plus 7 to 21 drawn. With enough
        // fuel aboard the time stays 0 and none is drained.
        if (p.startFuel < fillTo(in))
            s[kStepFuel] = fxMulDiv(fillTo(in) - p.startFuel, 15, 300) + random(15) + 7;
        if (p.tyres || p.wingWork) {
            int32_t l = 1;
            // With tyres the lift begins at step 4 to 6, without them at 1. From 4 the times below
            // are 4, 6, 8 and 10, with s[5] at 12.
            if (p.tyres) s[0] = l = random(3) + 4;
            for (int k = 0; k < 4; ++k) s[1 + k] = l + 2 * k;
            int32_t o = l + 6;
            if (p.tyres) {
                s[5] = o = l + 8;
                (void)fxRandom();
                // One draw is thrown away before this line and another further down; removing
                // either would hand different numbers to the draws that follow.
                o += static_cast<int32_t>(fxRandom() & 3) + static_cast<int32_t>(fxRandom() & 3) + 9;
                s[6] = o;
            }
            (void)fxRandom();
            const int32_t t = random(15) + random(15) + 52;
            // Up to two tyres, or wing work alone, take two thirds of the time: a draw of 60
            // becomes 40.
            o += p.tyres > 2 ? t : t * 2 / 3;
            s[7] = o;
            s[8] = o + 6;
        }
        const bool front = in.frontWing != setupGetWing(0);
        const bool rear = in.rearWing != setupGetWing(1);
        if (front || rear) {
            // With four tyres the wing change starts when they are on; with fewer it runs
            // alongside from s[0]. It lasts 45 to 66 steps, or 90 to 132 for both wings with three
            // tyres.
            s[14] = p.tyres == 4 ? s[8] : s[0];
            s[15] = p.tyres == 3 && front && rear ? s[14] + random(22) + random(22) + 90 : s[14] + random(22) + 45;
        }
    } else {
        p.kind = PitStopKind::DriveThrough;
        s[kStepDriveThrough] = 1;
    }
    int32_t last = *std::max_element(s, s + kPitLastStep);
    if (p.tyres || p.wingWork) {
        if (p.wingWork) {
            // Repairs follow at the planned end, so the crew's last moves are left out for now;
            // StepPitStop plans them once it knows how long the repairs take.
            std::fill(s + 9, s + 14, 0);
            last += 1;
        } else {
            planLastMoves(last);
            last = s[kPitLastStep];
        }
    }
    // The counter's first value is 1, so a stop with nothing to do still meets its end.
    s[kPitLastStep] = std::max(last, 1);
}

const PitStopPlan& pitStopPlan() { return ps.plan; }

// The timer goes on before the planning because PlanPitStop may tow the car, which turns it off
// again. In the other order a towed car would leave it running.
void pitStartStop(CarRecord* player) {
    ps.timer.start = raceClockMs();
    pitTimerSetOn(true);
    PlanPitStop(player);
    const int slot = slotOf(player);
    ps.counter[slot] = 0;
    if (sessionType() == kSessionRace) ++ps.stops[slot];
}

// Returns the request's next value, which the caller has to store, since the following call reads
// it back. For the player 1 starts a stop and a returned 0 means it is over; another slot gets its
// request back unchanged.
int32_t StepPitStop(CarRecord* player, int slot) {
    if (slot < 0 || slot >= kCarSlots) return 0;
    const int32_t counter = wrapAdd(ps.counter[slot], 1);
    ps.counter[slot] = counter;
    int32_t value = ps.request[slot];
    if (!player || slot != slotOf(player)) return value;
    if (value == 1) {
        pitStartStop(player);
        return kPitStepStarting;
    }
    PitStopPlan& p = ps.plan;
    int32_t* s = p.step;
    const PitInstructions& in = ps.instructions;
    // Fuel rises in a straight line: from 1000 to 3000 in 160 steps, step 40 gives 1500. The
    // counter is at least 1, so a fuel time of 0 skips the division.
    if (counter <= s[kStepFuel])
        setupSetFuel(p.startFuel + static_cast<int32_t>(int64_t{fillTo(in) - p.startFuel} * counter / s[kStepFuel]));
    if (p.tyres || p.wingWork) {
        if (counter == s[0]) sound().sndPlayEffect(kSoundPitGun, kSoundVolume);
        if (counter == s[1]) {
            if (!p.tyres) sound().sndPlayEffect(kSoundPitCrew, kSoundVolume);
            value = 3;
        }
        constexpr int32_t kMoves[4] = {4, 5, 6, 10};
        for (int k = 0; k < 4; ++k)
            if (counter == s[2 + k]) value = kMoves[k];
        if (counter == s[7]) sound().sndPlayEffect(kSoundPitJack, kSoundVolume);
        if (counter == s[8]) {
            fitTyres();
            value = kPitStepTyresOn;
        }
        if (counter == s[9]) {
            sound().sndPlayEffect(kSoundPitCrew, kSoundVolume);
            value = 12;
        }
        constexpr int32_t kLastMoves[3] = {13, 14, 15};
        for (int k = 0; k < 3; ++k)
            if (counter == s[10 + k]) value = kLastMoves[k];
    }
    const bool caution = raceControl().cautionInForce();
    const uint32_t bits = worldStepParts().penaltyBits(slot);
    if (!caution && !joiner() && (bits & kPenaltyPasses) && worldStepParts().paceQueueAllPassedBack(slot)) {
        worldStepParts().setPenaltyBits(slot, bits & ~kPenaltyPasses);
        raceControl().showGreenFlag();
        ps.counter[slot] = 0;
        return 0;
    }
    if (counter != s[kPitLastStep]) {
        // A stop closes in two calls: the end step returns kPitStepReady, and when that comes back
        // as the request the work below is done. Stagger and wings thus reach the setup when the
        // stop completes, not while the crew is busy.
        if (value != kPitStepReady) return value;
        ps.counter[slot] = 0;
        if (p.kind == PitStopKind::Service) {
            setupSetStagger(in.stagger);
            setupSetWing(0, in.frontWing);
            setupSetWing(1, in.rearWing);
            raceServices().pitBoard->pitBoardResetInstructions();
        } else if (p.kind == PitStopKind::DriveThrough) {
            worldStepParts().setPenaltyBits(slot, worldStepParts().penaltyBits(slot) & ~kPenaltyPitSpeed);
            raceControl().showGreenFlag();
        }
        return 0;
    }
    if (dmgIsDisabled(player->damage)) {
        towPlayer(player);
        // Pushes the end away by another 10000 steps, so reaching it does not release a disabled
        // car.
        s[kPitLastStep] = wrapAdd(s[kPitLastStep], kTowedStop);
        return value;
    }
    if (p.kind == PitStopKind::DriveThrough || ps.noRepair || !dmgNeedsPit(*player)) return kPitStepReady;
    // The damage goes at once and the end moves on to pay for it: 4 units at step 200 make it 260.
    // With wing work the last moves then run from 260 to 268 and the stop ends at 269.
    const int32_t units = dmgRepairAll(*player);
    if (units == 0) return kPitStepReady;
    s[kPitLastStep] = wrapAdd(s[kPitLastStep], wrapMul(units, kRepairTicksPerUnit));
    if (!p.wingWork) return kPitStepRepairs;
    planLastMoves(s[kPitLastStep]);
    return kPitStepTyresOn;
}

// Codes 3 to 5 raise the height by 500 at a time and 12 to 15 bring it down again. A code without
// a case keeps the last height, so the stored value must survive between calls.
int32_t pitCrewHeight(int32_t code) {
    const int32_t base = ps.plan.baseHeight;
    switch (code) {
    case 3:
    case 14: ps.crewHeight = wrapAdd(base, 500); break;
    case 4:
    case 13: ps.crewHeight = wrapAdd(base, 1000); break;
    case 5:
    case 12: ps.crewHeight = wrapAdd(base, 1500); break;
    case 6:
    case 10:
    case 11: ps.crewHeight = wrapAdd(base, kPitJackTop); break;
    case 15: ps.crewHeight = base; break;
    default: break;
    }
    return ps.crewHeight;
}

int32_t pitJackLift() {
    const CarRecord* player = raceRoots().player;
    if (!player || pitRequested(slotOf(player)) == 0) return 0;
    return std::clamp(wrapSub(ps.crewHeight, ps.plan.baseHeight), 0, kPitJackTop);
}

void pitTimerSetOn(bool on) {
    ps.timer.on = on;
    ps.timer.idleFrames = 0;
}

bool pitTimerShown() { return ps.timer.shown; }

int32_t pitTimerElapsed() { return ps.timer.elapsed; }

void pitTimerFrame() {
    PitTimer& t = ps.timer;
    t.shown = t.on;
    const CarRecord* player = raceRoots().player;
    if (t.on && player && pitRequested(slotOf(player))) t.elapsed = wrapSub(raceClockMs(), t.start);
}

void pitTimerAutoOff() {
    PitTimer& t = ps.timer;
    const CarRecord* player = raceRoots().player;
    if (!t.shown || (player && pitRequested(slotOf(player)))) {
        t.idleFrames = 0;
        return;
    }
    // After the stop the timer stays up for 75 frames and goes off on the next; a new request
    // restarts the count.
    if (++t.idleFrames > kTimerAutoOffFrames) pitTimerSetOn(false);
}

void pitTimerReset() {
    ps.timer = PitTimer{};
}

// Tenths are cut off, not rounded: 75340 ms gives 1:15.3. Negative times count as 0, and from
// 95960000 ms on the text is empty.
std::string pitTimerText(int32_t ms) {
    const int32_t t = std::max(ms, 0);
    const int tenths = static_cast<int>(t % 1000 / 100);
    const int s = static_cast<int>(t / 1000);
    char text[32] = "";
    if (t < 1000)
        std::snprintf(text, sizeof text, ".%d", tenths);
    else if (t < 60000)
        std::snprintf(text, sizeof text, "%d.%d", s, tenths);
    else if (t < 5960000)
        std::snprintf(text, sizeof text, "%d:%02d.%d", s / 60, s % 60, tenths);
    else if (t < 95960000)
        std::snprintf(text, sizeof text, "%d:%02d:%02d.%d", s / 3600, s / 60 % 60, s % 60, tenths);
    return text;
}

int32_t pitTimerColour() {
    const CarRecord* player = raceRoots().player;
    return player && pitRequested(slotOf(player)) ? kTimerColourStop : kTimerColourIdle;
}

void pitPlacePlayerCrew(const CarRecord* player) {
    const int slot = slotOf(player);
    // Must come first, because the crew's place is taken from the window's start.
    pitBoxWindowSet(slot);
    const int32_t lane = trackInfo().pit[0].value[V::kLaneLateral];
    ps.crew.item = driversPitSideNegative() ? 1 : 0;
    trackToWorldAbove(&ps.crew.pose, ps.window.start, lane, 0);
    ps.crew.pose.heading = ps.crew.pose.pitch = ps.crew.pose.bank = 0;
    ps.crew.state = 2;
    ps.crew.model = player ? player->model : -1;
}

const PitCrew& pitCrew() { return ps.crew; }

// Mode 0 writes. Other modes read into a local record first, so a bad one raises errFlag and
// leaves the live instructions alone; kSaveCheck stops after that test without storing.
int32_t pitSaveState(int mode, int32_t version, uint8_t bytes[kPitStopBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == 0) {
        PackPut io(bytes);
        instructionFields(io, ps.instructions);
        return errFlag;
    }
    PitInstructions read{};
    PackGet io(bytes);
    instructionFields(io, read);
    if (!instructionsValid(read)) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveCheck) return errFlag;
    ps.instructions = read;
    return errFlag;
}

namespace {
PitBoardPages boardPages{0, -1, 0, 0};
} // namespace

PitBoardPages& pitBoardPages() { return boardPages; }

// Works like pitSaveState, but the values are stored just for kSaveRestore. Their ranges are
// tested first, for example scroll from -1 to 39.
int32_t pitBoardSaveState(int mode, int32_t version, uint8_t bytes[kPitBoardBytes]) {
    if (version != kSaveVersion) return errFlag;
    if (mode == kSaveWrite) {
        PackPut io(bytes);
        for (int32_t v : {boardPages.requested, boardPages.scroll, boardPages.wheel, boardPages.wing}) io.word(v);
        return errFlag;
    }
    PitBoardPages read{};
    PackGet io(bytes);
    for (int32_t* v : {&read.requested, &read.scroll, &read.wheel, &read.wing}) io.word(*v);
    if (read.requested < 0 || read.requested > 9 || read.scroll < -1 || read.scroll > 39 || read.wheel < 0 ||
        read.wheel > 3 || read.wing < 0 || read.wing > 1) {
        errFlag = 1;
        return errFlag;
    }
    if (mode == kSaveRestore) boardPages = read;
    return errFlag;
}

void pitReset() {
    ps = PitState{};
}

namespace {

CarRecord* playerCar() { return raceRoots().player; }
int playerSlot() { return playerCar() ? slotOf(playerCar()) : 0; }
// A slot of the field, or none.
const CarRecord* fieldCar(int32_t slot) {
    return slot >= 0 && slot < raceCarCount() ? raceCar(slot) : nullptr;
}

} // namespace

// The leading :: in these methods picks the free function; without it the method's own name would
// be found instead.
void PlayerPitStops::pitTimerAutoOff() { ::pitTimerAutoOff(); }
void PlayerPitStops::pitTimerReset() { ::pitTimerReset(); }
void PlayerPitStops::pitRearmCheck(int32_t& rearmed) {
    if (playerCar()) ::pitRearmCheck(playerCar(), rearmed);
}
bool PlayerPitStops::pitInBoxWindow(const ViewState& live) { return ::pitInBoxWindow(live.distance, live.lateral); }
int32_t PlayerPitStops::brakeInput() { return physDriverInputs().brake; }
int32_t PlayerPitStops::pitRequested() { return ::pitRequested(playerSlot()); }
void PlayerPitStops::pitSetRequest(int32_t value) { ::pitSetRequest(playerSlot(), value); }
int32_t PlayerPitStops::stepPitStop() { return StepPitStop(playerCar(), playerSlot()); }
int32_t PlayerPitStops::pitCrewHeight() { return ::pitCrewHeight(pitRequested()); }
uint32_t PlayerPitStops::penaltyBits(int32_t slot) {
    const CarRecord* car = fieldCar(slot);
    return car ? flagPenaltyBits(car) : 0;
}
// Makes bits the car's whole penalty set: what it holds beyond them is cleared, then they are
// added. Holding 5 and given 4, it clears 1 and adds 4.
void PlayerPitStops::setPenaltyBits(int32_t slot, uint32_t bits) {
    const CarRecord* car = fieldCar(slot);
    if (!car) return;
    flagClearPenalty(car, flagPenaltyBits(car) & ~bits);
    flagAddPenalty(car, bits);
}
bool PlayerPitStops::paceQueueAllPassedBack(int32_t slot) {
    const CarRecord* car = fieldCar(slot);
    return !car || ::paceQueueAllPassedBack(car);
}
