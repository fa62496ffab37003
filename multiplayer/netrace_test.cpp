// The race's message service: messages from a peer's ARQ channel delivered
// into the link's, one poll at a time, with the end requests they raise,
// the ready handshake, and what the service drops.
#include "multiplayer/netrace.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/racemsg.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class RecordedRace : public NetRace {
public:
    using NetRace::NetRace;
    void chatLogLine(const char* text) override { lines.emplace_back(text); }
    bool holds(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::vector<std::string> lines;
};

class MessageService : public ::testing::Test {
protected:
    void SetUp() override {
        std::scoped_lock lock(linkMutex());
        linkState() = LinkState{};
        arqChannel().reset();
        peer.reset();
    }
    void TearDown() override {
        std::scoped_lock lock(linkMutex());
        arqChannel().shutdown();
        peer.shutdown();
    }

    // The peer's message, carried block by block into the link's channel,
    // its acknowledgements carried back.
    void deliver(int32_t id, const Bytes& body) {
        bodies.push_back(body);
        ASSERT_NE(peer.sendMessage(bodies.back().data(), id, int32_t(bodies.back().size()), false), 0);
        std::scoped_lock lock(linkMutex());
        uint8_t p[kArqMaxMessage];
        for (int i = 0; i < 200 && peer.inFlight(); ++i) {
            if (peer.sendBlock(tick++, 1, p) != 0) arqChannel().onData(p);
            while (arqChannel().sendAck(p) != 0) peer.onAck(p);
        }
    }
    static Bytes event(int16_t kind, int32_t value) {
        Bytes b(kMsgRaceEventSize);
        msgWriteRaceEvent({kind, value}, b.data());
        return b;
    }
    static int32_t waiting() {
        std::scoped_lock lock(linkMutex());
        return arqPeekMessageId();
    }
    static int32_t queuedByUs() {
        std::scoped_lock lock(linkMutex());
        return arqChannel().pendingBytes();
    }

    ArqChannel peer;
    std::vector<Bytes> bodies;
    uint8_t tick = 0;
};

TEST_F(MessageService, MalformedAndUnknownMessagesAreDroppedAndLaterOnesStillArrive) {
    struct Case {
        int32_t id;
        Bytes body;
        const char* line;
    };
    Bytes standings(kMsgStandingsSize - 1);
    const Case cases[] = {
        {MSG_RACE_EVENT, {1, 0, 0, 0, 0}, "Dropped malformed message 1009 (5 bytes)"},
        {MSG_RACE_EVENT, event(36, 27), "Dropped malformed message 1009 (6 bytes)"},
        {MSG_STANDINGS, standings, "Dropped malformed message 1010 (88 bytes)"},
        {MSG_LEAVE, {2}, "Dropped malformed message 1022 (1 bytes)"},
        {MSG_LEAVE, {1, 0}, "Dropped malformed message 1022 (2 bytes)"},
        {MSG_RACE_CLOCK, {0, 0, 0, 0x80, 1, 1}, "Dropped malformed message 1013 (6 bytes)"},
        {1006, {1, 2, 3}, "Dropped message 1006 (3 bytes)"},
        {1020, Bytes(300, 7), "Dropped message 1020 (300 bytes)"},
    };
    for (const Case& c : cases) {
        RecordedRace race(NetRole::Joiner, 2);
        deliver(c.id, c.body);
        ASSERT_EQ(waiting(), c.id);
        EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 1) << c.line;
        EXPECT_TRUE(race.holds(c.line)) << c.line;
        EXPECT_EQ(race.endRequest(), 0) << c.line;
        EXPECT_FALSE(race.mpSessionOver()) << c.line;
        // Nothing is left blocking the next message.
        EXPECT_EQ(waiting(), 0) << c.line;
        deliver(MSG_CHAT, msgWriteChat("still here"));
        race.mpPollMessages(kPollBetweenRaces);
        EXPECT_TRUE(race.holds("still here")) << c.line;
    }
}

TEST_F(MessageService, ALeaveWhileTheJoinerDrivesEndsTheDrivingScreenFirst) {
    for (const uint8_t loggedOff : {uint8_t(0), uint8_t(1)}) {
        RecordedRace race(NetRole::Joiner, 2);
        deliver(MSG_LEAVE, {loggedOff});
        EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
        EXPECT_EQ(race.endRequest(), kEndDriving);
        EXPECT_EQ(waiting(), MSG_LEAVE); // read on the next poll
        EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 0);
        EXPECT_EQ(race.endRequest(), loggedOff ? kEndConnection : kEndSession);
        EXPECT_TRUE(race.holds("Remote user"));
        EXPECT_TRUE(race.holds(loggedOff ? "Logged Off" : "Leaving Race"));
    }
}

TEST_F(MessageService, TheHostReadsALeaveWhileDrivingAndTheRaceEnds) {
    RecordedRace race(NetRole::Host, 2);
    deliver(MSG_LEAVE, {0});
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
    EXPECT_EQ(race.endRequest(), kEndSession);
    EXPECT_EQ(waiting(), 0);
}

// A leave ends the race it came in and holds until the next one starts,
// which is not ended by it; a logged-off peer ends every race after.
TEST_F(MessageService, TheNextRaceStartsFreeOfTheLastOnesLeaveButNotOfALogOff) {
    RecordedRace race(NetRole::Host, 2);
    deliver(MSG_LEAVE, {0});
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
    EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 0);
    race.netSyncStartSession();
    EXPECT_EQ(race.endRequest(), 0);
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 1);

    deliver(MSG_LEAVE, {1});
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
    race.netSyncStartSession();
    EXPECT_EQ(race.endRequest(), kEndConnection);
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
}

TEST_F(MessageService, ASilentLinkOrASecondLoginEndsTheConnection) {
    {
        RecordedRace race(NetRole::Host, 2);
        {
            std::scoped_lock lock(linkMutex());
            linkState().ticksSinceGood = 149;
        }
        EXPECT_EQ(race.mpPollMessages(kPollInRace), 1);
        {
            std::scoped_lock lock(linkMutex());
            linkState().ticksSinceGood = 150;
        }
        EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
        EXPECT_EQ(race.endRequest(), kEndConnection);
        EXPECT_EQ(linkState().ticksSinceGood, 100);
        race.mpPollMessages(kPollInRace);
        EXPECT_EQ(std::count(race.lines.begin(), race.lines.end(), "Lost connection"), 1);
    }
    {
        RecordedRace race(NetRole::Joiner, 2);
        deliver(MSG_LOGIN, Bytes(kMsgLoginSize));
        EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 0);
        EXPECT_EQ(race.endRequest(), kEndConnection);
    }
}

TEST_F(MessageService, AnEndRequestEndsOnlyTheScreensItConcerns) {
    // A leave (request 2) ends the result screens and the race, not the
    // connecting screens, which go on; the request is then cleared.
    RecordedRace race(NetRole::Host, 2);
    deliver(MSG_LEAVE, {0});
    EXPECT_EQ(race.mpPollMessages(2), 1);
    EXPECT_EQ(race.endRequest(), 0);
}

TEST_F(MessageService, TheStartWaitsUntilBothSidesAreReady) {
    RecordedRace host(NetRole::Host, 2);
    EXPECT_EQ(host.mpSetReady(1), 0);
    EXPECT_EQ(host.mpStartHold(), 1);
    EXPECT_EQ(queuedByUs(), 0);
    deliver(MSG_RACE_EVENT, event(33, 0)); // the joiner is ready
    host.mpPollMessages(kPollInRace);
    EXPECT_EQ(host.mpSetReady(0), 1);
    EXPECT_EQ(host.mpStartHold(), 0);
    EXPECT_EQ(queuedByUs(), int32_t(kMsgRaceEventSize)); // the host's ready goes out

    RecordedRace joiner(NetRole::Joiner, 2);
    EXPECT_EQ(joiner.mpSetReady(2), 0);
    deliver(MSG_RACE_EVENT, event(32, 0));
    joiner.mpPollMessages(kPollInRace);
    EXPECT_EQ(joiner.mpSetReady(0), 1);
}

TEST_F(MessageService, TheHostsStandingsEndTheJoinersSession) {
    RecordedRace joiner(NetRole::Joiner, 2);
    StandingsMessage m;
    m.cautions = 2;
    Bytes b(kMsgStandingsSize);
    msgWriteStandings(m, b.data());
    deliver(MSG_STANDINGS, b);
    EXPECT_EQ(joiner.mpPollMessages(kPollInRace), 1);
    EXPECT_TRUE(joiner.mpSessionOver());
    // A host takes no standings from the joiner.
    RecordedRace host(NetRole::Host, 2);
    deliver(MSG_STANDINGS, b);
    host.mpPollMessages(kPollInRace);
    EXPECT_FALSE(host.mpSessionOver());
    EXPECT_TRUE(host.holds("Dropped malformed message 1010 (89 bytes)"));
}

} // namespace
