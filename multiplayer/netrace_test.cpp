// The race's message service: messages from a peer's ARQ channel delivered
// into the link's, one poll at a time, with the end requests they raise,
// the ready handshake, and what the service drops.
#include "multiplayer/netrace.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/racemsg.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/weekend.h"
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
    void phaseReceived(int32_t phase) override { phases.push_back(phase); }
    bool holds(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::vector<std::string> lines;
    std::vector<int32_t> phases;
};

// A field of cars cars: the pace car, the names and car numbers of slots
// 1..3, then drivers named by their slot, numbered from 40.
struct Field {
    const char* names[3][2];
    int32_t numbers[3];
};
void loadField(const Field& f, int cars = 4) {
    for (int n = 0; n < cars; ++n) {
        RosterDriver d;
        d.carNumber = n == 0 ? 0 : n < 4 ? f.numbers[n - 1] : 40 + n;
        if (n > 0 && n < 4) d.name = f.names[n - 1][0], d.nickname = f.names[n - 1][1];
        if (n >= 4) d.name = "Driver " + std::to_string(n), d.nickname = "D" + std::to_string(n);
        rosterSetDriver(n, d);
    }
    rosterSetCarSetCount(cars);
    setOption(0, OPT_CAR_COUNT, cars);
}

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
    // What this side sent, carried block by block into the peer's channel
    // and read there, in order.
    std::vector<std::pair<int32_t, Bytes>> sent() {
        std::vector<std::pair<int32_t, Bytes>> out;
        std::scoped_lock lock(linkMutex());
        uint8_t p[kArqMaxMessage];
        for (int i = 0; i < 2000 && (arqChannel().inFlight() || arqChannel().pendingBytes() > 0); ++i) {
            if (arqChannel().sendBlock(tick++, 1, p) != 0) peer.onData(p);
            while (peer.sendAck(p) != 0) arqChannel().onAck(p);
            if (const int32_t id = peer.peekMessageId(); id != 0) {
                Bytes body(kArqMaxMessage);
                body.resize(size_t(peer.readMessage(id, body.data(), int32_t(body.size()))));
                out.emplace_back(id, body);
            }
        }
        return out;
    }
    static std::vector<int32_t> ids(const std::vector<std::pair<int32_t, Bytes>>& messages) {
        std::vector<int32_t> out;
        for (const auto& m : messages) out.push_back(m.first);
        return out;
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
        NetRole role = NetRole::Joiner;
    };
    Bytes standings(kMsgStandingsSize - 1);
    loadField({{{"A", "a"}, {"B", "b"}, {"C", "c"}}, {1, 8, 15}});
    Bytes hostPhase(kMsgPhaseHostSize), badPhase(kMsgPhaseHostSize), twiceInOrder(kMsgPhaseHostSize);
    msgWritePhase({1, 6, 0, true, {1, 2, 3}, 4}, hostPhase.data());
    badPhase = hostPhase;
    badPhase[1] = 9;
    msgWritePhase({1, 6, 0, true, {2, 2}, 4}, twiceInOrder.data());
    const Bytes names = msgWriteNames({{1, "A", "a"}, {2, "B", "b"}});
    Bytes outsideField = msgWriteNames({{4, "D", "d"}});
    const Case cases[] = {
        {MSG_RACE_EVENT, {1, 0, 0, 0, 0}, "Dropped malformed message 1009 (5 bytes)"},
        {MSG_RACE_EVENT, event(36, 27), "Dropped malformed message 1009 (6 bytes)"},
        {MSG_STANDINGS, standings, "Dropped malformed message 1010 (88 bytes)"},
        {MSG_LEAVE, {2}, "Dropped malformed message 1022 (1 bytes)"},
        {MSG_LEAVE, {1, 0}, "Dropped malformed message 1022 (2 bytes)"},
        {MSG_RACE_CLOCK, {0, 0, 0, 0x80, 1, 1}, "Dropped malformed message 1013 (6 bytes)"},
        // Phases: a joiner takes only the host's form, a host only the joiner's.
        {MSG_PHASE, {0, 0, 0}, "Dropped malformed message 1008 (3 bytes)"},
        {MSG_PHASE, badPhase, "Dropped malformed message 1008 (44 bytes)"},
        {MSG_PHASE, twiceInOrder, "Dropped malformed message 1008 (44 bytes)"},
        {MSG_PHASE, hostPhase, "Dropped malformed message 1008 (44 bytes)", NetRole::Host},
        {MSG_PHASE, {2, 0, 0}, "Dropped malformed message 1008 (3 bytes)", NetRole::Host},
        // Names: a slot past the field, more records than bytes, to a host.
        {MSG_NAMES, outsideField, "Dropped malformed message 1005 (39 bytes)"},
        {MSG_NAMES, Bytes(names.begin(), names.end() - 1), "Dropped malformed message 1005 (77 bytes)"},
        {MSG_NAMES, names, "Dropped malformed message 1005 (78 bytes)", NetRole::Host},
        // Car numbers: more than the bytes, more than the field's drivers, to a host.
        {MSG_CAR_NUMBERS, {3, 1, 8}, "Dropped malformed message 1011 (3 bytes)"},
        {MSG_CAR_NUMBERS, {4, 1, 8, 15, 22}, "Dropped malformed message 1011 (5 bytes)"},
        {MSG_CAR_NUMBERS, {1, 8}, "Dropped malformed message 1011 (2 bytes)", NetRole::Host},
        {1006, {1, 2, 3}, "Dropped message 1006 (3 bytes)"},
        {1020, Bytes(300, 7), "Dropped message 1020 (300 bytes)"},
    };
    for (const Case& c : cases) {
        RecordedRace race(c.role, 2);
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
        EXPECT_TRUE(race.phases.empty()) << c.line;
        // Nothing of a refused field was taken.
        EXPECT_EQ(rosterDriverName(1), "A") << c.line;
        EXPECT_EQ(rosterCarNumber(1), 1) << c.line;
    }
    EXPECT_EQ(queuedByUs(), 0) << "a refused ask is not answered";
}

// The host's weekend over the link: each phase it moves to, and its answer
// to the joiner's ask, go out as the field's car numbers, its names and the
// phase; the joiner's weekend follows them and its field becomes the host's,
// also after its own field was loaded again for the session.
TEST_F(MessageService, TheJoinerFollowsTheHostsPhasesAndRacesItsField) {
    // A full field: the names take more than one copy the channel keeps.
    const Field hosts{{{"Hal Host", "Hal"}, {"Jo Joiner", "Jo"}, {"Cy Third", "Cy"}}, {1, 8, 15}};
    // The joiner's own drivers file: itself in slot 1, another driver in 2.
    const Field joiners{{{"Jo Joiner", "Jo"}, {"Bo Other", "Bo"}, {"Di Fourth", "Di"}}, {8, 1, 15}};
    loadField(hosts, kMsgMaxCars);
    RecordedRace host(NetRole::Host, 2);
    // Nothing goes out before the joiner asks; its ask is answered with the
    // phase the weekend told, and once more when asked again.
    host.mpSendPhase(kPhaseWarmup);
    host.mpSendPhase(kPhasePractice);
    EXPECT_EQ(queuedByUs(), 0);
    Bytes ask(kMsgPhaseHostSize);
    ask.resize(msgWritePhase(PhaseMessage{}, ask.data()));
    deliver(MSG_PHASE, ask);
    EXPECT_EQ(host.mpPollMessages(kPollBetweenRaces), 1);
    std::vector<std::pair<int32_t, Bytes>> wire = sent();
    deliver(MSG_PHASE, ask);
    EXPECT_EQ(host.mpPollMessages(kPollBetweenRaces), 1);
    const auto again = sent();
    wire.insert(wire.end(), again.begin(), again.end());
    for (const int32_t phase : {kPhaseQualify, kPhaseWarmup, kPhaseRace}) {
        host.mpSendPhase(phase);
        const auto more = sent();
        wire.insert(wire.end(), more.begin(), more.end());
    }
    host.mpSendPhase(kPhaseRace); // told already
    host.mpSendPhase(kPhaseCount); // no phase of a weekend
    EXPECT_EQ(queuedByUs(), 0);
    const std::vector<int32_t> once = {MSG_CAR_NUMBERS, MSG_NAMES, MSG_PHASE};
    std::vector<int32_t> want;
    for (int i = 0; i < 5; ++i) want.insert(want.end(), once.begin(), once.end());
    ASSERT_EQ(ids(wire), want);

    loadField(joiners, kMsgMaxCars);
    rosterSetDriverName(kMsgMaxCars - 1, "Someone Else");
    RecordedRace joiner(NetRole::Joiner, 2);
    for (const auto& [id, body] : wire) {
        deliver(id, body);
        ASSERT_EQ(joiner.mpPollMessages(kPollBetweenRaces), 1);
    }
    EXPECT_EQ(joiner.phases,
              (std::vector<int32_t>{kPhasePractice, kPhasePractice, kPhaseQualify, kPhaseWarmup, kPhaseRace}));
    const auto sameAsHosts = [&hosts](const char* when) {
        for (int slot = 1; slot < 4; ++slot) {
            EXPECT_EQ(rosterDriverName(slot), hosts.names[slot - 1][0]) << when << " slot " << slot;
            EXPECT_EQ(rosterNickname(slot), hosts.names[slot - 1][1]) << when << " slot " << slot;
            EXPECT_EQ(rosterCarNumber(slot), hosts.numbers[slot - 1]) << when << " slot " << slot;
        }
        EXPECT_EQ(rosterDriverName(kMsgMaxCars - 1), "Driver 39") << when;
    };
    sameAsHosts("received");
    // Greeted once, with the car number that came first.
    EXPECT_EQ(std::count(joiner.lines.begin(), joiner.lines.end(), "Howdy to Hal Host ('Hal') in car #1\n"), 1);
    EXPECT_TRUE(joiner.holds("Howdy to Cy Third ('Cy') in car #15\n"));
    EXPECT_FALSE(joiner.holds("Howdy to Jo Joiner ('Jo') in car #8\n")) << "its own names were already there";

    // The joiner's session loads its own field again; the host's comes back.
    loadField(joiners, kMsgMaxCars);
    rosterSetDriverName(kMsgMaxCars - 1, "Someone Else");
    joiner.mpTakeField();
    sameAsHosts("after the joiner's field was loaded");
    EXPECT_EQ(queuedByUs(), 0) << "the joiner sends no field";
}

// The host's field is loaded again for its session: the joiner's names from
// the login go back into its slot, and the field goes out again without a
// phase (which would end a joiner's race under way).
TEST_F(MessageService, TheHostsSessionKeepsTheJoinersNamesAndSendsItsField) {
    loadField({{{"Hal Host", "Hal"}, {"Jo Joiner", "Jo"}, {"Cy Third", "Cy"}}, {1, 8, 15}});
    RecordedRace host(NetRole::Host, 2);
    host.mpKeepPlayerNames();
    loadField({{{"Hal Host", "Hal"}, {"Bo Other", "Bo"}, {"Cy Third", "Cy"}}, {1, 8, 15}});
    host.mpTakeField();
    EXPECT_EQ(rosterDriverName(2), "Jo Joiner");
    EXPECT_EQ(rosterNickname(2), "Jo");
    const auto wire = sent();
    ASSERT_EQ(ids(wire), (std::vector<int32_t>{MSG_CAR_NUMBERS, MSG_NAMES}));
    std::vector<NameRecord> names;
    ASSERT_TRUE(msgReadNames(wire[1].second.data(), wire[1].second.size(), 4, names));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].driverName, "Jo Joiner");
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

// A phase message while the joiner drives: the phase it races goes by, and
// another ends the driving screen; both reach the weekend.
TEST_F(MessageService, OnlyANewPhaseEndsTheJoinersRace) {
    Bytes b(kMsgPhaseHostSize);
    RecordedRace race(NetRole::Joiner, 2);
    weekendState().phase = kPhasePracticeResume;
    msgWritePhase({1, kPhasePracticeResume, 0, true, {}, 4}, b.data());
    deliver(MSG_PHASE, b);
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 1);
    EXPECT_EQ(race.endRequest(), 0);
    msgWritePhase({1, kPhaseQualify, 0, true, {}, 4}, b.data());
    deliver(MSG_PHASE, b);
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
    EXPECT_EQ(race.endRequest(), kEndDriving);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(race.phases, (std::vector<int32_t>{kPhasePracticeResume, kPhaseQualify}));
    weekendState().phase = kPhasePractice;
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
