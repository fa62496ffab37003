// PACECAR - the pace car.
//
// Sub-states of state 3: 1 pacing (and 5, pacing after the pit road),
// 3 waiting in the pit stall, 4 the pit-road run. Pacing, it holds three
// quarters of the pace line's speed, at most kPaceSpeedCap, on the pace line.
// Called in, it takes the pit line; once off the racing lanes inside the
// green-flag window (or in the pit lane, when the pit lane lies before the
// window) it has released the field, and in the pit lane it goes to its
// stall to wait. Kept out while waiting, it runs the pit road as soon as the
// first car of the caution queue nears the pit-lane start, at most
// kPacePitRoadCap, and takes the pace line again past the pit exit.
//
// Module state: called in, released and on track. Physics task.
#include "sim/pacecar.h"

#include <algorithm>

#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/world.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kThreeQuarters = 3072;
constexpr int32_t kPitCountdownOut = 100;
constexpr int32_t kPickUpLead = 600000;
constexpr int32_t kPitChangeTicks = 45;

struct PaceState {
    bool calledIn = true;
    bool released = false;
    bool onTrack = false;
};
PaceState ps;

// The line itself and the lanes a lane and two lanes to either side: the
// pace car goes round a car stopped on its line.
void drivePaceLine(CarRecord* p, int line, int32_t cap) {
    int32_t low = lineLateralAt(kLineMinPanic, p->distance);
    int32_t high = lineLateralAt(kLineMaxPanic, p->distance);
    if (line == kLinePit) lateralLimits(p, &low, &high);
    laneSetLimits(p, low, high);
    constexpr int kLanes = 5;
    const int lines[kLanes] = {line, line, line, line, line};
    constexpr int32_t offsets[kLanes] = {0, kLaneWidth, -kLaneWidth, 2 * kLaneWidth, -2 * kLaneWidth};
    laneReset(0, kLanes);
    laneScanTraffic(p, 0, kLanes, lines, offsets);
    const int best = line == kLinePit ? 0 : laneBest(p, true, kLanes, lines);
    applyLaneChoice(p, lines, offsets, kLanes, best < 0 ? 0 : best);
    p->targetSpeed = paceCautionSpeed(p->distance, cap);
    followDrivingLine(p);
}

void noteHalfLap(const CarRecord* p) {
    const int32_t half = trackLapLength() / 2;
    const int32_t toHalf = trackDistDiff(p->distance, half);
    if (toHalf > 0 && toHalf <= p->distStep) session().paceHalfLaps = wrapAdd(session().paceHalfLaps, 1);
}

bool offRacingLanes(const CarRecord* p) {
    return p->lateral < lineLateralAt(kLineMinRace, p->distance) || p->lateral > lineLateralAt(kLineMaxRace, p->distance);
}

void parkInStall(CarRecord* p) {
    paceParkInBox(p);
    p->lineMode = kLinePit;
    p->lineOffset = 0;
    p->driverFlags &= ~(kFlagPacePlaced | kFlagOnPaceLine);
    setCarState(p, kStatePaceCar, kSubPitStall);
}

void paceEnterPacing(CarRecord* p) {
    ps.released = false;
    ps.calledIn = false;
    ps.onTrack = true;
    p->driverFlags &= ~kFlagOnPaceLine;
}

void pacePacingUpdate(CarRecord* p) {
    noteHalfLap(p);
    if (!ps.calledIn) {
        if (p->driverFlags & kFlagOnPaceLine) {
            // Sent out again: back from the pit line to the pace line.
            p->driverFlags &= ~kFlagOnPaceLine;
            startLineChange(p, kLinePace, lineLateralAt(kLinePace, p->distance), 0, -1);
        }
        ps.released = false;
        drivePaceLine(p, kLinePace, kPaceSpeedCap);
        return;
    }
    if (!(p->driverFlags & kFlagOnPaceLine)) {
        startLineChange(p, kLinePit, lineLateralAt(kLinePit, p->distance), 0, kPitChangeTicks);
        p->driverFlags |= kFlagOnPaceLine;
    }
    drivePaceLine(p, kLinePit, kPaceSpeedCap);
    const bool inLane = driverInPitLane(p);
    if (offRacingLanes(p) && (inLane || paceReleaseWindow(p->distance, trackInfo().greenFlag, trackLapLength())))
        ps.released = true;
    if (ps.released && inLane) {
        ps.onTrack = false;
        parkInStall(p);
    }
}

void paceEnterWaiting(CarRecord* p) {
    p->driverFlags &= ~kFlagOnPaceLine;
    ps.released = true;
    p->targetSpeed = -1;
}

void pacePitRoadUpdate(CarRecord* p);

void paceWaitingUpdate(CarRecord* p) {
    ps.released = true;
    p->driverFlags &= ~(kFlagPacePitRunDone | kFlagOnPaceLine);
    if (ps.calledIn) {
        p->lineMode = kLinePit;
        p->driverFlags &= ~kFlagPacePlaced;
        carStopMotion(p);
        return;
    }
    setCarState(p, kStatePaceCar, kSubPitRoad);
    pacePitRoadUpdate(p);
}

void paceEnterPitRoad(CarRecord* p) {
    p->driverFlags &= ~kFlagPacePlaced;
    p->lineMode = kLinePit;
    p->lineOffset = 0;
    ps.released = ps.calledIn = ps.onTrack = false;
}

// The pace car leaves once the first car of the queue is between the pick-up
// point before the pit-lane start and the pace car.
bool firstQueuedCarNear(const CarRecord* p) {
    const CarRecord* q = p->queueBehind;
    if (raceRoots().cautionQueueHead != p || !q) return false;
    const int32_t start = trackPitArea(p->pitArea).value[PitAreaValue::kLaneStart];
    const int32_t lap = trackLapLength();
    int32_t point = wrapSub(start, kPickUpLead);
    if (point < 0 && lap > 0) point = wrapAdd(point, lap);
    const int32_t carToPoint = trackDistDiff(q->distance, point); // > 0: not yet there
    const int32_t paceToPoint = trackDistDiff(p->distance, point);
    const int32_t carToPace = trackDistDiff(q->distance, p->distance);
    if (paceToPoint > 0) return carToPace <= 0 || carToPoint <= 0;
    return carToPoint <= 0 && carToPace >= 0;
}

void pacePitRoadUpdate(CarRecord* p) {
    ps.released = false;
    if (!ps.onTrack) {
        if (!firstQueuedCarNear(p)) {
            carStopMotion(p);
            return;
        }
    }
    ps.onTrack = true;
    p->targetSpeed = paceCautionSpeed(p->distance, kPacePitRoadCap);
    drivePitRoad(p);
}

} // namespace

void paceParkInBox(CarRecord* p) {
    raceParkInPitStall(p);
    const TrackPitArea& area = trackPitArea(p->pitArea);
    raceCarPlace(p, p->distance, area.value[PitAreaValue::kWall]);
}

void paceCallIn() {
    ps.calledIn = true;
    if (CarRecord* p = raceRoots().paceCar) p->pitCountdown = 0;
}

void paceKeepOut() {
    ps.calledIn = false;
    if (CarRecord* p = raceRoots().paceCar) p->pitCountdown = kPitCountdownOut;
}

bool paceReleased() {
    return ps.released;
}

bool paceCalledIn() {
    return ps.calledIn;
}

bool paceOnTrack() {
    return ps.onTrack;
}

bool paceReleaseWindow(int32_t distance, int32_t g, int32_t lap) {
    int64_t end = int64_t{g} + kGreenFlagWindow;
    if (lap > 0) end %= lap;
    return flagInSpan(distance, g, static_cast<int32_t>(end));
}

int32_t paceCautionSpeed(int32_t distance, int32_t cap) {
    return std::min(fxMulShift(kThreeQuarters, lineSpeedAt(kLinePace, distance), 12), cap);
}

void paceLineCrossed(CarRecord* pace) {
    const CarRecord* leader = raceRoots().leader;
    if (!leader || leader == pace || !flagCautionActive()) return;
    if (leader->lapsToGo > session().raceLaps || leader->finished || !flagCautionAllowanceUsed()) return;
    if (leader->lapsToGo <= 2 || ps.released || ps.calledIn) return;
    paceCallIn();
    raceServices().pitBoard->msgLinePost(kMsgOneLapToGreen);
    RaceLink& net = raceLink();
    if (net.netRole() == NetRole::Host) net.mpSendFlagMessage(net.mpPeerCarSlot(), kMsgOneLapToGreen);
}

void paceRegisterHandlers() {
    carSetStateHandlers(kStatePaceCar, kSubGrid, {paceEnterPacing, pacePacingUpdate, nullptr});
    carSetStateHandlers(kStatePaceCar, kSubPitStall, {paceEnterWaiting, paceWaitingUpdate, nullptr});
    carSetStateHandlers(kStatePaceCar, kSubPitRoad, {paceEnterPitRoad, pacePitRoadUpdate, nullptr});
    carSetStateHandlers(kStatePaceCar, kSubCaution, {nullptr, pacePacingUpdate, nullptr});
}

void paceReset() {
    ps = PaceState{};
}
