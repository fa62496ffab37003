// FLAGS - race control: the flag shown to the player, full-course cautions
// (declaring, the yellow flag, the caution-lap allowance, the green flag),
// the pit-lane zones, the car trouble level that starts a caution, and the
// penalties of the player's car through to disqualification (see flags.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/car.h"

// Penalty bits, one word per slot.
enum PenaltyBit : uint32_t {
    kPenaltyPitSpeed = 1,
    kPenaltyPassPacePending = 4,
    kPenaltyPassCarPending = 8,
    kPenaltyPassPace = 16,
    kPenaltyPassCar = 32,
};
constexpr uint32_t kPenaltyAllBits =
    kPenaltyPitSpeed | kPenaltyPassPacePending | kPenaltyPassCarPending | kPenaltyPassPace | kPenaltyPassCar;
// The stay-behind notice of a car passing under caution, as the joiner's
// car is told it: behind the pace car, withdrawn, else the passed car's slot.
constexpr int32_t kNoticeBehindPaceCar = 0;
constexpr int32_t kNoticeWithdrawn = -1;

// The passing penalties a drive-through clears.
constexpr uint32_t kPenaltyPasses = kPenaltyPassPace | kPenaltyPassCar;

// Above this speed in the pit speed zone a car is speeding (82 mph).
constexpr int32_t kPitSpeedLimit = 48052;
// The crossing with penalty bits at which the car is disqualified.
constexpr int32_t kPenaltyDisqualifyCrossing = 6;

// Flags.
void flagGoGreen();
// The leader has taken the flag: a caution in force ends without the green
// flag (the rest of the field runs to the flag) and the pace car comes in.
void flagLeaderFinished();
void flagShowYellow();
bool flagCautionActive();
void flagCautionOn();
void flagCautionOff();
// Declares a caution (a race with the Yellow Flags option on): the yellow
// flag follows after a fifth of the reference lap; every wreck on the list
// adds to the caution-lap allowance.
void flagThrowCaution();
bool flagCautionAllowanceUsed();
// The allowance a caution starts with on a track type (types outside 0-5
// are brought into that range).
int32_t flagAllowanceForTrackType(int32_t trackType);
// What a caution adds to the allowance with `wrecks` cars on the wreck list:
// a, and half of the previous addition for every wreck beyond the first
// (a + a/2 + a/4 for three).
int32_t flagAllowanceFor(int32_t trackType, int wrecks);
// The ticks from declaring a caution to the yellow flag: a fifth of the
// reference lap, at least 1.
int32_t flagCautionCountdownFor(int32_t referenceLapMs);

// The caution countdown and the caution-lap allowance, in world ticks.
int32_t flagCautionCountdown();
void flagSetCautionCountdown(int32_t ticks);
int32_t flagCautionLapAllowance();
void flagSetCautionLapAllowance(int32_t ticks);
// The race's laps run by the leader under caution.
int32_t flagLapsUnderCaution();
void flagNoteLeaderLap();

// A car joins the caution when the yellow flag is shown to it.
void flagCautionJoin(CarRecord* car);

// Pit-lane zones of the car's pit areas: the pit lane, the boxes' speed
// zone and the 300 ft before the pit road's entry, each beyond the pit wall.
bool pitInPitLane(const CarRecord* car);
bool pitInSpeedZone(const CarRecord* car);
bool pitInEntryZone(const CarRecord* car);
// The pit lane opens, at every driving session's start: every car on the
// track is marked (a computer car leaves the pace line), on the host the
// joiner is told for its car, and "Pit Open" is posted for the viewer.
void pitAnnounceOpen();

// Every computer car on the track that is not already bound for its box
// decides whether to come in (raceShouldPit), and those that do head for it.
void raceAiPitDecisions();
// d lies in the span from a to b, across the line when b < a.
bool flagInSpan(int32_t d, int32_t a, int32_t b);

// 0-5: how badly the car is in trouble (0 in a pit lane).
int dmgTroubleLevel(const CarRecord* car);

// Penalties.
uint32_t flagPenaltyBits(const CarRecord* car);
bool flagHasPenalty(const CarRecord* car, uint32_t bits);
void flagAddPenalty(const CarRecord* car, uint32_t bits);
// Clears the bits and the car's penalty counter.
void flagClearPenalty(const CarRecord* car, uint32_t bits);
int32_t flagPenaltyCount(const CarRecord* car);
// Per tick for the player's car in a race: pit speeding and passing under
// caution.
void flagCheckPenalties(CarRecord* car);
// At each counted line crossing of the player's car: the black flag, its
// messages and, at the sixth such crossing, disqualification.
void flagEnforcePenalties(CarRecord* car);
void flagDisqualify(CarRecord* car);
// Under caution, for a car in the queue: its pending pass penalties are
// confirmed (the pending bits stay).
void flagConfirmPassPenalties(const CarRecord* car);

// The player's car, each world step after its physics has moved its record:
// the penalty checks; under green its trouble throws a caution; under
// caution it leaves the queue in a pit lane and takes its place again after
// it, and drops out of it after dawdling more than 75 steps behind a moving
// car; with the flag light idle under caution it shows the steady yellow.
// flagPlayerPlaced notes where a car just placed stands.
void flagPlayerUpdate(CarRecord* car);
// Whether the flag light is animating (the steady loops count), told by the
// frame in its held section; with no animation the player's caution shows
// the steady yellow.
void flagNoteLightAnimating(bool animating);
void flagPlayerPlaced(const CarRecord* car);

// Saved-game module 12: the 40 penalty words, version kSaveVersion (another
// version is neither written nor read). Restoring refuses words with bits
// that are no penalty, leaving the penalties as they were. Returns errFlag.
constexpr size_t kFlagBytes = 4 * kCarSlots;
int32_t flagSaveState(int mode, int32_t version, uint8_t bytes[kFlagBytes]);

// No caution, no countdown, no penalties: the start of a session, and the
// start-up state.
void flagsReset();
