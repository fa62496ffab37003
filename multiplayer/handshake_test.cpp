// Login and track exchange over the link, against a scripted peer at the
// far end of an in-memory line: the peer is an ARQ channel of its own whose
// packets a pump thread carries across, as the other copy's link would.
#include "multiplayer/handshake.h"

#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/link_testing.h"
#include "multiplayer/login.h"
#include "multiplayer/modem.h"
#include "multiplayer/packets.h"
#include "multiplayer/racemsg.h"
#include "multiplayer/serial.h"
#include "platform/win/msgbox.h"
#include "platform/wire/wire.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/hometree_testing.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// Collects the chat lines logged through RaceLink. The test thread logs from inside the handshake
// calls, while the pump thread can log from a link step, so the list has its own mutex.
class Transcript : public RaceLink {
public:
    void chatLogLine(const char* text) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    }
    // Compares whole lines, not parts: the "Howdy to" and "You are" lines end in a newline and
    // must be asked for with it.
    bool holds(const std::string& text) {
        std::lock_guard lock(mutex);
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Lets a blocking handshake call run on the test thread while a pump thread steps the local link
// and the scripted peer. A test can queue the peer's messages before the call, since the pump
// carries both directions until TearDown stops it.
class Handshake : public HomeTree {
protected:
    void SetUp() override {
        HomeTree::SetUp();
        carResetModule();
        trackListReset();
        ASSERT_EQ(libInit(), 0);
        // Slot n gets car 10 + n, so slot 1, the local driver's, is "Driver B" ('b') in car 11,
        // and slot 3 is "Driver D" in car 13. The names and car numbers expected by the login
        // tests follow from this.
        for (int n = 0; n < 4; ++n) {
            RosterDriver d;
            d.carNumber = 10 + n;
            d.name = std::string("Driver ") + char('A' + n);
            d.nickname = std::string(1, char('a' + n));
            rosterSetDriver(n, d);
        }
        rosterSetCarSetCount(4);
        setOption(0, OPT_RACE_LENGTH, 50);
        winResetMessageBoxes();
        raceSetLink(&transcript);
        linkSetCancel(false);
        memoryLinkOpen(line);
        peer.reset();
        // Needed when SetUp runs a second time within one test: the TearDown before it has left
        // done true, and the new pump would end at once.
        done = false;
        // Started last, because its first step already uses the link, the line and the peer
        // prepared above.
        pump = std::thread([this] {
            while (!done.load()) {
                step();
                // Paces a tick at 2 ms or more, so the 150 silent ticks that end a wait pass in
                // roughly 0.3 seconds.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void TearDown() override {
        done = true;
        // The pump must have ended before the line is closed and the transcript detached, because
        // a step in progress uses both.
        pump.join();
        memoryLinkClose();
        raceSetLink(nullptr);
        winResetMessageBoxes();
        trackListReset();
        carResetModule();
        HomeTree::TearDown();
    }

    // One tick of both sides: the local link's steps, then the peer's.
    void step() {
        {
            // The link lock is given up before the peer's is taken, so a step waiting for a test
            // that holds peerMutex does not keep the link locked meanwhile.
            std::scoped_lock lock(linkMutex());
            linkReceiveTick();
            linkSendTick();
        }
        std::lock_guard peerLock(peerMutex);
        Bytes sent;
        {
            std::lock_guard lock(line.mutex);
            // Swapping with an empty buffer takes the waiting bytes in one move and holds the
            // line's lock only briefly.
            sent.swap(line.fromPort);
        }
        fromLocal.insert(fromLocal.end(), sent.begin(), sent.end());
        takeFrames();
        // A silent peer still takes in the local bytes but sends no acknowledgement, block or
        // keep-alive, so the local link soon has nothing to dispatch and its ticksSinceGood
        // climbs.
        if (silent) return;
        uint8_t p[kPktMaxSize];
        Bytes out;
        // Builds the same frame as linkSendPacket, with the CRC stored before the packet is
        // copied. The frames collect in out and go onto the line together at the end of the step.
        const auto frame = [&out, &p](int32_t size) {
            pktSetCrc(p, size);
            out.insert(out.end(), {0x10, 0x10});
            out.insert(out.end(), p, p + size);
            out.push_back(0x10);
        };
        for (int32_t size; (size = peer.sendAck(p)) != 0;) frame(size);
        // The 4 stands where the local link passes its latency, so the peer repeats an
        // unacknowledged block after 4 ticks instead of the link's default 15.
        for (int32_t size; (size = peer.sendBlock(peerTick, 4, p)) != 0;) frame(size);
        // Every eighth step is far inside the 150 ticks. The 8-bit counter wraps from 255 to 0,
        // and as 256 is a multiple of 8 the spacing stays even.
        if (++peerTick % 8 == 0) { // keep-alive
            // The buffer still holds whatever acknowledgement or block was last written into it,
            // so it is cleared before reuse.
            std::memset(p, 0, sizeof p);
            p[0] = PKTNULL;
            frame(pktSize(PKTNULL));
        }
        std::lock_guard lock(line.mutex);
        line.toPort.insert(line.toPort.end(), out.begin(), out.end());
    }

    // Cuts the local side's frames (10 10, packet, 10) and hands the ARQ
    // packets to the peer; what the peer completes is kept.
    void takeFrames() {
        // Marks the first byte not yet used up. After a packet it points at that frame's closing
        // 10: with the next frame's 10 10 behind it, the scan matches right there and the search
        // for the type byte skips the third 10.
        size_t at = 0;
        for (;;) {
            while (at + 1 < fromLocal.size() && !(fromLocal[at] == 0x10 && fromLocal[at + 1] == 0x10)) ++at;
            size_t type = at + 2;
            while (type < fromLocal.size() && fromLocal[type] == 0x10) ++type;
            // Without a type byte the bytes from at on stay for the next step. If no sync pair was
            // found, at has stopped on the last byte, which is kept because it may be the first
            // half of one.
            if (type >= fromLocal.size()) break;
            const size_t size = size_t(pktSize(fromLocal[type]));
            // A packet whose body is still arriving is left in place, sync bytes included, and cut
            // again from the same position in the next step.
            if (size == 0 || type + size > fromLocal.size()) break;
            const uint8_t* packet = fromLocal.data() + type;
            if (packet[0] == PKT_ARQ_ACK) peer.onAck(packet);
            else if (packet[0] == PKT_ARQ_DATA_NEW || packet[0] == PKT_ARQ_DATA) peer.onData(packet);
            at = type + size;
        }
        fromLocal.erase(fromLocal.begin(), fromLocal.begin() + std::ptrdiff_t(std::min(at, fromLocal.size())));
        // At most one message is taken per step. Its id is peeked before the read, since
        // readMessage answers just the length, to which the buffer is then cut.
        if (peer.peekMessageId() != 0) {
            Bytes m(kArqMaxMessage);
            const int32_t id = peer.peekMessageId();
            m.resize(size_t(peer.readMessage(0, m.data(), int32_t(m.size()))));
            received.emplace_back(id, std::move(m));
        }
    }

    void peerSends(int32_t id, Bytes body) {
        std::lock_guard lock(peerMutex);
        // The channel is given a bare pointer to the body, so the body is kept here: push_back on
        // a deque leaves the earlier elements in place, and their pointers hold for the life of
        // the fixture.
        peerMessages.push_back(std::move(body));
        ASSERT_NE(peer.sendMessage(peerMessages.back().data(), id, int32_t(peerMessages.back().size()), false), 0);
    }
    void peerLogsIn(const LoginMessage& m) {
        Bytes b(kMsgLoginSize);
        msgWriteLogin(m, b.data());
        peerSends(MSG_LOGIN, b);
    }
    static int32_t linkReceived() {
        std::scoped_lock lock(linkMutex());
        return linkState().received;
    }
    static bool peerHas(const char* folder) {
        return (trackEntry(trackFindDir(folder)).availability & kTrackPeerHasIt) != 0;
    }
    std::string lastBox() const {
        return winMessageBoxLog().empty() ? std::string() : winMessageBoxLog().back().text;
    }
    // Puts a track folder into the test's tree; it enters the track list when trackScanDirs runs
    // afterwards.
    void circuit(const std::string& folder, const std::string& name) {
        put("c/TRACKS/" + folder + "/" + folder + ".txt", "TNAME " + name + "\r\nRELS  100\r\n");
    }

    // A track-list body naming (folder, display name) pairs.
    static Bytes trackList(std::initializer_list<const char*> pairs) {
        // A 34-byte head, then zero-terminated strings: byte 0 is the track count, and from byte 4
        // on there is one availability flag per track. The pairs AAA/First and BBB/Second give
        // b[0] = 2, flags in b[4] and b[5], and 34 + 4 + 6 + 4 + 7 = 55 bytes.
        Bytes b(34, 0);
        b[0] = uint8_t(pairs.size() / 2);
        for (size_t i = 0; i < pairs.size() / 2; ++i) b[4 + i] = kTrackPeerHasIt;
        for (const char* s : pairs) b.insert(b.end(), s, s + std::strlen(s) + 1);
        return b;
    }
    void threeCircuits() {
        circuit("AAA", "First");
        circuit("BBB", "Second");
        circuit("CCC", "Third");
        ASSERT_EQ(trackScanDirs(), 0);
    }
    static Bytes choice(const char* folder, uint8_t final) {
        TrackChoiceMessage m;
        // The race length 30 differs from the 50 of SetUp, so a test can tell that the joiner took
        // it over.
        m.carCount = 12, m.peerSlot = 2, m.failures = 1, m.yellows = 1, m.final = final, m.raceLength = 30;
        m.folder = folder;
        Bytes b(kMsgTrackChoiceSize);
        msgWriteTrackChoice(m, b.data());
        return b;
    }

    WireMemoryLine line;
    Transcript transcript;
    // Guards what the pump's peer half shares with the tests: the channel, the silent flag, the
    // queued bodies and the received messages.
    std::mutex peerMutex;
    ArqChannel peer;
    uint8_t peerTick = 0;
    bool silent = false;
    Bytes fromLocal;
    std::deque<Bytes> peerMessages;
    std::vector<std::pair<int32_t, Bytes>> received;
    // Atomic because TearDown sets it while the pump reads it, with no lock held.
    std::atomic<bool> done{false};
    std::thread pump;
};

TEST_F(Handshake, HostTakesTheJoinersNamesIntoThePeerSlot) {
    // The third argument carries a car number when a joiner logs in and a slot when a host does.
    // Here 0x80 | 13 is 141: the low bits ask for car 13, and slot 2, which began as car 12, ends
    // with that number.
    peerLogsIn(loginMessage(NetRole::Joiner, 0, 0x80 | 13, "Bob Sample", "Bobby"));
    LoginOutcome out;
    out.peerSlot = 2;
    ASSERT_TRUE(mpLogin(NetRole::Host, out)) << lastBox();
    EXPECT_EQ(out.versionIndex, 1);
    EXPECT_EQ(rosterDriverName(2), "Bob Sample");
    EXPECT_EQ(rosterNickname(2), "Bobby");
    EXPECT_EQ(rosterDriverName(1), "Driver B");
    EXPECT_EQ(rosterCarNumber(2), 13) << "the joiner asked for car 13";
    EXPECT_TRUE(transcript.holds("Howdy to Bob Sample ('Bobby') in car #13\n"));

    // The pump is still running and may add to received, so the lock is held while the list is
    // read.
    std::lock_guard lock(peerMutex);
    ASSERT_FALSE(received.empty());
    LoginMessage mine;
    ASSERT_TRUE(msgReadLogin(received[0].second.data(), received[0].second.size(), mine));
    EXPECT_EQ(mine.role, "MASTER");
    EXPECT_EQ(mine.peerSlot, 2);
    EXPECT_EQ(mine.raceLength, 50);
    EXPECT_EQ(mine.driverName, "Driver B");
}

// Car numbers stay with the slots while the names move: Driver B goes from slot 1 to slot 3 and so
// drives car 13, and the host takes slot 1 with car 11. The host's length of 75 replaces the local
// 50.
TEST_F(Handshake, JoinerMovesToItsSlotAndTakesTheHostsRaceLength) {
    peerLogsIn(loginMessage(NetRole::Host, 75, 3, "Hal Host", "Hal"));
    LoginOutcome out;
    ASSERT_TRUE(mpLogin(NetRole::Joiner, out)) << lastBox();
    EXPECT_EQ(out.peerSlot, 3);
    EXPECT_EQ(rosterDriverName(3), "Driver B");
    EXPECT_EQ(rosterNickname(3), "b");
    EXPECT_EQ(rosterDriverName(1), "Hal Host");
    EXPECT_EQ(rosterNickname(1), "Hal");
    EXPECT_EQ(getOption(0, OPT_RACE_LENGTH), 75);
    EXPECT_TRUE(transcript.holds("Howdy to Hal Host ('Hal') in car #11\n"));
    EXPECT_TRUE(transcript.holds("You are Driver B ('b') in car #13\n"));
}

TEST_F(Handshake, RefusedLoginsShowTheirTextAndChangeNoSlot) {
    // An otherwise valid joiner login in a buffer one byte too long, so that the length alone is
    // what gets it refused.
    const auto wrongLength = [] {
        Bytes b(kMsgLoginSize + 1);
        msgWriteLogin(loginMessage(NetRole::Joiner, 0, 0, "X", "x"), b.data());
        return b;
    };
    LoginMessage alien = loginMessage(NetRole::Joiner, 0, 0, "X", "x");
    alien.version = "OTHER GAME 1.0";
    const struct {
        const char* why;
        NetRole self;
        int32_t id;
        Bytes body;
        const char* box;
    } rows[] = {
        {"both answered", NetRole::Host, MSG_LOGIN, {}, "Both players answered       Someone needs to dial"},
        {"another program", NetRole::Host, MSG_LOGIN, {}, "Remote not KestCar II!"},
        {"a chat line first", NetRole::Host, MSG_CHAT, msgWriteChat("hi"), "Remote not available"},
        {"a login one byte long", NetRole::Host, MSG_LOGIN, wrongLength(), "Remote version incompatible"},
        {"a host giving the joiner slot 1", NetRole::Joiner, MSG_LOGIN, {},
         "Remote gave a car slot outside the field"},
        {"a host giving a slot beyond the 40 cars", NetRole::Joiner, MSG_LOGIN, {},
         "Remote gave a car slot outside the field"},
    };
    Bytes bodies[std::size(rows)];
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Rows with an empty body get theirs here: row 0 sends a host's login to a host, row 1 the
        // other program's, row 4 offers slot 1, where the joiner puts the host, and row 5 slot 40,
        // one past the end when 40 slots count from 0.
        LoginMessage m = i == 1 ? alien : loginMessage(NetRole::Host, 0, i == 4 ? 1 : 40, "X", "x");
        bodies[i] = rows[i].body.empty() ? Bytes(kMsgLoginSize) : rows[i].body;
        if (rows[i].body.empty()) msgWriteLogin(m, bodies[i].data());
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The test framework has already run SetUp for the first row. Later rows restart the link,
        // the peer's channel and the roster, so the names and the box checked belong to the row at
        // hand.
        if (i > 0) {
            TearDown();
            SetUp();
        }
        peerSends(rows[i].id, bodies[i]);
        LoginOutcome out;
        out.peerSlot = 2;
        EXPECT_FALSE(mpLogin(rows[i].self, out)) << rows[i].why;
        EXPECT_EQ(lastBox(), rows[i].box) << rows[i].why;
        for (int n = 1; n < 4; ++n)
            EXPECT_EQ(rosterDriverName(n), std::string("Driver ") + char('A' + n)) << rows[i].why;
    }
}

// Silence counts against a peer only once it has been heard, so the test first waits for a
// dispatched packet, the keep-alive of the peer's eighth step. Without that wait the peer could
// turn silent before it had spoken at all.
TEST_F(Handshake, APeerFallingSilentEndsTheLoginWait) {
    // Its keep-alives come in for a while, then nothing.
    while (linkReceived() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(peerMutex);
        silent = true;
    }
    LoginOutcome out;
    out.peerSlot = 2;
    EXPECT_FALSE(mpLogin(NetRole::Host, out));
    EXPECT_EQ(lastBox(), "Remote not available");
}

TEST_F(Handshake, TrackExchangeMarksTheTracksBothSidesHave) {
    circuit("AAA", "First");
    circuit("BBB", "Second");
    circuit("CCC", "Third");
    ASSERT_EQ(trackScanDirs(), 0);
    // The peer has AAA and CCC (in another case) and one we lack.
    Bytes theirs(34, 0);
    theirs[0] = 3;
    theirs[4] = theirs[5] = theirs[6] = kTrackPeerHasIt;
    for (const char* s : {"AAA", "First", "ccc", "THIRD", "ZZZ", "Elsewhere"})
        theirs.insert(theirs.end(), s, s + std::strlen(s) + 1);
    peerSends(MSG_TRACKS, theirs);
    ASSERT_TRUE(mpExchangeTracks()) << lastBox();
    EXPECT_TRUE(peerHas("AAA"));
    EXPECT_FALSE(peerHas("BBB"));
    EXPECT_TRUE(peerHas("CCC"));
    EXPECT_TRUE(transcript.holds("Sending track information"));

    std::lock_guard lock(peerMutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, MSG_TRACKS);
    uint8_t mine[kMsgTracksMax];
    // The list is packed again after the exchange has set the peer marks, and must still match
    // byte for byte what was sent.
    const int size = trackListPack(mine, int(sizeof mine));
    EXPECT_EQ(received[0].second, Bytes(mine, mine + size));
}

// The one entry sent is complete and names a track we have, yet AAA must stay unmarked: the list
// is refused as a whole.
TEST_F(Handshake, TrackExchangeRefusesAListThatDoesNotFitItsBytes) {
    circuit("AAA", "First");
    ASSERT_EQ(trackScanDirs(), 0);
    Bytes forged(34, 0);
    forged[0] = 2; // two tracks announced, one sent
    forged[4] = forged[5] = kTrackPeerHasIt;
    for (const char* s : {"AAA", "First"}) forged.insert(forged.end(), s, s + std::strlen(s) + 1);
    peerSends(MSG_TRACKS, forged);
    EXPECT_FALSE(mpExchangeTracks());
    EXPECT_EQ(lastBox(), "Remote Not Available");
    EXPECT_FALSE(peerHas("AAA"));
}

// The search starts at the current track and goes round the list. With BBB current and AAA and CCC
// shared it takes CCC, although AAA stands earlier; with CCC current and AAA shared it wraps to
// AAA.
TEST_F(Handshake, HostChoosesTheFirstSharedTrackFromTheCurrentOne) {
    threeCircuits();
    const struct {
        const char* why;
        Bytes peerHas;
        const char* current;
        const char* chosen; // null: none
    } rows[] = {
        {"the current track is shared", trackList({"AAA", "First", "BBB", "Second"}), "BBB", "BBB"},
        {"the next shared one after it", trackList({"AAA", "First", "CCC", "Third"}), "BBB", "CCC"},
        {"round the end of the list", trackList({"AAA", "First"}), "CCC", "AAA"},
        {"no common track", trackList({"ZZZ", "Elsewhere"}), "AAA", nullptr},
    };
    for (const auto& r : rows) {
        {
            std::lock_guard lock(peerMutex);
            // Drops the previous row's choice, so that the wait below ends on this row's message.
            received.clear();
        }
        // Clears the peer marks of the previous row. The current track is looked up after the new
        // scan, because its index refers to the new list.
        trackListReset();
        ASSERT_EQ(trackScanDirs(), 0);
        ASSERT_EQ(trackListMerge(r.peerHas.data(), r.peerHas.size()), 0) << r.why;
        trackSetCurrent(trackFindDir(r.current));
        winResetMessageBoxes();
        setOption(0, OPT_CAR_COUNT, 12);
        const int32_t got = mpChooseTrack(NetRole::Host, 3);
        if (!r.chosen) {
            EXPECT_EQ(got, -1) << r.why;
            EXPECT_EQ(lastBox(), "No Common tracks available!") << r.why;
            continue;
        }
        ASSERT_EQ(got, trackFindDir(r.chosen)) << r.why;
        // The joiner hears of it once acknowledged.
        for (int i = 0; i < 200; ++i) {
            {
                // The lock ends with this inner block, before the sleep; held any longer it would
                // stop the pump from delivering the message. The wait gives up after 200 rounds of
                // 2 ms, at least 0.4 seconds.
                std::lock_guard lock(peerMutex);
                if (!received.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::lock_guard lock(peerMutex);
        ASSERT_FALSE(received.empty()) << r.why;
        TrackChoiceMessage m;
        ASSERT_TRUE(msgReadTrackChoice(received.back().second.data(), received.back().second.size(), m)) << r.why;
        EXPECT_EQ(m.folder, r.chosen) << r.why;
        EXPECT_EQ(m.final, 1) << r.why;
        EXPECT_EQ(m.peerSlot, 3) << r.why;
        EXPECT_EQ(m.carCount, 12) << r.why;
    }
}

// "hello" and its terminator make the 6 bytes named in the transcript. The choice of BBB has final
// 0 and does not end the wait; CCC with final 1 does, and its index is the answer.
TEST_F(Handshake, JoinerTakesTheHostsChoiceAndDropsWhatElseComes) {
    threeCircuits();
    peerSends(MSG_CHAT, msgWriteChat("hello"));
    peerSends(MSG_TRACK_CHOICE, Bytes(kMsgTrackChoiceSize, 0)); // one car: refused
    peerSends(MSG_TRACK_CHOICE, choice("BBB", 0));
    peerSends(MSG_TRACK_CHOICE, choice("CCC", 1));
    EXPECT_EQ(mpChooseTrack(NetRole::Joiner, 2), trackFindDir("CCC")) << lastBox();
    EXPECT_EQ(getOption(0, OPT_CAR_COUNT), 12);
    EXPECT_EQ(getOption(0, OPT_RACE_LENGTH), 30);
    EXPECT_EQ(getOption(0, OPT_YELLOW_FLAGS), 1);
    EXPECT_TRUE(transcript.holds("Dropped message 1021 of 6 bytes while choosing tracks"));
    EXPECT_TRUE(transcript.holds("Dropped message 1003 of 19 bytes while choosing tracks"));
}

TEST_F(Handshake, JoinerRefusesAFinalChoiceItDoesNotHave) {
    threeCircuits();
    peerSends(MSG_TRACK_CHOICE, choice("ZZZ", 1));
    EXPECT_EQ(mpChooseTrack(NetRole::Joiner, 2), -1);
    EXPECT_EQ(lastBox(), "Selected Track ZZZ Not Installed!");
}

} // namespace
