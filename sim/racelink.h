// RACELINK - what the race asks of a two-player connection: the role of this
// side (the one record of it), the message service, the start and tick-phase
// agreement, the joiner's pit penalties and the position synchronisation
// (see racelink.cpp).
//
// Multiplayer installs its RaceLink when a connection begins and removes it
// when it ends. The base class is single play: the session never has to end,
// both sides are always ready, no start is held and nothing is sent. Every
// value a peer supplies reaches the callers checked (slot numbers pass
// netSlotValid). Called from the main thread and the physics task.
#pragma once

#include <cstdint>

enum class NetRole : int32_t { Single = 0, Host = 1, Joiner = 2 };

// Modes of the message service: on the physics task between races, and
// from the race keys during a race.
inline constexpr int32_t kPollBetweenRaces = 3;
inline constexpr int32_t kPollInRace = 6;

class RaceLink {
public:
    virtual ~RaceLink() = default;

    virtual NetRole netRole() { return NetRole::Single; }
    // Runs the message service in a mode (kPoll*); 0 when the session must
    // end, else nonzero.
    virtual int mpPollMessages(int32_t mode) { (void)mode; return 1; }
    // The tick phase agreed at the session's set-up.
    virtual int32_t mpTickByte() { return 0; }
    // Marks a side ready (0 only asks, 1 host, 2 joiner); nonzero when both are.
    virtual int mpSetReady(int32_t who) { (void)who; return 1; }
    // Nonzero while the host holds the start (no green flag yet).
    virtual int32_t mpStartHold() { return 0; }

    // The peer's car and its pit penalties, as the host sees them.
    virtual int32_t mpPeerCarSlot() { return 0; }
    virtual bool mpSessionOver() { return false; }
    virtual int32_t mpCarPitFlag(int32_t slot) { (void)slot; return 0; }
    virtual void mpSendPenaltiesCleared(int32_t slot) { (void)slot; }
    // The black flag and a penalty message (a pit-board message id) shown
    // to the peer's car, for the peer to show its player.
    virtual void mpSendPenaltyMessage(int32_t slot, int32_t id) { (void)slot; (void)id; }
    // The race's end for the peer's car, for the peer to show its player:
    // the white or chequered flag (kFlagWhite, kFlagChequered), then its
    // finishing place (1 the winner).
    virtual void mpSendFlag(int32_t slot, int32_t flag) { (void)slot; (void)flag; }
    virtual void mpSendFinished(int32_t slot, int32_t place) { (void)slot; (void)place; }
    // A race message (a message line id) race control shows every car, for
    // the peer's message line.
    virtual void mpSendFlagMessage(int32_t slot, int32_t id) { (void)slot; (void)id; }
    // The peer's car's stay-behind notice while it runs under caution (0
    // behind the pace car, another car's slot, -1 withdrawn), sent when it
    // changes.
    virtual void mpSendPenaltyState(int32_t slot, int32_t value) { (void)slot; (void)value; }
    // The pit lane open (1) or closed (0) to the peer's car.
    virtual void mpSendPitOpen(int32_t slot, int32_t value) { (void)slot; (void)value; }

    // Position synchronisation: per world step, and each car whose place on
    // the road changed.
    virtual void netSyncTick() {}
    virtual void netSyncSendPosition() {}
    virtual void netSyncQueueCar(int32_t slot) { (void)slot; }

    // Appends one line to the chat transcript.
    virtual void chatLogLine(const char* text) { (void)text; }
};

// The installed link; single play when none is installed.
RaceLink& raceLink();
// nullptr puts single play back.
void raceSetLink(RaceLink* link);

inline bool raceTwoPlayer() { return raceLink().netRole() != NetRole::Single; }
