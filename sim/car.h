// CAR - the 40 car records of a session, their roles, race-control roots and
// the car state machine (see car.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/track.h"

constexpr int kCarSlots = 40;
constexpr int kPaceCarSlot = 0;
constexpr int32_t kNoTime = 0x1000000;
constexpr int32_t kNoCrossing = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kOffTrackLateral = -3000000;
constexpr int32_t kPaceCarBodyHeight = 20500;
constexpr int32_t kCarBodyHeight = 8250;

// Why a car is out; the text of code n is string 1400 + n.
enum ReasonOut : uint32_t {
    kReasonRunning = 0,
    kReasonAccident = 1,
    kReasonEngine = 2,
    kReasonElectrical = 3,
    kReasonGearbox = 4,
    kReasonOilPump = 5,
    kReasonWheelBearing = 6,
    kReasonHeader = 7,
    kReasonFuelPump = 8,
    kReasonSuspension = 9,
    kReasonFire = 10,
    kReasonWaterPump = 11,
    kReasonMechanical = 12,
    kReasonWastegate = 13,
    kReasonHalfshaft = 14,
    kReasonTurbo = 15,
    kReasonDnf = 16,
    kReasonDq = 17,
    kReasonDns = 18,
    kReasonCount
};

enum CarRole : int32_t { kRoleComputer = 0, kRolePeer = 1, kRolePlayer = 2, kRolePaceCar = 3 };

enum CarStateId : int {
    kStateIdle,
    kStatePlayer,
    kStateComputer,
    kStatePaceCar,
    kStatePeer,
    kStateSpare,
    kStateCount
};
enum CarSubStateId : int {
    kSubParked,
    kSubGrid,
    kSubPitBound,
    kSubPitStall,
    kSubPitRoad,
    kSubCaution,
    kSubGreen,
    kSubWrecked,
    kSubRetired,
    kSubStateCount
};

// driverFlags bits that race control reads or writes.
enum : uint32_t {
    kFlagPacePlaced = 1u << 16,
    kFlagPacePitRunDone = 1u << 18,
    kFlagPaceToBox = 1u << 19,
    kFlagGridColumnShift = 20, // bits 20-21: grid column 0-2
    kFlagGreenFollowSet = 1u << 22,
    kFlagOnPaceLine = 1u << 23,
    kFlagCautionPitDecided = 1u << 29,
};

struct CarRecord;
using CarHandler = void (*)(CarRecord* car);

// One car of the session. Links point into the one car array; `model` and
// `body` are handles (the car-set object and collision body of the slot, -1
// for none). The working words of the computer driver carry the names their
// users give them. carRecordEncode writes the 532-byte stored form.
struct CarRecord {
    CarRecord* roadBehind;
    CarRecord* roadAhead;
    CarRecord* raceNext;
    CarRecord* racePrev;
    CarRecord* timeNext;
    CarRecord* timePrev;
    CarRecord* activeAhead;
    CarRecord* activeBehind;
    CarRecord* wreckNext;
    int32_t distStep;
    int32_t lateral;
    int32_t lateralStep;
    int32_t lateralAccel;
    int32_t bodyHeight;
    int32_t heading;
    int32_t yawStep;
    uint32_t wheelAngle;
    int32_t wheelRate;
    int32_t steerAngle;
    CarHandler update;
    int32_t model;
    int32_t lineTime;
    int32_t prevLineTime;
    int32_t lapsBehindLeader;
    int32_t timeBehindLeader;
    int32_t body;
    int32_t index;
    uint8_t armed;
    uint8_t outOfRace;
    uint8_t physFlags;
    // The saved-game block runs from `finished` through `pitInterval`.
    uint8_t finished;
    int32_t distance;
    int32_t lapsToGo;
    int32_t bestLap;
    int32_t sessionTime;
    int32_t pitCountdown;
    int32_t lapsLed;
    uint32_t reasonOut;
    int32_t cautionLap;
    CarRecord* queueAhead;
    int32_t followGap[4];
    int32_t driverParam[5];
    uint32_t damage;
    int32_t pitInterval;
    int32_t lineMode;
    int32_t skillBias;
    int32_t stateWord;
    int32_t draftGap;
    int32_t speed;
    int32_t speedStep;
    int32_t lineError;
    // Computer-driver working words.
    int32_t traction, accelLimit, brakeLimit, arcScale, arcInverse, arcCentripetal;
    int32_t curveSign, curveRadius, effectiveRadius, lineSpeedRef, speedRatio, dragTerm;
    uint32_t driverFlags;
    int32_t draftDrag, draftDragFactor, draftPush, draftPushFactor;
    int32_t mistakeCheck, mistakeCountdown, laneSpeedCap;
    int32_t accidentCountdown; // checks left before a pending accident spins the car
    int32_t driveLateralAccel;
    int32_t driveSpeedAccel;
    int32_t windTerm;
    int32_t grip;
    int32_t groundSpeed;
    int32_t lineOffset;
    int32_t laneList; // lane set in use, -1 none
    int32_t laneIndex, laneOffset;
    int32_t lineChange[5]; // rate, progress, target line, target offset, start offset
    int32_t lineChangeTicks;
    int32_t targetSpeed;
    int32_t speedFactor[2];
    int32_t stopTicks;
    int32_t speedTrim;
    int32_t queueState;
    CarRecord* queueBehind;
    int32_t pitStart;
    int32_t pitCentre;
    int32_t pitEnd;
    int32_t pitArea;
    int32_t strength;
    int32_t stoppedTicks;
    int32_t pendingReason;
    WorldPose pose;
    int32_t sectionHint;
    int32_t prevSpeed;
    int32_t prevLateralStep;
    int32_t prevYawStep;
    // Set by the pit-open announcement at each session start (a joiner's own car
    // by the host's notice); kept in saved games, read by nothing else.
    int32_t pitOpenMark;
};

constexpr size_t kCarRecordBytes = 532;
constexpr size_t kCarSavedBlockBytes = 81;

// The stored forms. Links and handles are slot numbers (-1 for none) and the
// update handler follows from stateWord. Decoding refuses links outside the
// car array, states outside the table and an unknown ReasonOut, leaving the
// record untouched.
void carRecordEncode(const CarRecord& car, uint8_t out[kCarRecordBytes]);
bool carRecordDecode(const uint8_t in[kCarRecordBytes], CarRecord* car);
// The saved-game block of one car (`finished` through `pitInterval`). Decoding
// refuses a caution-queue link outside 0 .. carCount - 1 (or -1) and an
// unknown ReasonOut.
void carSavedBlockEncode(const CarRecord& car, uint8_t out[kCarSavedBlockBytes]);
bool carSavedBlockDecode(const uint8_t in[kCarSavedBlockBytes], int carCount, CarRecord* car);

// State table.
struct CarStateHandlers {
    CarHandler enter;
    CarHandler update;
    CarHandler exit;
};
// Installs the handlers of one (state, sub-state) pair; the other modules'
// controllers register here. carResetStateTable restores the built-in table.
void carSetStateHandlers(int state, int subState, CarStateHandlers handlers);
const CarStateHandlers& carStateHandlers(int state, int subState);
void carResetStateTable();

void setCarState(CarRecord* car, int state, int subState);
int carInState(const CarRecord* car, int state);
int carInSubState(const CarRecord* car, int subState);
int carState(const CarRecord* car);
int carSubState(const CarRecord* car);

void carStopMotion(CarRecord* car);
void carIdleUpdate(CarRecord* car);
void carParkUpdate(CarRecord* car);

// What raceInitCars needs to know about the session. The session starters
// fill it; the roster gives the four ability ranges of each slot. The network
// role and the peer's car slot are the installed link's (raceLink).

// A slot the roster has not filled keeps the neutral range.
struct CarAbilityRange {
    int32_t lo = 499;
    int32_t hi = 500;
};

inline constexpr int kSessionRace = 5;

struct CarSessionSetup {
    int carCount = 1;
    int playerSlot = 1;
    int sessionType = 0; // 2, 3 and 4 are qualifying sessions, kSessionRace the race
    int qualifyingBegun = 0;
    int opponentStrength = 100;
    CarAbilityRange ability[kCarSlots][4] = {};
};

// Race-control roots: pointers into the car array.
struct RaceRoots {
    CarRecord* player = nullptr;
    CarRecord* paceCar = nullptr;
    CarRecord* leader = nullptr;
    CarRecord* timingHead = nullptr;
    CarRecord* roadHead = nullptr;
    CarRecord* activeAnchor = nullptr;
    CarRecord* cautionQueueHead = nullptr;
    int wreckCount = 0;
    int carsPlaced = 0;
    int32_t fastestLap = kNoTime;
    CarRecord* fastestLapHolder = nullptr;
    int32_t poleTime = kNoTime;
    CarRecord* poleHolder = nullptr;
};

// What the car set-up calls of the modules around the car records: race
// control, pit stops, the computer drivers, damage, car models
// and the player's physics. The owners install their implementation with
// carSetParts; the defaults do nothing (trouble level 0, model -1). Called by
// the session starters and the physics task.
class CarParts {
public:
    virtual ~CarParts() = default;
    // The caution countdown, the penalties and the session-over flag cleared.
    virtual void clearRaceControl() {}
    virtual void putCautionInForce() {}
    virtual void clearPitRequest(int slot) { (void)slot; }
    // The pit box, the stop plan and the driver's set-up of a computer car.
    virtual void setupComputerCar(CarRecord* car) { (void)car; }
    virtual int32_t modelForSlot(int slot) { (void)slot; return -1; }
    virtual void selectModelVariant(int trackType) { (void)trackType; }
    virtual void resetPlayerPhysics() {}
    virtual int troubleLevel(const CarRecord* car) { (void)car; return 0; }
};
// nullptr puts the defaults back.
void carSetParts(CarParts* parts);

// Module state: the car array, roles, roots and session set-up.
CarRecord* raceCar(int slot);
int raceCarIndex(const CarRecord* car); // -1 for null
int32_t raceRole(int slot);
RaceRoots& raceRoots();
CarSessionSetup& carSessionSetup();
// The session's car count brought into 0 .. kCarSlots, and whether it is the race.
int raceCarCount();
bool raceIsRaceSession();
// Clears every record, role, root, the set-up and the state table, and puts
// the default parts back.
void carResetModule();

void raceAssignRoles();
int raceLocalPlayerSlot(const CarRecord* car, int16_t* slot);
void raceInitCars();
void raceResetAllCars();
int32_t raceDrawStrength(int slot);
int32_t racePredictQualTime(const CarRecord* car);
void raceRemoveCar(int slot);
void carMarkOut(CarRecord* car);
void raceRetirePlayer();
int carHasTrouble(const CarRecord* car);
