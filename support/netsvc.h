// NETSVC - what the lower layers ask of multiplayer: the message service, the
// race events and messages race control sends, the roles and shared words,
// position synchronisation and the chat overlay of the race view.
//
// Multiplayer installs its own NetServices when a two-player connection
// begins (netSetServices) and removes it when the connection ends. The base
// class is single play: every send is dropped, the session never has to end,
// the race is always live and no car is ever stale. The per-tick link services
// are not here but in the tick hook table (support/tickhooks.h).
//
// Everything a peer supplies reaches the callers through this interface, so
// an implementation hands out only checked values: slot numbers within
// 0 .. car count - 1 (netSlotValid), known event kinds and message ids. The
// installed object is swapped only while no timer runs; its methods are called
// from the main thread, the physics thread and the session thread.
#pragma once

#include <cstdint>

// Race messages of the serial link.
enum class LinkMessage : int32_t {
    Tracks = 1002,      // the circuits installed at the sender
    Conditions = 1004,  // the 24-byte weather record
    RaceEvent = 1009,   // 6 bytes: i16 kind, i32 value
    Standings = 1010,   // 89 bytes: the host's final standings
    TrackCheck = 1012,  // 37 bytes: track conditions
    ChatText = 1021,    // a text and its terminating zero
};

// Kinds of race event carried by message 1009.
enum class RaceEventKind : int16_t {
    Green = 1,
    Yellow = 2,
    White = 3,
    Chequered = 6,
    Restart = 7,
    PitFlag = 34,
    PenaltiesCleared = 35,
    PenaltyMessage = 36,
    PenaltyState = 37,
    FlagMessage = 38,
    PitOpen = 39,
};

enum class NetRole : int32_t { Single = 0, Host = 1, Joiner = 2 };

inline constexpr int32_t kNetMaxCars = 40;
inline constexpr int32_t kArqMaxCopied = 256;

// 1 when a slot number (from a peer or a file) names one of carCount cars.
inline bool netSlotValid(int32_t slot, int32_t carCount) {
    return slot >= 0 && slot < carCount && slot < kNetMaxCars;
}

class NetServices {
public:
    virtual ~NetServices() = default;

    // Message service and connection.
    // Runs the message service; 0 when the session must end, else nonzero.
    virtual int mpPollMessages(int32_t mode) { (void)mode; return 1; }
    // Queues a race message; its sequence number, 0 when it was not queued
    // (queue full, a copied message over 256 bytes, or no link at all).
    virtual int32_t arqSendMessage(const void* data, int32_t messageId, int32_t length, int copy) {
        (void)data; (void)messageId; (void)length; (void)copy;
        return 0;
    }
    virtual void mpStatusClose() {}
    // True on the multiplayer session thread (no message pump there; timerYield dispatches only there).
    virtual bool onSessionThread() { return false; }

    // Roles and shared words.
    virtual NetRole netRole() { return NetRole::Single; }
    virtual int32_t mpPeerCarSlot() { return 0; }
    virtual int32_t mpState() { return 0; }
    // Two-player only: whether the replay window may stay open during the race.
    virtual bool mpReplayAllowed() { return false; }
    virtual int32_t mpFieldWaitTicks() { return 0; }
    virtual int32_t mpStartHold() { return 0; }
    virtual int32_t mpTickByte() { return 0; }
    virtual int32_t mpStartWaitCount() { return 0; }
    // Marks a side ready (0 only asks, 1 host, 2 joiner); nonzero when both are.
    virtual int mpSetReady(int32_t who) { (void)who; return 1; }
    virtual int32_t mpRaceClockDisplay() { return 0; }
    virtual bool mpLinkUp() { return false; }
    virtual int32_t mpLinkErrorCount() { return 0; }
    // A joiner's record of an armed car's laps to go + 1 at a forward crossing.
    virtual void mpStorePeerLap(int32_t slot, int16_t laps) { (void)slot; (void)laps; }
    // Session flag 31: in two-player qualifying every car uses slot 1's stall.
    virtual bool mpSharedQualifyingStall() { return false; }
    // The host's standings as received on a joiner.
    virtual int32_t mpLapsBehindLeader(int32_t slot) { (void)slot; return 0; }
    virtual int32_t mpTimeBehindLeader(int32_t slot) { (void)slot; return 0; }
    virtual int32_t mpVictoryMargin() { return 0; }
    virtual bool mpSessionOver() { return false; }

    // Update handlers of the peer's car (car state 4).
    virtual void netPeerGreenUpdate(int32_t slot) { (void)slot; }
    virtual void netPeerCautionUpdate(int32_t slot) { (void)slot; }

    // Race events and messages sent by race control.
    virtual void mpSendRaceEvent(RaceEventKind kind, int32_t value) { (void)kind; (void)value; }
    virtual void mpSendFlagMessage(int32_t slot, int32_t messageId) { (void)slot; (void)messageId; }
    virtual void mpSendPenaltyMessage(int32_t slot, int32_t messageId) { (void)slot; (void)messageId; }
    virtual void mpSendPenaltyState(int32_t slot, int32_t value) { (void)slot; (void)value; }
    virtual void mpSendPitOpen(int32_t slot, int32_t value) { (void)slot; (void)value; }
    virtual void mpSendPitFlag(int32_t value) { (void)value; }
    virtual int32_t mpPlayerPenalties() { return 0; }
    virtual int32_t mpCarPitFlag(int32_t slot) { (void)slot; return 0; }
    virtual void mpSendPenaltiesCleared(int32_t slot) { (void)slot; }
    virtual void mpSendConditions() {}
    virtual void mpSendStandings() {}

    // Position synchronisation.
    virtual void netSyncTick() {}
    virtual void netSyncSendPosition() {}
    virtual int netSyncCarStale(int32_t slot) { (void)slot; return 0; }
    virtual int netSyncCarStaleBack(int32_t slot) { (void)slot; return 0; }
    virtual void netSyncMarkFresh(int32_t slot) { (void)slot; }
    virtual void netSyncQueueCar(int32_t slot) { (void)slot; }
    virtual void netSyncApplyOrder() {}
    virtual void netSyncLinkTrackOrder() {}

    // Chat overlay; each works on the race view's redraw-counter word.
    virtual void chatOverlayTick(int32_t& state) { (void)state; }
    virtual void chatEntryKeys(int32_t& state) { (void)state; }
    virtual void chatRaceInput(int32_t& state, int32_t layout) { (void)state; (void)layout; }
    virtual void chatEntrySnapshot(int32_t& state) { (void)state; }
    virtual void chatOverlayDraw(int32_t& state) { (void)state; }
    virtual void chatLogLine(const char* text, int flag) { (void)text; (void)flag; }
    // While the message entry is open, keys belong to it (the dashboard keys ask this).
    virtual bool chatEntryOpen() { return false; }
};

// The installed services; single play when none is installed.
NetServices& netSvc();
// nullptr puts single play back.
void netSetServices(NetServices* services);

// Closes the connection status box; errorBox calls it before its own box.
inline void mpStatusClose() { netSvc().mpStatusClose(); }
