// A recording stand-in for the race's connection, for tests of the race:
// its role and answers are settable fields; message polls and queued cars
// and chat lines are appended to calls() ("mpPollMessages 3",
// "chatLogLine text"). Installed while it lives.
#pragma once

#include "sim/racelink.h"
#include "support/calllog_testing.h"

#include <string>

class RecordingLink : public RaceLink, public CallLog {
public:
    explicit RecordingLink(NetRole r = NetRole::Host) : role(r) { raceSetLink(this); }
    ~RecordingLink() override { raceSetLink(nullptr); }
    RecordingLink(const RecordingLink&) = delete;
    RecordingLink& operator=(const RecordingLink&) = delete;

    NetRole role;
    int pollResult = 1;
    bool bothReady = true;
    int32_t startHold = 0;
    int32_t peerSlot = 1;

    NetRole netRole() override { return role; }
    int mpPollMessages(int32_t mode) override { note("mpPollMessages", mode); return pollResult; }
    int mpSetReady(int32_t who) override { note("mpSetReady", who); return bothReady; }
    int32_t mpStartHold() override { return startHold; }
    int32_t mpPeerCarSlot() override { return peerSlot; }
    void mpSendPenaltiesCleared(int32_t slot) override { note("mpSendPenaltiesCleared", slot); }
    void mpSendPenaltyState(int32_t slot, int32_t value) override { note("mpSendPenaltyState", slot, value); }
    void mpSendPitOpen(int32_t slot, int32_t value) override { note("mpSendPitOpen", slot, value); }
    void netSyncQueueCar(int32_t slot) override { note("netSyncQueueCar", slot); }
    void chatLogLine(const char* text) override { note((std::string("chatLogLine ") + text).c_str()); }
};
