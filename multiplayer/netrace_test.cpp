// The race's message service: messages from a peer's ARQ channel delivered
// into the link's, one poll at a time, with the end requests they raise,
// the ready handshake, and what the service drops; the race events between
// a host and a joiner on a small field; the host's position packets.
#include "multiplayer/netrace.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/netrace_testing.h"
#include "multiplayer/packets.h"
#include "multiplayer/posentry.h"
#include "multiplayer/racemsg.h"
#include "sim/flags.h"
#include "sim/laps.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pacecar.h"
#include "sim/pits.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/ovalrace_testing.h"
#include "sim/session.h"
#include "sim/setupfile.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "sim/worldstep.h"
#include "support/packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class RecordedRace : public NetRace {
public:
    using NetRace::NetRace;
    void chatLogLine(const char* text) override { lines.emplace_back(text); }
    void phaseReceived(int32_t phase) override { phases.push_back(phase); }
    void conditionsReceived() override { ++conditions; }
    bool holds(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    std::vector<std::string> lines;
    std::vector<int32_t> phases;
    int conditions = 0;
};

// A race installed as the race's and the weather's link for a scope.
struct Installed {
    explicit Installed(NetRace& race) { netRaceInstall(&race); }
    ~Installed() { netRaceInstall(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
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

// After the login the joiner greets only the computer drivers whose names
// the host's field changes: the players were greeted by the login.
TEST_F(MessageService, TheJoinerGreetsNoPlayerAgain) {
    loadField({{{"Hal Host", "Hallorann"}, {"Jo Joiner", "Jo"}, {"Cy Third", "Cy"}}, {1, 8, 15}});
    RecordedRace joiner(NetRole::Joiner, 2);
    joiner.mpKeepPlayerNames();
    deliver(MSG_NAMES, msgWriteNames({{1, "Hal Host", "Halloran"}, {2, "Jo Joiner", "Jo"}, {3, "Di New", "Di"}}));
    EXPECT_EQ(joiner.mpPollMessages(kPollBetweenRaces), 1);
    EXPECT_EQ(rosterNickname(1), "Halloran") << "the host's names are taken";
    EXPECT_EQ(joiner.lines, std::vector<std::string>{"Howdy to Di New ('Di') in car #15\n"});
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


// The messages whose bodies belong to the weather, the setup and the
// replay, by role and by size (the one right size, one byte short, one
// long): what is taken, what is dropped and logged, what ends the link.
TEST_F(MessageService, TheConditionsTrackCheckSetupAndCarEntryAreTakenOnlyWhole) {
    enum class Outcome { Taken, Dropped, EndsConnection };
    struct Case {
        int32_t id;
        NetRole role;
        int size; // the right size + this
        Outcome outcome;
    };
    using enum Outcome;
    const Case cases[] = {
        {MSG_CONDITIONS, NetRole::Joiner, 0, Taken},
        {MSG_CONDITIONS, NetRole::Joiner, -1, Dropped},
        {MSG_CONDITIONS, NetRole::Joiner, 1, Dropped},
        {MSG_CONDITIONS, NetRole::Host, 0, EndsConnection},
        {MSG_CONDITIONS, NetRole::Host, -1, EndsConnection},
        {MSG_CONDITIONS, NetRole::Host, 1, EndsConnection},
        {MSG_TRACK_CHECK, NetRole::Host, 0, Taken},
        {MSG_TRACK_CHECK, NetRole::Host, -1, Dropped},
        {MSG_TRACK_CHECK, NetRole::Host, 1, Dropped},
        {MSG_TRACK_CHECK, NetRole::Joiner, 0, Dropped},
        {MSG_SETUP, NetRole::Joiner, 0, Taken},
        {MSG_SETUP, NetRole::Joiner, -1, Dropped},
        {MSG_SETUP, NetRole::Joiner, 1, Dropped},
        {MSG_SETUP, NetRole::Host, 0, Dropped},
        {MSG_CAR_ENTRY, NetRole::Joiner, 0, Taken},
        {MSG_CAR_ENTRY, NetRole::Joiner, -1, Dropped},
        {MSG_CAR_ENTRY, NetRole::Joiner, 1, Dropped},
        {MSG_CAR_ENTRY, NetRole::Host, 0, Dropped},
    };
    loadField({{{"A", "a"}, {"B", "b"}, {"C", "c"}}, {1, 8, 15}});
    const WeatherRecord hosts{853, 120, -340, 0x20000000, 123, 1};
    SetupRecord setup = setupRecordOf(setupDefaults());
    std::strcpy(setup.comment, "From the host");
    setup.fuel = 1234;
    const auto bodyOf = [&](int32_t id) {
        Bytes b(msgFixedSize(id));
        if (id == MSG_CONDITIONS) weatherPack(hosts, b.data());
        if (id == MSG_TRACK_CHECK) weatherTrackConditions(b.data());
        if (id == MSG_SETUP) setupRecordToBytes(setup, b.data());
        if (id == MSG_CAR_ENTRY) b[0] = 3 << 1; // car 3, running
        return b;
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.id) + (c.role == NetRole::Host ? " host " : " joiner ") +
                                 std::to_string(c.size);
        weatherReset();
        setupRecordReset();
        RecordedRace race(c.role, 2);
        const Installed installed(race);
        Bytes body = bodyOf(c.id);
        body.resize(size_t(int(body.size()) + c.size));
        deliver(c.id, body);
        const int kept = race.mpPollMessages(kPollBetweenRaces);
        EXPECT_EQ(waiting(), 0) << what;
        EXPECT_EQ(kept, c.outcome == EndsConnection ? 0 : 1) << what;
        EXPECT_EQ(race.endRequest(), c.outcome == EndsConnection ? kEndConnection : 0) << what;
        const std::string dropped =
            "Dropped malformed message " + std::to_string(c.id) + " (" + std::to_string(body.size()) + " bytes)";
        EXPECT_EQ(race.holds(dropped), c.outcome == Dropped) << what;
        const bool taken = c.outcome == Taken;
        const bool weather = std::memcmp(&weatherCurrent(), &hosts, sizeof hosts) == 0;
        EXPECT_EQ(weather, taken && c.id == MSG_CONDITIONS) << what;
        EXPECT_EQ(race.conditions, weather ? 1 : 0) << what;
        const bool setupTaken = std::strcmp(setupGetComment(), "From the host") == 0;
        EXPECT_EQ(setupTaken, taken && c.id == MSG_SETUP) << what;
        EXPECT_EQ(setupRecordCurrent().fuel == 1234, setupTaken) << what;
        EXPECT_EQ(race.holds("VELD settings") && race.holds("loaded!"), setupTaken) << what;
        EXPECT_EQ(race.holds("Took message 1015 for car 3"), taken && c.id == MSG_CAR_ENTRY) << what;
        // The same circuit on both sides: no word to the joiner.
        EXPECT_EQ(queuedByUs(), 0) << what;
    }
    weatherReset();
    setupRecordReset();
}

// A car entry while the joiner drives ends the driving screen and waits for
// the next poll; one for a car outside the field is dropped.
TEST_F(MessageService, ACarEntryWhileTheJoinerDrivesWaitsAndOneOutsideTheFieldIsDropped) {
    loadField({{{"A", "a"}, {"B", "b"}, {"C", "c"}}, {1, 8, 15}});
    RecordedRace race(NetRole::Joiner, 2);
    Bytes entry(msgFixedSize(MSG_CAR_ENTRY));
    entry[0] = 2 << 1 | 1; // car 2, out by accident
    deliver(MSG_CAR_ENTRY, entry);
    EXPECT_EQ(race.mpPollMessages(kPollInRace), 0);
    EXPECT_EQ(race.endRequest(), kEndDriving);
    EXPECT_EQ(waiting(), MSG_CAR_ENTRY);
    EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 1);
    EXPECT_TRUE(race.holds("Took message 1015 for car 2"));
    entry[0] = 4 << 1; // the field is cars 0 to 3
    deliver(MSG_CAR_ENTRY, entry);
    EXPECT_EQ(race.mpPollMessages(kPollBetweenRaces), 1);
    EXPECT_TRUE(race.holds("Dropped malformed message 1015 (13 bytes)"));
    EXPECT_FALSE(race.holds("Took message 1015 for car 4"));
}

// The host's weather, rolled from its options, goes out as it is set and
// becomes the joiner's, which its own rolls then keep.
TEST_F(MessageService, TheHostsWeatherBecomesTheJoinersWhenTheHostRollsIt) {
    const int32_t options[] = {OPT_WEATHER_TYPE, OPT_TEMPERATURE, OPT_WIND_DIRECTION, OPT_WIND_SPEED, OPT_RAIN};
    int32_t before[std::size(options)];
    for (size_t i = 0; i < std::size(options); ++i) before[i] = getOption(0, options[i]);
    setOption(0, OPT_WEATHER_TYPE, 0);
    setOption(0, OPT_TEMPERATURE, 853);
    setOption(0, OPT_WIND_DIRECTION, 0x20000000);
    setOption(0, OPT_WIND_SPEED, 240);
    setOption(0, OPT_RAIN, 1);
    weatherReset();
    std::vector<std::pair<int32_t, Bytes>> wire;
    WeatherRecord rolled{};
    {
        RecordedRace host(NetRole::Host, 2);
        const Installed installed(host);
        weatherRoll(0);
        rolled = weatherCurrent();
        wire = sent();
    }
    ASSERT_EQ(rolled.temperature, 853);
    ASSERT_EQ(ids(wire), std::vector<int32_t>{MSG_CONDITIONS});
    // Without a race installed the weather goes nowhere.
    weatherRoll(0);
    EXPECT_EQ(queuedByUs(), 0);

    weatherReset();
    RecordedRace joiner(NetRole::Joiner, 2);
    const Installed installed(joiner);
    weatherRoll(0);
    EXPECT_EQ(weatherCurrent().temperature, 0) << "a joiner rolls no weather of its own";
    EXPECT_EQ(queuedByUs(), 0) << "nor sends any";
    deliver(wire[0].first, wire[0].second);
    EXPECT_EQ(joiner.mpPollMessages(kPollBetweenRaces), 1);
    EXPECT_EQ(std::memcmp(&weatherCurrent(), &rolled, sizeof rolled), 0);
    EXPECT_EQ(joiner.conditions, 1);
    weatherRoll(1);
    EXPECT_EQ(std::memcmp(&weatherCurrent(), &rolled, sizeof rolled), 0);
    weatherReset();
    for (size_t i = 0; i < std::size(options); ++i) setOption(0, options[i], before[i]);
}

// The race events between the two sides of a race of five cars and the pace
// car on the fixture oval: the host's player in slot 1, the joiner's in slot
// 2, a pit lane at laterals below -108000 with its speed zone from 2100000
// to 3900000. One field serves both sides: each side's player is set before
// it acts. What one side sends is carried to the peer channel and read there,
// and handed to the other side as the peer's message.
class RaceEvents : public MessageService {
protected:
    using Event = std::pair<int32_t, int32_t>;
    void SetUp() override {
        MessageService::SetUp();
        carResetModule();
        trackListReset();
        trackInfoDefaults();
        sessionReset();
        flagsReset();
        pitReset();
        fixture::installOvalRace(6);
        std::scoped_lock lock(linkMutex());
        linkState().raceRunning = true;
    }
    void TearDown() override {
        lineFreeAll();
        trackFreeGeometry();
        carResetModule();
        sessionReset();
        flagsReset();
        pitReset();
        MessageService::TearDown();
    }

    static void playAs(NetRole role) { raceRoots().player = raceCar(role == NetRole::Host ? 1 : 2); }
    // The host's race installed and driving: its copy of the joiner's car.
    static CarRecord* hostDrives(NetRace& host) {
        netRaceInstall(&host);
        playAs(NetRole::Host);
        host.netSyncStartSession();
        return raceCar(2);
    }

    // (kind, value) of the race events this side has sent since the last
    // call, as the peer reads them.
    std::vector<Event> sentEvents() {
        std::vector<Event> out;
        std::scoped_lock lock(linkMutex());
        uint8_t p[kArqMaxMessage];
        for (int i = 0; i < 400 && arqChannel().inFlight(); ++i) {
            if (arqChannel().sendBlock(tick++, 1, p) != 0) peer.onData(p);
            while (peer.sendAck(p) != 0) arqChannel().onAck(p);
            for (int32_t id = peer.peekMessageId(); id != 0; id = peer.peekMessageId()) {
                const int32_t n = peer.readMessage(id, p, int32_t(sizeof p));
                RaceEventMessage m;
                if (id != MSG_RACE_EVENT) others.emplace_back(id, Bytes(p, p + std::max(n, 0)));
                else if (msgReadRaceEvent(p, size_t(n), m)) out.emplace_back(m.kind, m.value);
            }
        }
        return out;
    }
    // The host's position packet of a tick with no cars in it.
    static Bytes emptyMasterPacket(uint8_t tick) {
        Bytes p(static_cast<size_t>(kPktMaxSize));
        p[0] = PKT_MASTERPOS;
        p[kPktTick] = tick;
        for (int32_t i = 0; i < kPosEntriesPerPacket; ++i) posWriteEmpty(p.data() + kPktMasterEntries + i * kPosEntrySize);
        return p;
    }
    // The other messages sentEvents came across, with their bodies.
    std::vector<std::pair<int32_t, Bytes>> others;
    // Each event as the peer's message, taken by the race's service.
    void deliverEach(NetRace& race, const std::vector<Event>& events) {
        for (const Event& e : events) {
            deliver(MSG_RACE_EVENT, event(int16_t(e.first), e.second));
            race.mpPollMessages(kPollInRace);
        }
    }
    // One position packet's turn on a side (the events go before it).
    static void sendPosition(NetRace& race) {
        playAs(race.netRole());
        race.netSyncSendPosition();
    }
};

// The joiner's copy of its car is penalised by the host, which sends the
// bits; the joiner pits, and its pit request reaches the host's race
// control; the host's stop clears the penalty on both sides.
TEST_F(RaceEvents, APenaltyIsGivenOnTheHostAndServedAtTheJoinersStopOnBothSides) {
    RecordedRace host(NetRole::Host, 2);
    RecordedRace joiner(NetRole::Joiner, 2);
    CarRecord* joinerCar = raceCar(2);
    sendPosition(host);
    EXPECT_TRUE(sentEvents().empty()) << "no penalty, nothing to say";

    flagAddPenalty(joinerCar, kPenaltyPitSpeed | kPenaltyPassPace);
    sendPosition(host);
    const std::vector<Event> given = sentEvents();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], Event(35, kPenaltyPitSpeed | kPenaltyPassPace));
    sendPosition(host);
    EXPECT_TRUE(sentEvents().empty()) << "sent once per change";

    flagsReset(); // the joiner's own copy knows nothing of it yet
    playAs(NetRole::Joiner);
    deliver(MSG_RACE_EVENT, event(int16_t(given[0].first), given[0].second));
    joiner.mpPollMessages(kPollInRace);
    EXPECT_EQ(flagPenaltyBits(joinerCar), kPenaltyPitSpeed | kPenaltyPassPace);

    // The joiner comes in: its request goes out once, then its end.
    pitSetRequest(2, 7);
    sendPosition(joiner);
    sendPosition(joiner);
    const std::vector<Event> asked = sentEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Event(34, 1));

    pitSetRequest(2, 0); // the host's copy of the car has no stop of its own
    playAs(NetRole::Host);
    EXPECT_EQ(host.mpCarPitFlag(2), 0);
    deliver(MSG_RACE_EVENT, event(34, 1));
    host.mpPollMessages(kPollInRace);
    EXPECT_EQ(host.mpCarPitFlag(2), 1);
    EXPECT_EQ(pitRequested(2), 1) << "race control sees the car pitting";

    // The host's stop serves the pass penalty: cleared, and the pit-lane one
    // still standing goes out again.
    flagClearPenalty(joinerCar, kPenaltyPassPace);
    host.mpSendPenaltiesCleared(2);
    EXPECT_EQ(host.mpCarPitFlag(2), 0);
    sendPosition(host);
    const std::vector<Event> served = sentEvents();
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[0], Event(35, 0));
    EXPECT_EQ(served[1], Event(35, kPenaltyPitSpeed));

    playAs(NetRole::Joiner);
    deliver(MSG_RACE_EVENT, event(35, 0));
    joiner.mpPollMessages(kPollInRace);
    EXPECT_EQ(flagPenaltyBits(joinerCar), 0u);

    pitSetRequest(2, 0);
    sendPosition(joiner);
    EXPECT_EQ(sentEvents(), std::vector<Event>{Event(34, 0)});
}

// On the host the joiner's car runs the player's penalty checks from the
// positions the joiner sends, once the start is no longer held.
TEST_F(RaceEvents, TheHostChecksTheJoinersCarForPitLaneSpeeding) {
    RecordedRace host(NetRole::Host, 2);
    CarRecord* car = hostDrives(host);
    car->distance = 3000000;
    car->lateral = -250000;
    car->speed = 60000;
    car->update(car);
    EXPECT_EQ(flagPenaltyBits(car), 0u) << "the start is held until both sides are ready";
    deliver(MSG_RACE_EVENT, event(33, 0));
    host.mpPollMessages(kPollInRace);
    car->update(car);
    EXPECT_EQ(flagPenaltyBits(car), kPenaltyPitSpeed);
    netRaceInstall(nullptr);
}

// The host's car numbers and names that come while the joiner drives wait
// for the session's end: a claimed number moves the car objects under the
// running race, a name what it shows.
TEST_F(RaceEvents, TheHostsFieldDuringTheJoinersRaceIsTakenAfterIt) {
    const Field joiners{{{"Jo Joiner", "Jo"}, {"Bo Other", "Bo"}, {"Cy Third", "Cy"}}, {8, 1, 15}};
    loadField(joiners, 6);
    RecordedRace joiner(NetRole::Joiner, 2);
    playAs(NetRole::Joiner);
    // Each car with its slot's car object, as the loaded field binds them.
    std::vector<int32_t> models;
    for (int32_t slot = 0; slot < 6; ++slot) models.push_back(raceCar(slot)->model = rosterCarItem(slot));
    joiner.netSyncStartSession();
    const std::vector<NameRecord> hosts = {
        {1, "Hal Host", "Hal"}, {2, "Jo Joiner", "Jo"}, {3, "Cy Third", "Cy"}, {4, "Driver 4", "D4"}, {5, "Driver 5", "D5"}};
    deliver(MSG_CAR_NUMBERS, msgWriteCarNumbers({1, 8, 15, 44, 45}));
    EXPECT_EQ(joiner.mpPollMessages(kPollInRace), 1);
    deliver(MSG_NAMES, msgWriteNames(hosts));
    EXPECT_EQ(joiner.mpPollMessages(kPollInRace), 1);
    EXPECT_EQ(waiting(), 0) << "both were read";
    for (int32_t slot = 0; slot < 6; ++slot) EXPECT_EQ(raceCar(slot)->model, models[size_t(slot)]) << "slot " << slot;
    for (int32_t slot = 1; slot < 4; ++slot) {
        EXPECT_EQ(rosterCarNumber(slot), joiners.numbers[slot - 1]) << "slot " << slot;
        EXPECT_EQ(rosterDriverName(slot), joiners.names[slot - 1][0]) << "slot " << slot;
    }
    EXPECT_FALSE(joiner.holds("Howdy to Hal Host ('Hal') in car #1\n"));
    EXPECT_TRUE(joiner.lines.empty());

    joiner.netSyncEndSession();
    const int32_t want[] = {1, 8, 15, 44, 45};
    for (int32_t slot = 1; slot < 6; ++slot) {
        EXPECT_EQ(rosterCarNumber(slot), want[slot - 1]) << "slot " << slot;
        EXPECT_EQ(rosterDriverName(slot), hosts[size_t(slot - 1)].driverName) << "slot " << slot;
        EXPECT_EQ(rosterNickname(slot), hosts[size_t(slot - 1)].shortName) << "slot " << slot;
    }
    // Slots 1 and 2 swapped their numbers, and with them their car objects.
    EXPECT_EQ(raceCar(1)->model, models[2]);
    EXPECT_EQ(raceCar(2)->model, models[1]);
    EXPECT_EQ(std::count(joiner.lines.begin(), joiner.lines.end(), "Howdy to Hal Host ('Hal') in car #1\n"), 1);
    EXPECT_FALSE(joiner.holds("Howdy to Jo Joiner ('Jo') in car #8\n")) << "the joiner's own car";
    // Taken once: the next session starts from the field as it now is.
    loadField(joiners, 6);
    joiner.netSyncStartSession();
    joiner.netSyncEndSession();
    EXPECT_EQ(rosterCarNumber(1), 8);
}

// The host's copy of the joiner's car is updated in the physics tick while
// the connection installs and removes its race (ThreadSanitizer).
TEST_F(RaceEvents, ThePeersCarUpdatesWhileTheRaceIsInstalledAndRemoved) {
    RecordedRace host(NetRole::Host, 2);
    CarRecord* car = hostDrives(host);
    std::atomic<bool> done{false};
    std::thread ticks([&] {
        while (!done.load()) car->update(car);
    });
    for (int i = 0; i < 2000; ++i) {
        netRaceInstall(nullptr);
        netRaceInstall(&host);
    }
    done = true;
    ticks.join();
    netRaceInstall(nullptr);
    EXPECT_EQ(netRace(), nullptr);
}

// The race's message line, recording what is posted, for as long as it lives.
class PostedMessages : public RacePitBoard {
public:
    PostedMessages() : before_(raceServices()) {
        RaceServices mine = before_;
        mine.pitBoard = this;
        raceSetServices(mine);
    }
    ~PostedMessages() override { raceSetServices(before_); }
    PostedMessages(const PostedMessages&) = delete;
    PostedMessages& operator=(const PostedMessages&) = delete;
    void msgLinePost(int32_t id) override { posted.push_back(id); }
    void msgLineFinished(int32_t place) override { places.push_back(place); }
    void msgLineStayBehind(int32_t slot) override { stayBehind.push_back(slot); }
    std::vector<int32_t> posted;
    std::vector<int32_t> places;
    std::vector<int32_t> stayBehind;

private:
    RaceServices before_;
};

// The race's end of the joiner's car, crossing the line on the host in a
// race of 3 laps: the events the host sends, and what the joiner's race
// shows its player once it has them.
TEST_F(RaceEvents, TheJoinersCarTakesTheFlagsOfTheRacesEndAndItsPlaceFromTheHost) {
    struct Case {
        const char* what;
        int32_t leaderSlot, lapsToGo, leaderLapsToGo;
        bool leaderFinished;
        std::vector<Event> sent;
        int32_t flag, stage;
        bool finished;
        std::vector<int32_t> posted, places;
    };
    const Case cases[] = {
        {"a lap of the race", 1, 3, 2, false, {}, kFlagGreen, kRaceEndRunning, false, {}, {}},
        {"its last lap", 1, 2, 2, false, {{3, 0}}, kFlagWhite, kRaceEndWhite, false, {}, {}},
        {"the leader's last lap", 1, 3, 1, false, {{3, 0}}, kFlagWhite, kRaceEndWhite, false, {}, {}},
        {"its finish", 1, 1, 0, true, {{6, 0}, {40, 2}}, kFlagChequered, kRaceEndChequered, true, {}, {2}},
        {"a lap down at the leader's finish", 1, 3, 0, true, {{6, 0}, {40, 2}}, kFlagChequered,
         kRaceEndChequered, true, {}, {2}},
        {"its win", 2, 1, 1, false, {{6, 0}, {40, 1}}, kFlagChequered, kRaceEndChequered, true, {kMsgYouWon}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedRace host(NetRole::Host, 2);
        netRaceInstall(&host);
        playAs(NetRole::Host);
        session().raceLaps = 3;
        for (int32_t slot = 1; slot < 6; ++slot) raceCar(slot)->finished = 0;
        CarRecord* leader = raceCar(c.leaderSlot);
        leader->lapsToGo = c.leaderLapsToGo;
        leader->finished = c.leaderFinished;
        raceRoots().leader = leader;
        CarRecord* car = raceCar(2);
        car->lapsToGo = c.lapsToGo;
        car->armed = 1;
        raceLineCrossing(car, 60000);
        netRaceInstall(nullptr);
        const std::vector<Event> sent = sentEvents();
        EXPECT_EQ(sent, c.sent);

        car->finished = 0;
        session().shownFlag = kFlagGreen;
        session().raceEndStage = kRaceEndRunning;
        PostedMessages board;
        RecordedRace joiner(NetRole::Joiner, 2);
        playAs(NetRole::Joiner);
        deliverEach(joiner, sent);
        EXPECT_EQ(session().shownFlag, c.flag);
        EXPECT_EQ(session().raceEndStage, c.stage);
        EXPECT_EQ(car->finished != 0, c.finished);
        EXPECT_EQ(board.posted, c.posted);
        EXPECT_EQ(board.places, c.places);
    }
}

// The pace car's call at the end of a caution: "One Lap Until Green" on the
// host's message line and, over the link, on the joiner's.
TEST_F(RaceEvents, TheHostsOneLapToGreenIsPostedOnTheJoiner) {
    RecordedRace host(NetRole::Host, 2);
    netRaceInstall(&host);
    playAs(NetRole::Host);
    session().raceLaps = 5;
    raceCar(1)->lapsToGo = 3;
    raceRoots().leader = raceCar(1);
    paceReset();
    paceRegisterHandlers();
    setCarState(raceCar(0), kStatePaceCar, kSubGrid); // out, pacing the field
    flagCautionOn();
    paceLineCrossed(raceCar(0));
    netRaceInstall(nullptr);
    const std::vector<Event> sent = sentEvents();
    ASSERT_EQ(sent, std::vector<Event>{Event(38, kMsgOneLapToGreen)});

    PostedMessages board;
    RecordedRace joiner(NetRole::Joiner, 2);
    playAs(NetRole::Joiner);
    deliverEach(joiner, sent);
    EXPECT_EQ(board.posted, std::vector<int32_t>{kMsgOneLapToGreen});
}

// A car in trouble on both sides, or one in much trouble on the joiner,
// declares a full-course caution on the host.
TEST_F(RaceEvents, TheJoinersTroubleWithTheHostsDeclaresACaution) {
    struct Case {
        int32_t joinerTrouble;
        bool hostBackwards; // trouble level 1
        bool caution;
    };
    const Case cases[] = {
        {0, false, false}, {2, false, false}, {1, true, false},
        {3, false, true},  {2, true, true},   {15, false, true},
    };
    const int32_t yellowFlags = getOption(0, OPT_YELLOW_FLAGS);
    setOption(0, OPT_YELLOW_FLAGS, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joinerTrouble);
        flagsReset();
        RecordedRace host(NetRole::Host, 2);
        netRaceInstall(&host);
        playAs(NetRole::Host);
        raceRoots().leader = raceCar(1);
        raceCar(1)->heading = c.hostBackwards ? int32_t(0x7FFFFFFF) : 0;
        uint8_t p[kPktMaxSize] = {};
        p[0] = PKT_SLAVEPOS;
        p[kPktTick] = 1;
        p[kPktSlaveFlags] = uint8_t(c.joinerTrouble);
        p[kPktSlaveStanding] = 255;
        host.netSyncOnSlavePos(p);
        host.netSyncTick();
        netRaceInstall(nullptr);
        EXPECT_EQ(flagCautionActive(), c.caution);
    }
    raceCar(1)->heading = 0;
    setOption(0, OPT_YELLOW_FLAGS, yellowFlags);
}

// The host enforces the joiner car's penalties at its crossings; the black
// flag and each message go to the joiner, which shows them to its player.
TEST_F(RaceEvents, TheHostsBlackFlagForTheJoinersCarIsShownOnTheJoiner) {
    RecordedRace host(NetRole::Host, 2);
    netRaceInstall(&host);
    playAs(NetRole::Host);
    CarRecord* car = raceCar(2);
    flagAddPenalty(car, kPenaltyPitSpeed);
    sentEvents(); // the bits
    std::vector<Event> messages;
    for (int crossing = 1; crossing <= kPenaltyDisqualifyCrossing; ++crossing) {
        flagEnforcePenalties(car);
        for (const Event& e : sentEvents()) messages.push_back(e);
    }
    netRaceInstall(nullptr);
    EXPECT_EQ(car->reasonOut, kReasonDq);
    // 9 "Exceeded 80 mph In Pit" at every crossing, 12 "You Must Pit" from
    // the third, 23 "You Are Disqualified" at the sixth.
    const std::vector<Event> expected = {Event(36, 9), Event(36, 9), Event(36, 12), Event(36, 9),
                                         Event(36, 12), Event(36, 9), Event(36, 12), Event(36, 9),
                                         Event(36, 23)};
    EXPECT_EQ(messages, expected);

    PostedMessages board;
    car->reasonOut = kReasonRunning;
    session().shownFlag = kFlagGreen;
    RecordedRace joiner(NetRole::Joiner, 2);
    playAs(NetRole::Joiner);
    deliverEach(joiner, messages);
    EXPECT_EQ(session().shownFlag, kFlagBlack);
    EXPECT_EQ(board.posted, (std::vector<int32_t>{9, 9, 12, 9, 12, 9, 12, 9, 23}));
    EXPECT_EQ(car->reasonOut, kReasonDq);
}

// The start of a race: the joiner's race clock takes the host's.
TEST_F(RaceEvents, TheJoinersRaceClockTakesTheHostsAtTheStart) {
    RecordedRace host(NetRole::Host, 2);
    raceSetClock(5000);
    host.mpSetReady(1);
    deliver(MSG_RACE_EVENT, event(33, 0));
    host.mpPollMessages(kPollInRace);
    EXPECT_EQ(sentEvents(), std::vector<Event>{Event(32, 0)});
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].first, MSG_RACE_CLOCK);
    RaceClockMessage clock;
    ASSERT_TRUE(msgReadRaceClock(others[0].second.data(), others[0].second.size(), clock));
    EXPECT_EQ(clock.value, 150);

    RecordedRace joiner(NetRole::Joiner, 2);
    raceSetClock(0);
    deliver(MSG_RACE_CLOCK, others[0].second);
    joiner.mpPollMessages(kPollInRace);
    EXPECT_EQ(raceClockMs(), 5000);
    // The host keeps its own.
    deliver(MSG_RACE_CLOCK, others[0].second);
    host.mpPollMessages(kPollInRace);
    EXPECT_TRUE(host.holds("Dropped malformed message 1013 (6 bytes)"));
}

// A session's start opens the pit lane: the host tells the joiner for its
// car, and the joiner's race marks its car and shows "Pit Open" (a closing
// only clears the mark).
TEST_F(RaceEvents, TheHostOpensThePitLaneToTheJoinersCar) {
    RecordedRace host(NetRole::Host, 2);
    netRaceInstall(&host);
    playAs(NetRole::Host);
    {
        PostedMessages board;
        pitAnnounceOpen();
        EXPECT_EQ(board.posted, std::vector<int32_t>{kMsgPitOpen});
    }
    netRaceInstall(nullptr);
    const std::vector<Event> sent = sentEvents();
    ASSERT_EQ(sent, std::vector<Event>{Event(39, 1)});

    CarRecord* car = raceCar(2);
    car->pitOpenMark = 0;
    PostedMessages board;
    RecordedRace joiner(NetRole::Joiner, 2);
    playAs(NetRole::Joiner);
    deliverEach(joiner, sent);
    EXPECT_EQ(car->pitOpenMark, 1);
    EXPECT_EQ(board.posted, std::vector<int32_t>{kMsgPitOpen});
    deliverEach(joiner, {Event(39, 0)});
    EXPECT_EQ(car->pitOpenMark, 0);
    EXPECT_EQ(board.posted, std::vector<int32_t>{kMsgPitOpen});
    EXPECT_TRUE(joiner.lines.empty());
}

// The host sends the joiner car's stay-behind notice once per change, and
// again after the green flag or cleared penalties have withdrawn it there.
TEST_F(RaceEvents, TheHostSendsTheJoinersStayBehindNoticeWhenItChanges) {
    RecordedRace host(NetRole::Host, 2);
    host.mpSendPenaltyState(2, 0);
    host.mpSendPenaltyState(2, 0);
    host.mpSendPenaltyState(2, 3);
    host.mpSendPenaltyState(3, 1);  // not the joiner's car
    host.mpSendPenaltyState(2, 6);  // outside the field of 6
    host.mpSendPenaltyState(2, -2);
    host.mpSendPenaltiesCleared(2); // the joiner's notice goes with its penalties
    host.mpSendPenaltyState(2, 3);
    host.mpSendPenaltyState(2, -1);
    EXPECT_EQ(sentEvents(), (std::vector<Event>{Event(37, 0), Event(37, 3), Event(35, 0), Event(37, 3), Event(37, -1)}));

    RecordedRace joiner(NetRole::Joiner, 2);
    joiner.mpSendPenaltyState(2, 0);
    EXPECT_TRUE(sentEvents().empty()) << "only the host tells";
}

// What the joiner's player is told with each of the host's position packets
// after the host's events: the notice the host last sent, until the green
// flag or the penalties' clearing withdraws it.
TEST_F(RaceEvents, TheJoinerShowsTheHostsStayBehindNoticeWithEachPacket) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        bool running;
        std::vector<int32_t> posted, stayBehind;
    };
    const Case cases[] = {
        {"no notice", {}, true, {}, {}},
        {"behind the pace car", {{37, 0}}, true, {kMsgStayBehindPace, kMsgStayBehindPace}, {}},
        {"behind car 3", {{37, 3}}, true, {}, {3, 3}},
        {"withdrawn", {{37, 3}, {37, -1}}, true, {}, {}},
        {"the green flag", {{37, 0}, {1, 0}}, true, {}, {}},
        {"the penalties cleared", {{37, 3}, {35, 0}}, true, {}, {}},
        {"penalties standing", {{37, 3}, {35, 1}}, true, {}, {3, 3}},
        {"no network race", {{37, 0}}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flagsReset();
        RecordedRace joiner(NetRole::Joiner, 2);
        playAs(NetRole::Joiner);
        joiner.netSyncStartSession();
        deliverEach(joiner, c.events);
        {
            std::scoped_lock lock(linkMutex());
            linkState().raceRunning = c.running;
        }
        PostedMessages board;
        for (uint8_t tick : {uint8_t(10), uint8_t(12)}) joiner.netSyncOnMasterPos(emptyMasterPacket(tick).data());
        EXPECT_EQ(board.posted, c.posted);
        EXPECT_EQ(board.stayBehind, c.stayBehind);
        EXPECT_TRUE(joiner.lines.empty());
        std::scoped_lock lock(linkMutex());
        linkState().raceRunning = true;
    }
}

// A peer of the older version (index 0, from the login) takes the whole
// field's caution as a car's and keeps no race clock.
TEST_F(RaceEvents, AnOlderPeerTakesTheCautionAsACarsAndNoRaceClock) {
    struct Case {
        int32_t version;
        Event caution;
        bool clock;
    };
    const Case cases[] = {{1, {7, 0}, true}, {0, {2, 900}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordedRace host(NetRole::Host, 2);
        host.mpSetPeerVersion(c.version);
        playAs(NetRole::Host);
        host.netSyncStartSession();
        others.clear();
        deliver(MSG_RACE_EVENT, event(33, 0));
        host.mpPollMessages(kPollInRace);
        EXPECT_EQ(sentEvents(), std::vector<Event>{Event(32, 0)});
        EXPECT_EQ(others.size(), c.clock ? 1u : 0u);
        session().shownFlag = kFlagYellow;
        host.netSyncTick();
        EXPECT_EQ(sentEvents(), std::vector<Event>{c.caution});
        session().shownFlag = kFlagNone;
    }
}

TEST_F(RaceEvents, EventsOutOfRangeOrForTheOtherSideAreDroppedAndLogged) {
    struct Case {
        NetRole receiver;
        int32_t peerSlot;
        int16_t kind;
        int32_t value;
    };
    const Case cases[] = {
        {NetRole::Host, 2, 34, 2},      // a pit request is 0 or 1
        {NetRole::Host, 2, 34, -1},
        {NetRole::Joiner, 2, 34, 1},    // the host sends no pit request
        {NetRole::Host, 7, 34, 1},      // a joiner's slot outside the field of 6
        {NetRole::Host, 40, 34, 1},
        {NetRole::Joiner, 2, 35, 2},    // bit 2 is no penalty
        {NetRole::Joiner, 2, 35, -1},
        {NetRole::Joiner, 2, 35, 64},
        {NetRole::Host, 2, 35, 1},      // the joiner gives no penalties
        {NetRole::Host, 2, 36, 9},      // nor penalty messages
        {NetRole::Host, 2, 3, 0},       // nor flags
        {NetRole::Host, 2, 6, 0},
        {NetRole::Joiner, 2, 3, 1},     // a flag carries no value
        {NetRole::Joiner, 2, 6, -1},
        {NetRole::Host, 2, 40, 1},      // nor places
        {NetRole::Joiner, 2, 40, 0},    // a place is 1 up to the 5 cars of the field
        {NetRole::Joiner, 2, 40, 6},
        {NetRole::Joiner, 2, 40, -1},
        {NetRole::Host, 2, 38, 8},      // nor race control's messages
        {NetRole::Joiner, 2, 38, 27},   // a message line id is 0 up to 26
        {NetRole::Joiner, 2, 38, -1},
        {NetRole::Host, 2, 37, 0},      // nor stay-behind notices
        {NetRole::Joiner, 2, 37, -2},   // a notice is -1, 0 or a slot of the field of 6
        {NetRole::Joiner, 2, 37, 6},
        {NetRole::Host, 2, 39, 1},      // nor the pit lane's opening
        {NetRole::Joiner, 2, 39, 2},    // open is 1, closed 0
        {NetRole::Joiner, 2, 39, -1},
    };
    for (const Case& c : cases) {
        RecordedRace race(c.receiver, c.peerSlot);
        playAs(c.receiver);
        flagsReset();
        pitReset();
        raceCar(2)->pitOpenMark = 0;
        PostedMessages board;
        session().shownFlag = kFlagGreen;
        session().raceEndStage = kRaceEndRunning;
        deliver(MSG_RACE_EVENT, event(c.kind, c.value));
        EXPECT_EQ(race.mpPollMessages(kPollInRace), 1);
        EXPECT_TRUE(race.holds("Dropped malformed message 1009 (6 bytes)")) << c.kind << " " << c.value;
        EXPECT_EQ(session().shownFlag, kFlagGreen) << c.kind << " " << c.value;
        EXPECT_EQ(session().raceEndStage, kRaceEndRunning) << c.kind << " " << c.value;
        EXPECT_EQ(raceCar(2)->finished, 0) << c.kind << " " << c.value;
        EXPECT_EQ(raceCar(2)->pitOpenMark, 0) << c.kind << " " << c.value;
        // Nothing is posted, nor told with the host's next packet.
        if (c.receiver == NetRole::Joiner) race.netSyncOnMasterPos(emptyMasterPacket(1).data());
        EXPECT_TRUE(board.posted.empty()) << c.kind << " " << c.value;
        EXPECT_TRUE(board.stayBehind.empty()) << c.kind << " " << c.value;
        for (int32_t slot = 0; slot < 6; ++slot) {
            EXPECT_EQ(flagPenaltyBits(raceCar(slot)), 0u) << c.kind << " " << c.value;
            EXPECT_EQ(pitRequested(slot), 0) << c.kind << " " << c.value;
            EXPECT_EQ(race.mpCarPitFlag(slot), 0) << c.kind << " " << c.value;
        }
    }
}


// At each of its driving sessions' start the joiner sends the values of the
// circuit it has loaded; the host compares them with its own (as its own
// session starts when they come between its sessions) and tells the
// joiner's player of a difference. Its own transcript stays as it was.
TEST_F(RaceEvents, TheHostTellsAJoinerOnAnotherCircuitItsTrackIsIncompatible) {
    const auto info = [](const std::string& text) {
        trackReadInfoText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    const std::string hosts = "SPDWY 0\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n";
    struct Case {
        const char* joiners;
        bool incompatible;
        bool betweenSessions = false; // of the host
    };
    const Case cases[] = {
        {"SPDWY 0\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n", false},
        {"SPDWY 1\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n", true},
        {"SPDWY 0\r\nTIRES 40001 5100 76000001 32768 5000 76000000 9\r\n", true},
        {"SPDWY 0\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n", false, true},
        {"SPDWY 1\r\nTIRES 40000 5100 76000001 32768 5000 76000000 9\r\n", true, true},
    };
    const auto chatSent = [this] {
        std::vector<std::string> chat;
        for (const auto& [id, body] : sent()) {
            std::string text;
            if (id == MSG_CHAT && msgReadChat(body.data(), body.size(), text)) chat.push_back(text);
        }
        return chat;
    };
    for (const Case& c : cases) {
        info(c.joiners);
        RecordedRace joiner(NetRole::Joiner, 2);
        Bytes check;
        {
            const Installed installed(joiner);
            playAs(NetRole::Joiner);
            joiner.netSyncStartSession();
            sentEvents();
        }
        for (const auto& [id, body] : others)
            if (id == MSG_TRACK_CHECK) check = body;
        others.clear();
        ASSERT_EQ(check.size(), kTrackConditionsBytes) << c.joiners;

        info(hosts);
        RecordedRace host(NetRole::Host, 2);
        {
            std::scoped_lock lock(linkMutex());
            linkState().raceRunning = !c.betweenSessions;
        }
        deliver(MSG_TRACK_CHECK, check);
        EXPECT_EQ(host.mpPollMessages(c.betweenSessions ? kPollBetweenRaces : kPollInRace), 1) << c.joiners;
        EXPECT_EQ(host.endRequest(), 0) << c.joiners;
        std::vector<std::string> chat = chatSent();
        if (c.betweenSessions) {
            EXPECT_TRUE(chat.empty()) << c.joiners;
            playAs(NetRole::Host);
            host.netSyncStartSession();
            chat = chatSent();
        }
        EXPECT_EQ(chat, c.incompatible ? std::vector<std::string>{"Incompatible track!"} : std::vector<std::string>{})
            << c.joiners;
        // Compared once.
        host.netSyncStartSession();
        EXPECT_TRUE(chatSent().empty()) << c.joiners;
        EXPECT_FALSE(host.holds("Incompatible track!")) << c.joiners;
    }
    trackInfoDefaults();
}
// The host's position packets: a field of 40 spread round the oval, the
// joiner's car far from the host's.
class HostPackets : public RaceEvents {
protected:
    void SetUp() override {
        RaceEvents::SetUp();
        carSessionSetup().carCount = 40;
        raceInitCars();
        // 60000 apart: slot 1 (the host) is more than seven cars from slot
        // 20 (the joiner).
        netRaceRoadInSlotOrder(60000);
        for (int32_t slot = 1; slot < 40; ++slot) raceCar(slot)->damage = uint32_t(slot) * 0x101u;
        playAs(NetRole::Host);
    }
    static std::vector<DecodedEntry> entries(const uint8_t* packet) {
        std::vector<DecodedEntry> out;
        for (int32_t i = 0; i < kPosEntriesPerPacket; ++i)
            out.push_back(posReadEntry(packet + kPktMasterEntries + i * kPosEntrySize));
        return out;
    }
};

TEST_F(HostPackets, EveryPacketCarriesTheHostsCarAndNeverTheJoiners) {
    RecordedRace host(NetRole::Host, 20);
    for (int32_t t = 1; t < 256; t += 2) {
        raceLoopSetTickCounter(uint8_t(t));
        uint8_t p[kPktMaxSize] = {};
        host.netSyncBuildMasterPos(p);
        int hostCar = 0, joinerCar = 0, positions = 0;
        for (const DecodedEntry& e : entries(p)) {
            if (e.kind != EntryKind::Position) continue;
            ++positions;
            hostCar += e.position.slot == 1;
            joinerCar += e.position.slot == 20;
        }
        EXPECT_EQ(hostCar, 1) << "tick " << t;
        EXPECT_EQ(joinerCar, 0) << "tick " << t;
        EXPECT_GE(positions, 6) << "tick " << t;
    }
}

// The control entries go round the field, each car's damage with its
// order; the joiner takes every car's damage but its own car's.
TEST_F(HostPackets, TheJoinerTakesEveryOtherCarsDamageFromTheHostsPackets) {
    RecordedRace host(NetRole::Host, 20);
    std::vector<uint8_t> damaged(40, 0);
    std::vector<std::vector<uint8_t>> packets;
    for (int32_t t = 1; t < 2 * 4 * 40 * 4; t += 2) {
        raceLoopSetTickCounter(uint8_t(t));
        std::vector<uint8_t> p(static_cast<size_t>(kPktMaxSize), 0);
        host.netSyncBuildMasterPos(p.data());
        for (const DecodedEntry& e : entries(p.data()))
            if (e.kind == EntryKind::Damage) {
                ASSERT_LT(e.damageSlot, 40);
                EXPECT_EQ(e.damage, uint32_t(e.damageSlot) * 0x101u);
                damaged[size_t(e.damageSlot)] = 1;
            }
        packets.push_back(p);
    }
    for (int32_t slot = 1; slot < 40; ++slot) EXPECT_EQ(damaged[size_t(slot)], 1) << "slot " << slot;

    for (int32_t slot = 0; slot < 40; ++slot) raceCar(slot)->damage = 0;
    RecordedRace joiner(NetRole::Joiner, 20);
    raceRoots().player = raceCar(20);
    uint8_t t = 1;
    for (std::vector<uint8_t>& p : packets) {
        p[kPktTick] = t; // each packet newer than the last
        t = uint8_t(t + 2);
        joiner.netSyncOnMasterPos(p.data());
    }
    for (int32_t slot = 1; slot < 40; ++slot)
        EXPECT_EQ(raceCar(slot)->damage, slot == 20 ? 0u : uint32_t(slot) * 0x101u) << "slot " << slot;
}

} // namespace
