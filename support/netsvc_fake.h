// A recording stand-in for the multiplayer services, for tests of the layers
// that call them: every call is appended to calls() as a short text such as
// "mpSendRaceEvent 2 900"; the shared words it answers are settable fields.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "support/calllog_testing.h"
#include "support/netsvc.h"

class RecordingNet : public NetServices, public CallLog {
public:
    NetRole role = NetRole::Host;
    int32_t peerSlot = 1;
    int32_t startHold = 0;
    bool bothReady = true;
    int pollResult = 1;
    int32_t arqResult = 1;
    // Whether the calling thread counts as the session thread.
    std::atomic<bool> sessionThread{false};


    int mpPollMessages(int32_t mode) override { note("mpPollMessages", mode); return pollResult; }
    int32_t arqSendMessage(const void*, int32_t messageId, int32_t length, int copy) override {
        note("arqSendMessage", messageId, length, copy);
        return arqResult;
    }
    void mpStatusClose() override { note("mpStatusClose"); }
    bool onSessionThread() override { return sessionThread.load(); }
    NetRole netRole() override { return role; }
    int32_t mpPeerCarSlot() override { return peerSlot; }
    int32_t mpStartHold() override { return startHold; }
    int mpSetReady(int32_t who) override { note("mpSetReady", who); return bothReady; }
    void mpSendRaceEvent(RaceEventKind kind, int32_t value) override {
        note("mpSendRaceEvent", static_cast<int32_t>(kind), value);
    }
    void mpSendFlagMessage(int32_t slot, int32_t id) override { note("mpSendFlagMessage", slot, id); }
    void mpSendPenaltyMessage(int32_t slot, int32_t id) override { note("mpSendPenaltyMessage", slot, id); }
    void mpSendPenaltyState(int32_t slot, int32_t value) override { note("mpSendPenaltyState", slot, value); }
    void mpSendPitOpen(int32_t slot, int32_t value) override { note("mpSendPitOpen", slot, value); }
    void mpSendPitFlag(int32_t value) override { note("mpSendPitFlag", value); }
    void mpSendPenaltiesCleared(int32_t slot) override { note("mpSendPenaltiesCleared", slot); }
    void mpSendConditions() override { note("mpSendConditions"); }
    void mpSendStandings() override { note("mpSendStandings"); }
    void netSyncQueueCar(int32_t slot) override { note("netSyncQueueCar", slot); }
    void netSyncMarkFresh(int32_t slot) override { note("netSyncMarkFresh", slot); }

};
