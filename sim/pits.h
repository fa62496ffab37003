// PITS - pit boxes, the computer cars' stops in their stalls, the player's
// stop (its plan and the crew's steps), the pit-stop timer, the pit crew's
// place and the pit instructions of saved-game module 10 (see pits.cpp).
// Physics task, except the timer's text and colour, which the frame reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/car.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"

// A car's pit box: its centre along the lap, the pit-lane lateral and half
// width beside it, the box's length along the lap and the pit area (0, 1).
struct PitBox {
    int32_t centre;
    int32_t lateral;
    int32_t width;
    int32_t halfLateral;
    int32_t area;
};

// The box of `slot` in a field of carCount records (the pace car's slot 0
// included), from the circuit's pit areas (the second one only when
// secondArea). Slot 0 stands past the last box. The field shares the boxes
// between the first and last box of an area; an area with fewer boxes than
// the field gives half the field to the second area when there is one; at
// least eight shares are made, so a small field keeps its boxes apart. A
// lone car in an area takes the area's first box.
PitBox pitBoxPlace(int slot, int carCount, const TrackPitArea areas[2], bool secondArea, int32_t lapLength);
// The same on the loaded circuit and session.
PitBox PitBoxWindow(int slot);
// pitStart, pitCentre, pitEnd and pitArea of the car from its box.
void pitBoxAssign(CarRecord* car);
// The car's next stint in laps (pitCountdown, pitInterval), drawn from the
// circuit's stint limits and cut to the race's end.
void pitIntervalDraw(CarRecord* car);
// The computer car's part of the car set-up: pending failure cleared, box,
// stint and the driver.
void computerCarSetup(CarRecord* car);

// The computer car's stop (state 2, sub-state 3); pitStallHold moves it to
// its box and holds it there.
void pitStallEnter(CarRecord* car);
void pitStallHold(CarRecord* car);
void pitStallUpdate(CarRecord* car);
void pitRenewCondition(CarRecord* car);

// Pit request flags per slot: 0 no stop, 1 stop requested, else the crew
// step code of the running stop.
int32_t pitRequested(int slot);
void pitSetRequest(int slot, int32_t value);
// The stops a car began in its box this session.
int32_t pitStopCount(int slot);
// The request and the count of a slot cleared (car initialisation).
void pitClearSlot(int slot);

// The pit instructions the pit board sets (module 10), and beside them the
// no-repair flag (not saved).
struct PitInstructions {
    int32_t fuel;
    uint8_t pressure[4];
    uint8_t compound[4];
    uint8_t change[4];
    int32_t frontWing;
    int32_t rearWing;
    int32_t stagger;
};
PitInstructions& pitInstructions();
// The most fuel an instruction asks for: a full tank.
constexpr int32_t kPitFullTank = 4000;
int32_t& pitNoRepair();

// The player's box window and stop.
void pitBoxWindowSet(int slot);
bool pitInBoxWindow(int32_t distance, int32_t lateral);
void pitRearmCheck(const CarRecord* player, int32_t& rearmed);

constexpr int kPitPlanSteps = 20;
constexpr int kPitLastStep = 19;
enum class PitStopKind : int32_t { None, Service, PenaltyHold, DriveThrough, Towed };
// Step times in world steps from the start of the stop (steps 0-18, then
// the last one), the tyres changed and whether the wings are worked on.
struct PitStopPlan {
    int32_t step[kPitPlanSteps];
    int32_t tyres;
    int32_t wingWork;
    uint8_t change[4];
    int32_t startFuel;
    int32_t baseHeight;
    PitStopKind kind;
};
void PlanPitStop(CarRecord* player);
const PitStopPlan& pitStopPlan();
void pitStartStop(CarRecord* player);
// One world step of the slot's stop: the request value that follows.
int32_t StepPitStop(CarRecord* player, int slot);
// The crew's height for a step code: the plan's base plus the code's lift;
// codes without one keep the last height.
int32_t pitCrewHeight(int32_t code);
// How far the air jack has lifted the player's car: while its stop runs,
// the crew's height over the plan's base (0 to 2000), else 0. The frame
// reads it in its held section.
int32_t pitJackLift();
constexpr int32_t kPitJackTop = 2000;

// Crew step codes.
enum : int32_t {
    kPitStepStarting = 2,
    kPitStepTyresOn = 11,
    kPitStepRepairs = 15,
    kPitStepReady = 16,
};

// The pit-stop sounds.
enum : int32_t { kSoundPitJack = 8196, kSoundPitGun = 8197, kSoundPitCrew = 8198 };

// The pit-stop timer.
void pitTimerSetOn(bool on);
bool pitTimerShown();
void pitTimerFrame();
void pitTimerAutoOff();
void pitTimerReset();
int32_t pitTimerElapsed();
// The elapsed time as shown: ".5", "9.9", "1:05.2", "1:00:00.0"; empty
// from 95,960,000 ms.
std::string pitTimerText(int32_t ms);
// Colour 62 while the player's stop is requested, else 106.
int32_t pitTimerColour();

// The pit crew at the player's box: the item of its pit side (0 or 1), its
// pose on the pit lane at the box window's start, and the car model it
// serves.
struct PitCrew {
    int32_t item;
    WorldPose pose;
    int32_t state;
    int32_t model;
};
void pitPlacePlayerCrew(const CarRecord* player);
const PitCrew& pitCrew();

// The player's stop as the world step runs it: the timer, the re-arm and
// box-window checks, the brake the physics reads, the request, the crew's
// steps and heights, and the penalties a stop serves. The game's start-up
// installs it (worldStepSetParts).
class PlayerPitStops : public WorldStepParts {
public:
    void pitTimerAutoOff() override;
    void pitTimerReset() override;
    void pitRearmCheck(int32_t& rearmed) override;
    bool pitInBoxWindow(const ViewState& live) override;
    int32_t brakeInput() override;
    int32_t pitRequested() override;
    void pitSetRequest(int32_t value) override;
    int32_t stepPitStop() override;
    int32_t pitCrewHeight() override;
    uint32_t penaltyBits(int32_t slot) override;
    void setPenaltyBits(int32_t slot, uint32_t bits) override;
    bool paceQueueAllPassedBack(int32_t slot) override;
};

// Saved-game module 10, version 100: the pit instructions, 28 bytes.
// Restoring refuses a compound outside 0-3, a pressure outside 23-45 or a
// change flag other than 0 and 1, and then changes nothing; checking refuses
// the same and never changes anything. Returns errFlag.
constexpr size_t kPitStopBytes = 28;
int32_t pitSaveState(int mode, int32_t version, uint8_t bytes[kPitStopBytes]);

// The pit board's page state, saved as module 9: the page its F-keys asked
// for (0 none), the first standings row shown (-1 placed by the board), the
// wheel (0-3) and the wing (0 front, 1 rear) its keys adjust. Written by the
// race keys on the physics task; the frame reads it while the steps are held.
struct PitBoardPages {
    int32_t requested;
    int32_t scroll;
    int32_t wheel;
    int32_t wing;
};
PitBoardPages& pitBoardPages();
// Saved-game module 9, version 100: the four words in that order, 16 bytes.
// Restoring refuses a page outside 0-9, a scroll outside -1..39, a wheel
// outside 0-3 or a wing other than 0 and 1, and then changes nothing.
// Returns errFlag.
constexpr size_t kPitBoardBytes = 16;
int32_t pitBoardSaveState(int mode, int32_t version, uint8_t bytes[kPitBoardBytes]);

// Back to the start-up state (sessions, tests).
void pitReset();
