// WORLDSTEP - one world step, the race clock and the four copies of the
// player's view pose (see worldstep.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// The player's view pose, written by the player's physics at the end of each
// world step.
struct ViewState {
    int32_t x, y, z;
    int32_t heading, pitch, bank;  // binary angles
    int32_t distance;              // 0 <= distance < lap length
    int32_t lateral;
    int32_t height;        // above the track
    int32_t trackHeading;  // relative to the track's direction
    int32_t roadHeading, roadPitch, roadBank;
    int32_t steer;  // steering angle x 65536
    int32_t rideStep[2];
    int32_t speedReading;
    int32_t reserved;
};

// The player's pit stops as the world step runs them: the timer, the re-arm
// and box checks, the brake, the request and one step of the stop.
class PitStopParts {
public:
    virtual ~PitStopParts() = default;
    virtual void pitTimerAutoOff() {}
    virtual void pitTimerReset() {}
    // May set the re-arm flag once the car has left the box.
    virtual void pitRearmCheck(int32_t& rearmed) { (void)rearmed; }
    virtual bool pitInBoxWindow(const ViewState& live) { (void)live; return false; }
    virtual int32_t brakeInput() { return 0; }
    virtual int32_t pitRequested() { return 0; }
    virtual void pitSetRequest(int32_t value) { (void)value; }
    // One step of the stop; the request that remains.
    virtual int32_t stepPitStop() { return 0; }
    virtual int32_t pitCrewHeight() { return 0; }
};

// The joiner's penalties, as the host clears them at the joiner's pit stop.
class PeerPenaltyParts {
public:
    virtual ~PeerPenaltyParts() = default;
    virtual uint32_t penaltyBits(int32_t slot) { (void)slot; return 0; }
    virtual void setPenaltyBits(int32_t slot, uint32_t bits) { (void)slot; (void)bits; }
    virtual bool paceQueueAllPassedBack(int32_t slot) { (void)slot; return false; }
};

// What the world step calls of the pit stops and the penalties (the
// player's physics is called directly; the sound, the replay and the
// overlays it resets are race services). The owners install their
// implementation with worldStepSetParts; the defaults do nothing, no stop is
// ever requested and the brake is released. Called on the physics task.
class WorldStepParts : public PitStopParts, public PeerPenaltyParts {};

void worldStepSetParts(WorldStepParts* parts);
WorldStepParts& worldStepParts();

// The four copies.
ViewState& viewLive();
const ViewState& viewPrevious();
const ViewState& viewDrawn();
const ViewState& viewFrame();
// The frame may replace its pose by the chase camera's.
ViewState& viewFrameMutable();

// World steps per second of race clock: steps of 67, 67 and 66 ms, one on
// every second tick of the 30-a-second scheduler.
constexpr int32_t kWorldStepsPerSecond = 15;

// The race clock in ms, the length of the last step (67 or 66) and the
// countdown (3, 2, 1) to the next 66 ms step.
int32_t raceClockMs();
int32_t raceStepLength();
int32_t raceStepCountdown();
void raceSetClock(int32_t ms);
// A session's clock start: 0 ms, the next steps 67, 67, 66.
void raceClockReset();

int32_t raceFrameStep(int ignored);
void raceCopyViewState(int ignored);
void raceHalfwayPose(int ignored);
void raceDrawnPoseUpdate(int ignored);
void raceFrameCopy(int ignored, bool chaseView);
void raceResetCarsForTrack();
// Previous and drawn := live, with the car snapshots of both banks.
void raceResetViewCopies();
void raceSessionReset(int ignored);
void raceSessionInit(int ignored);
void raceSessionResume(int ignored);
// The player's car was put back in its stall: no pit stop until it has left
// the box again.
void racePitRearmClear();
// Halfway between two poses; the track distance takes the short way round
// a lap of lapLength.
ViewState viewHalfway(const ViewState& previous, const ViewState& live, int32_t lapLength);

// Saved-game module 4, version 100: the clock, the step length and the
// countdown. Restoring refuses a countdown outside 1-3 or a step length other
// than 66 or 67 and then changes nothing; checking stops there. Both return
// errFlag.
constexpr size_t kRaceClockBytes = 12;
int32_t saveModuleRaceClock(int mode, int32_t version, uint8_t bytes[kRaceClockBytes]);

// Back to the start-up state (tests).
void worldStepReset();
