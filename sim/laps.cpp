// LAPS - line crossing and lap accounting.
//
// A car placed somewhere is armed or not: the first forward crossing of an
// unarmed car only arms it, and a backward crossing disarms it, so a car that
// goes back and forth over the line gains and loses nothing. An armed car's
// crossing counts a lap under the session's rules: practice ranks best laps
// in the timing order; timed qualifying runs until the time is up and the
// player's car crosses; qualifying by average times a run of counted laps
// after the warm-up laps; the race counts down `lapsToGo` (laps above the race
// laps are pace laps, not timed), counts laps led and lead changes, and
// finishes every car at its first crossing after the leader's last.
//
// Flags are noted in the session's shown flag for the local viewer; the flag
// and message modules read it when they exist. What goes to the peer of a
// two-player session (flags, chat, the position sync's lap table) comes
// with the link; the joining machine only arms its cars.
#include "sim/laps.h"

#include <algorithm>

#include "sim/drivers.h"
#include "sim/flags.h"
#include "sim/lanes.h"
#include "sim/pacecar.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/session.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

bool isComputer(const CarRecord* car) {
    return raceRole(car->index) == kRoleComputer && car != raceRoots().player && car->index != kPaceCarSlot;
}

// The place of a car taking the flag now: behind every car that already has.
int32_t finishingPlace(const CarRecord* car) {
    int32_t place = 1;
    for (int slot = 1; slot < carSessionSetup().carCount && slot < kCarSlots; ++slot) {
        const CarRecord* other = raceCar(slot);
        place += other != car && other->finished;
    }
    return place;
}

void noteCrossing(CarRecord* car, int32_t time) {
    car->cautionLap = wrapAdd(car->cautionLap, 1);
    car->prevLineTime = car->lineTime;
    car->lineTime = time;
}

void headForPits(CarRecord* car) {
    if (isComputer(car) && (carInSubState(car, kSubGreen) || carInSubState(car, kSubCaution)))
        setCarState(car, kStateComputer, kSubPitBound);
}

void practiceLap(CarRecord* car, int32_t time) {
    noteCrossing(car, time);
    const int phase = weekendState().phase;
    if (phase == kPhaseWarmup || phase == kPhaseWarmupResume) {
        raceNoteBestLap(car);
    } else if (raceNoteQualLap(car)) {
        raceNoteBestLap(car);
        raceBuildQualOrder();
    }
    car->lapsToGo = wrapSub(car->lapsToGo, 1);
    if (--car->pitCountdown == 0) headForPits(car);
}

void timedQualLap(CarRecord* car, int32_t time) {
    SessionState& s = session();
    noteCrossing(car, time);
    car->lapsToGo = wrapSub(car->lapsToGo, 1);
    if (!raceQualComplete() && raceNoteQualLap(car)) {
        raceNoteBestLap(car);
        raceBuildQualOrder();
    }
    if (car == raceRoots().player && raceQualTimeLeft() < 1) {
        if (!raceQualComplete()) s.shownFlag = kFlagChequered;
        s.qualState = kQualComplete;
    }
    if (--car->pitCountdown == 0 || raceQualComplete()) headForPits(car);
}

void averageQualLap(CarRecord* car, int32_t time) {
    SessionState& s = session();
    noteCrossing(car, time);
    if (raceQualComplete()) return;
    const int32_t q = s.qualLaps;
    const int32_t lap = wrapSub(car->lineTime, car->prevLineTime);
    raceNoteBestLap(car);
    car->lapsToGo = wrapSub(car->lapsToGo, 1);
    const int32_t left = car->lapsToGo;
    if (left > q) s.qualState = kQualNotRunning;
    if (left > 1 && left <= q) {
        if (s.qualState == kQualNotRunning) s.shownFlag = kFlagGreen;
        s.qualState = kQualRunning;
    }
    if (left == 1) {
        s.shownFlag = kFlagWhite;
        s.qualState = kQualLastLap;
    }
    if (left == q - 1) {
        s.qualLapTotal = lap;
        car->sessionTime = lap;
    }
    if (left >= 0 && left < q - 1) {
        s.qualLapTotal = wrapAdd(s.qualLapTotal, lap);
        car->sessionTime = s.qualLapTotal / (q - left);
        RaceRoots& roots = raceRoots();
        if (car->sessionTime < roots.poleTime) {
            roots.poleTime = car->sessionTime;
            roots.poleHolder = car;
        }
    }
    if (left < 1) {
        s.shownFlag = kFlagChequered;
        s.qualState = kQualComplete;
        raceBuildQualOrder();
    }
}

// Network qualifying: each car runs its own warm-up, timed and last laps.
void networkQualLap(CarRecord* car, int32_t time) {
    SessionState& s = session();
    int32_t& state = s.carQualState[static_cast<size_t>(car->index)];
    noteCrossing(car, time);
    if (state == kQualComplete) return;
    raceNoteBestLap(car);
    car->lapsToGo = wrapSub(car->lapsToGo, 1);
    const int32_t q = s.qualLaps;
    const int32_t left = car->lapsToGo;
    const bool own = car == raceRoots().player;
    if (left > q) state = kQualNotRunning;
    if (left > 1 && left <= q) {
        if (state == kQualNotRunning && own) s.shownFlag = kFlagGreen;
        state = kQualRunning;
    }
    if (left == 1) {
        if (own) s.shownFlag = q == 1 ? kFlagGreen : kFlagWhite;
        state = kQualLastLap;
    }
    if (left >= 0 && left < q && raceNoteQualLap(car)) raceBuildQualOrder();
    if (left < 1) {
        if (own) s.shownFlag = kFlagChequered;
        state = kQualComplete;
        raceBuildQualOrder();
    }
    if (s.carQualState[1] == kQualComplete && s.carQualState[2] == kQualComplete) s.qualState = kQualComplete;
}

void raceLap(CarRecord* car, int32_t time) {
    SessionState& s = session();
    RaceRoots& roots = raceRoots();
    CarRecord* leader = roots.leader ? roots.leader : car;
    if (car->cautionLap >= 0) car->cautionLap = wrapAdd(car->cautionLap, 1);
    if (car->index == kPaceCarSlot) {
        paceLineCrossed(car);
        return;
    }
    if (!car->finished) car->lapsToGo = wrapSub(car->lapsToGo, 1);
    // A penalty not served by the finish disqualifies the car, which goes to
    // the back of the race order (and leads no more).
    if ((car->lapsToGo < 1 || leader->finished) && flagPenaltyBits(car) != 0 && car->reasonOut != kReasonDq) {
        flagDisqualify(car);
        if (car == leader && roots.leader) leader = roots.leader;
    }
    if (car == leader) {
        if (car->lapsToGo >= s.raceLaps) {
            s.leadChanges = s.cautionCount = s.paceHalfLaps = 0;
            s.leadMemory = car;
            raceSetClock(0);
            time = 0;
        } else if (!car->finished) {
            flagNoteLeaderLap();
            car->lapsLed = wrapAdd(car->lapsLed, 1);
            if (s.leadMemory != car) {
                s.leadChanges = wrapAdd(s.leadChanges, 1);
                s.leadMemory = car;
            }
        }
    }
    if (!car->finished && leader->lapsToGo <= s.raceLaps) {
        car->prevLineTime = car->lineTime;
        car->lineTime = time;
        raceNoteBestLap(car);
        car->timeBehindLeader = wrapSub(car->lineTime, leader->lineTime);
        car->lapsBehindLeader = wrapSub(car->lapsToGo, leader->lapsToGo);
        if (car == roots.player) {
            if (car->lapsToGo == 1 || leader->lapsToGo == 1) {
                s.shownFlag = kFlagWhite;
                s.raceEndStage = kRaceEndWhite;
            }
            if (car->lapsToGo < 1 || leader->finished) {
                s.shownFlag = kFlagChequered;
                if (car == leader) raceServices().pitBoard->msgLinePost(kMsgYouWon);
                else raceServices().pitBoard->msgLineFinished(finishingPlace(car));
                s.raceEndStage = kRaceEndChequered;
            }
            // After the flags of the race's end: a disqualified car sees the
            // black flag, not the chequered one.
            flagEnforcePenalties(car);
        } else if (raceLink().netRole() == NetRole::Host && car->index == raceLink().mpPeerCarSlot()) {
            // The joiner's car is the joiner's player's: its flags of the
            // race's end, its place and its penalties go to the joiner (the
            // penalties last, as for the player's car).
            RaceLink& net = raceLink();
            if (car->lapsToGo == 1 || leader->lapsToGo == 1) net.mpSendFlag(car->index, kFlagWhite);
            if (car->lapsToGo < 1 || leader->finished) {
                net.mpSendFlag(car->index, kFlagChequered);
                net.mpSendFinished(car->index, finishingPlace(car));
            }
            flagEnforcePenalties(car);
        }
    }
    if (car->lapsToGo == 0 || leader->finished) {
        if (!car->finished) car->driverParam[1] /= 4;
        car->finished = 1;
        if (car == leader) flagLeaderFinished();
    }
    // Under caution the countdown runs at half rate.
    if (car->pitCountdown > 0 && (!raceControl().cautionInForce() || (car->cautionLap & 1))) --car->pitCountdown;
    if (isComputer(car) && carInState(car, kStateComputer) && raceShouldPit(car)) {
        car->pitCountdown = 0;
        setCarState(car, kStateComputer, kSubPitBound);
    }
}

} // namespace

int32_t raceCrossingTime(int32_t clock, int32_t tickMs, int32_t distStep, int32_t overshoot) {
    if (distStep <= 0) return clock;
    return wrapAdd(clock, fxMulDiv(tickMs, wrapSub(distStep, overshoot), distStep));
}

void raceLineCrossing(CarRecord* car, int32_t time) {
    if (!car->armed) {
        car->armed = 1;
        return;
    }
    switch (sessionType()) {
    case kSessionTesting:
    case kSessionPractice:
        practiceLap(car, time);
        break;
    case kSessionTimedQual:
        timedQualLap(car, time);
        break;
    case kSessionNetQual:
        networkQualLap(car, time);
        break;
    case kSessionAverageQual:
        averageQualLap(car, time);
        break;
    case kSessionRace:
        raceLap(car, time);
        break;
    default:
        break;
    }
    if (isComputer(car)) driverLineCrossed(car);
}

void raceLineCrossingFollower(CarRecord* car) {
    car->armed = 1;
}

void raceLineBackward(CarRecord* car) {
    const SessionState& s = session();
    const int type = sessionType();
    if (type == kSessionAverageQual || type == kSessionNetQual) {
        car->lapsToGo = std::min(car->lapsToGo, wrapAdd(s.qualLaps, 2));
    } else if (type == kSessionRace) {
        car->lapsToGo = std::min(car->lapsToGo, wrapAdd(s.raceLaps, 2));
    }
    car->armed = 0;
}
