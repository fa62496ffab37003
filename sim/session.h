// SESSION - the session starters and the grid, the timing order, the
// best-lap bookkeeping and the computer drivers' decision to pit (see
// session.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "sim/car.h"
#include "sim/world.h"

// The session types (kSessionRace, 5, is in car.h).
enum SessionType : int {
    kSessionTesting = 0,
    kSessionPractice = 1, // also the warm-up
    kSessionTimedQual = 2,
    kSessionAverageQual = 3,
    kSessionNetQual = 4,
};

// Qualifying states, of the session and of each car in network qualifying.
enum QualState : int32_t { kQualNotRunning = 0, kQualRunning = 1, kQualLastLap = 2, kQualComplete = 3 };
// The circuit's qualifying kinds.
enum QualKind : int32_t { kQualKindTimed = 0, kQualKindAverage = 1, kQualKindNetwork = 2 };

// The flag shown to the local viewer (the lap accounting and race control).
enum ShownFlag : int32_t {
    kFlagNone = 0,
    kFlagGreen = 1,
    kFlagYellow = 2,
    kFlagWhite = 3,
    kFlagBlack = 4,
    kFlagBlackSteady = 5,
    kFlagChequered = 6,
    kFlagYellowSteady = 7,
};

// The race-end stage of the player: white flag seen, chequered flag seen.
enum RaceEndStage : int32_t { kRaceEndRunning = 0, kRaceEndWhite = 2, kRaceEndChequered = 3 };

// The session counters kept by race control. The session type is
// carSessionSetup().sessionType; the fastest lap and the pole are roots.
struct SessionState {
    int32_t raceLaps = 0;
    int32_t qualLaps = 0;
    int32_t qualState = kQualNotRunning;
    int32_t qualTimeLimit = 0;
    int32_t qualLapTotal = 0;
    std::array<int32_t, kCarSlots> carQualState{};
    int32_t qualKind = kQualKindTimed;
    int32_t qualCount = 10;
    int32_t carsOnTrack = 1;
    int32_t standingStart = 0;
    int32_t leadChanges = 0;
    int32_t cautionCount = 0;
    int32_t paceHalfLaps = 0;
    CarRecord* leadMemory = nullptr;
    int32_t raceEndStage = kRaceEndRunning;
    int32_t shownFlag = kFlagNone;
    int32_t paceLap = 0; // the Pace Lap option at the race start
};
SessionState& session();
int sessionType();

// The starters. The circuit, its lines and its information file are loaded
// and carSessionSetup() names the field; each starter initialises the cars.
void raceStartTesting();
void raceStartPractice();
void raceStartQualifying(int32_t kind, int32_t count);
void raceStartRace();
// After a saved race is restored: the field in single file on the grid in
// its running order, keeping its laps, times and places; the cars out leave
// the track.
void raceReformField();
// The distance of the grid's front row (PACEA), on the lap.
int32_t raceGridFront();
// Puts the car at rest in its pit stall.
void raceParkInPitStall(CarRecord* car);
// Puts the player's car back in its pit stall, keeping its laps to go, and
// clears the pit re-arm flag. Full: the physics is initialised again from
// the setup and the damage repaired; else the physics is only re-placed.
void raceResetPlayerCar(bool full);

// The timing order, by session time.
void raceInsertByTime(CarRecord* car);
void raceBuildQualOrder();

// Best laps: 1 when the lap just run is a new best of the car.
int raceNoteBestLap(CarRecord* car);
int raceNoteQualLap(CarRecord* car);

int raceShouldPit(CarRecord* car);

void raceQualTimeLimitSet(int32_t ms);
int32_t raceQualTimeLeft();
int raceQualComplete();
int raceQualBegun();
// The leader has run fewer than 3 of the race's laps.
int raceInFirstLaps();

// The field of a weekend: the drivers' modules reset and seeded, the
// circuit's values loaded, the car count and each slot's ability ranges set
// (the roster's names and ranges come later), the computer cars' pit boxes
// and the drivers' handlers installed. `playerSlot` 0 keeps the player's car
// record in slot 0, off the track, with every car of the field driven by
// the program.
struct SessionField {
    int cars = 20; // slots 1..cars
    uint32_t seed = 1;
    CarAbilityRange ability{350, 650};
    int playerSlot = 0;
};
void sessionPrepareField(const SessionField& field);

// The world tick's parts of the field: the drivers' dynamics and distance
// steps, the lap accounting, and race control (the standing start's green
// flag, cautions, the pace car).
class SessionParts : public WorldParts {
  public:
    void computerDynamics() override;
    int32_t distanceStepAt(const CarRecord& car, int32_t speed) override;
    bool carStillWrecked(const CarRecord& car) override;
    // Sparks, smoke or dust from a point of a sliding wreck's body.
    void throwDebris(const CarRecord& car, int point, WreckDebris kind) override;
    bool carNeedsRepairs(const CarRecord& car) override;
    void lineCrossedForward(CarRecord& car, int32_t time) override;
    void lineCrossedBackward(CarRecord& car) override;
    void lineCrossedFollower(CarRecord& car) override;
    void rebuildTimingOrder() override;
    void reformField() override;
    int32_t standingStartCountdown() override;
    void clearStandingStart() override;
    void showGreenFlag() override;
    // Race control: flags, caution and the pace car.
    bool cautionInForce() override;
    int32_t cautionLapAllowance() override;
    void setCautionLapAllowance(int32_t value) override;
    bool paceCarLeadsField() override;
    void keepPaceCarOut() override;
    int32_t cautionCountdown() override;
    void setCautionCountdown(int32_t value) override;
    void showYellowFlag() override;
    void throwCaution() override;
    bool carDisabled(const CarRecord& car) override;
    bool carInPitLane(const CarRecord& car) override;
    void joinCautionQueue(CarRecord& car) override;
    void leaveCautionQueue(CarRecord& car) override;
};

// The field of a session whose player's car its physics drives: the car's
// distance comes from the physics (its record follows through
// playerCarUpdate).
class PlayerDrivenParts : public SessionParts {
  public:
    int32_t playerTrackDistance(const CarRecord& car) override;
};

// The driven player's car each world tick: its record follows its physics,
// and race control checks it - its penalties, and its trouble brings out the
// yellow flag.
void playerCarUpdate(CarRecord* car);

// Back to the start-up state (tests).
void sessionReset();
