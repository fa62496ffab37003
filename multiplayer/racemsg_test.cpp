// The race messages: each writer read back by its reader, the layouts at
// their byte offsets, and what the readers refuse from the other copy.
#include "multiplayer/racemsg.h"

#include "support/packing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the writer against fixed offsets before reading back, because a writer and a reader that
// shared one wrong offset would still agree with each other. The offsets follow from the field
// sizes: the 26-byte driver name at 32 ends at 58, and the 11-byte short name at 58 ends at 69,
// the message size.
TEST(RaceMessages, LoginRoundTripsAtItsOffsets) {
    LoginMessage m{"MASTER", "KEST    VII.0.1", 3, 0x85, "Ann Example", "Annie"};
    uint8_t out[kMsgLoginSize];
    msgWriteLogin(m, out);
    EXPECT_STREQ(reinterpret_cast<char*>(out), "MASTER");
    EXPECT_STREQ(reinterpret_cast<char*>(out + 8), "KEST    VII.0.1");
    EXPECT_EQ(packGetU16(out + 28), 3);
    // 0x85 is bit 7 plus 5, a claim for car number 5; the byte has to cross unchanged, flag
    // included.
    EXPECT_EQ(out[30], 0x85);
    EXPECT_STREQ(reinterpret_cast<char*>(out + 32), "Ann Example");
    EXPECT_STREQ(reinterpret_cast<char*>(out + 58), "Annie");
    LoginMessage back;
    ASSERT_TRUE(msgReadLogin(out, sizeof out, back));
    EXPECT_EQ(back.role, m.role);
    EXPECT_EQ(back.version, m.version);
    EXPECT_EQ(back.raceLength, 3);
    EXPECT_EQ(back.peerSlot, 0x85);
    EXPECT_EQ(back.driverName, m.driverName);
    EXPECT_EQ(back.shortName, m.shortName);
}

TEST(RaceMessages, TextsWithoutTheirNulAreCutInsideTheirFields) {
    uint8_t login[kMsgLoginSize];
    // With no NUL anywhere, each login text is cut one byte short of its field: 7 of 8, 15 of 16,
    // 25 of 26 and 10 of 11.
    std::memset(login, 'x', sizeof login);
    LoginMessage m;
    ASSERT_TRUE(msgReadLogin(login, sizeof login, m));
    EXPECT_EQ(m.role.size(), 7u);
    EXPECT_EQ(m.version.size(), 15u);
    EXPECT_EQ(m.driverName.size(), 25u);
    EXPECT_EQ(m.shortName.size(), 10u);

    uint8_t choice[kMsgTrackChoiceSize] = {};
    // The car count at byte 2 and the slot at byte 3 must be in range, or the message would be
    // refused whatever its folder; slot 2 lies inside 2..9 for 10 cars.
    choice[2] = 10, choice[3] = 2;
    std::memset(choice + 8, 'T', 9);
    TrackChoiceMessage c;
    ASSERT_TRUE(msgReadTrackChoice(choice, sizeof choice, c));
    EXPECT_EQ(c.folder, "TTTTTTTTT");

    Bytes names = msgWriteNames({{3, "", ""}});
    // The fill starts at byte 4 so that the count and the slot written by msgWriteNames survive;
    // an 'n' in the slot would be 110, beyond the 10 cars, and the record would be refused.
    std::memset(names.data() + 4, 'n', kMsgNameRecordSize - 4);
    std::vector<NameRecord> records;
    ASSERT_TRUE(msgReadNames(names.data(), names.size(), 10, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].driverName.size(), 25u);
    EXPECT_EQ(records[0].shortName.size(), 9u);

    // 1024 bytes is the longest chat accepted; without a NUL its text stops at 1023.
    const Bytes chat(kMsgChatMax, 'c');
    std::string text;
    ASSERT_TRUE(msgReadChat(chat.data(), chat.size(), text));
    EXPECT_EQ(text.size(), kMsgChatMax - 1);
}

// Each message is read into a fresh struct, whose defaults, such as a car count of 2 or a margin
// of -1, differ from the values written, so a field the reader skipped shows as a mismatch.
TEST(RaceMessages, EveryWriterIsReadBackAsWritten) {
    TrackChoiceMessage c{7, 12, 4, 1, 1, 0, 1, "LAKEVIEW", 2};
    uint8_t cb[kMsgTrackChoiceSize];
    msgWriteTrackChoice(c, cb);
    TrackChoiceMessage c2;
    ASSERT_TRUE(msgReadTrackChoice(cb, sizeof cb, c2));
    EXPECT_EQ(std::tie(c2.track, c2.carCount, c2.peerSlot, c2.failures, c2.paceStart, c2.yellows,
                       c2.final, c2.folder, c2.raceLength),
              std::tie(c.track, c.carCount, c.peerSlot, c.failures, c.paceStart, c.yellows, c.final,
                       c.folder, c.raceLength));

    // The order lists distinct slots, each below the car count of 4, as the reader requires. The
    // length tells the two directions apart: 44 bytes come back with fromHost set, 3 bytes
    // without.
    PhaseMessage host{1, 6, 42, true, {3, 1, 2}, 4};
    uint8_t pb[kMsgPhaseHostSize];
    ASSERT_EQ(msgWritePhase(host, pb), kMsgPhaseHostSize);
    PhaseMessage h2;
    ASSERT_TRUE(msgReadPhase(pb, kMsgPhaseHostSize, h2));
    EXPECT_TRUE(h2.fromHost);
    EXPECT_EQ(h2.order, host.order);
    EXPECT_EQ(h2.carCount, 4);
    EXPECT_EQ(h2.phase, 6);
    // Reuses pb, whose bytes after the third still hold the host's message, so the reader has to
    // go by the size it is given and not by what follows in the buffer.
    PhaseMessage joiner{0, 6, 42, false, {}, 0};
    ASSERT_EQ(msgWritePhase(joiner, pb), kMsgPhaseJoinerSize);
    PhaseMessage j2;
    ASSERT_TRUE(msgReadPhase(pb, kMsgPhaseJoinerSize, j2));
    EXPECT_FALSE(j2.fromHost);
    EXPECT_EQ(j2.phase, 0); // the joiner sends no phase
    EXPECT_EQ(j2.trackCheck, 42);

    uint8_t eb[kMsgRaceEventSize];
    // Kind 38 carries a posted message id, so the value is read back only when it lies in 0..26,
    // as 17 does.
    msgWriteRaceEvent({38, 17}, eb);
    RaceEventMessage e;
    ASSERT_TRUE(msgReadRaceEvent(eb, sizeof eb, e));
    EXPECT_EQ(e.kind, 38);
    EXPECT_EQ(e.value, 17);

    StandingsMessage s;
    s.cautions = 2, s.cautionLaps = 9, s.leadChanges = 4, s.marginMs = 1234;
    // Slots 1 and 39 are the ends of the range in use. Slot 39 lies at 9 + 78 = 87, the last two
    // of the 89 bytes, so an array one entry short would lose it.
    s.lapsLed[1] = 30, s.lapsLed[39] = 5;
    uint8_t sb[kMsgStandingsSize];
    msgWriteStandings(s, sb);
    EXPECT_EQ(packGetU16(sb + 9 + 2 * 39), 5); // slot s at 9 + 2s
    StandingsMessage s2;
    ASSERT_TRUE(msgReadStandings(sb, sizeof sb, s2));
    EXPECT_EQ(s2.marginMs, 1234);
    EXPECT_EQ(s2.lapsLed[1], 30);
    EXPECT_EQ(s2.lapsLed[39], 5);
    EXPECT_EQ(s2.leadChanges, 4);

    uint8_t rb[kMsgRaceClockSize];
    msgWriteRaceClock({5400, true, true}, rb);
    RaceClockMessage r;
    ASSERT_TRUE(msgReadRaceClock(rb, sizeof rb, r));
    EXPECT_EQ(r.value, 5400);
    EXPECT_TRUE(r.countUp && r.running);

    const Bytes chat = msgWriteChat("hello there");
    // Eleven characters and the NUL.
    EXPECT_EQ(chat.size(), 12u);
    std::string text;
    ASSERT_TRUE(msgReadChat(chat.data(), chat.size(), text));
    EXPECT_EQ(text, "hello there");

    const Bytes names = msgWriteNames({{2, "Bob Sample", "Bobby"}, {5, "Cy Test", "Cy"}});
    std::vector<NameRecord> records;
    // Six cars is the smallest field that admits slot 5, since a slot must be below the car count.
    ASSERT_TRUE(msgReadNames(names.data(), names.size(), 6, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].slot, 5);
    EXPECT_EQ(records[1].driverName, "Cy Test");
    EXPECT_EQ(records[0].shortName, "Bobby");

    const Bytes numbers = msgWriteCarNumbers({7, 43, 12});
    Bytes got;
    // Three numbers are as many as a field of 4 allows, one for each of slots 1 to 3.
    ASSERT_TRUE(msgReadCarNumbers(numbers.data(), numbers.size(), 4, got));
    EXPECT_EQ(got, (Bytes{7, 43, 12}));
}

// One row per way a message from the other copy can be wrong.
struct Malformed {
    const char* why;
    // Builds the bad message, runs its reader and returns the verdict, which should be false. Each
    // call makes its own buffer, so no row depends on another.
    std::function<bool()> read;
};

// A message of n zero bytes. A row uses it for its length or overwrites the byte it tests, as with
// b[1] = 9 in 44 bytes for a phase past the last one, 8.
Bytes valid(size_t n) { return Bytes(n, 0); }

bool readChoice(const Bytes& b) {
    TrackChoiceMessage m;
    return msgReadTrackChoice(b.data(), b.size(), m);
}
bool readPhase(const Bytes& b) {
    PhaseMessage m;
    return msgReadPhase(b.data(), b.size(), m);
}
// Goes through msgWriteRaceEvent, which passes the value on unchecked: 27 or -1 reaches the bytes,
// and the refusal is the reader's.
bool readEvent(int16_t kind, int32_t value) {
    uint8_t b[kMsgRaceEventSize];
    msgWriteRaceEvent({kind, value}, b);
    RaceEventMessage m;
    return msgReadRaceEvent(b, sizeof b, m);
}
bool readNames(const Bytes& b, int32_t cars) {
    std::vector<NameRecord> m;
    return msgReadNames(b.data(), b.size(), cars, m);
}
// Takes raw bytes, count first, so that a row can state a count its bytes do not bear out: {3, 1,
// 2} promises three numbers and holds two.
bool readNumbers(const Bytes& b, int32_t cars) {
    Bytes m;
    return msgReadCarNumbers(b.data(), b.size(), cars, m);
}
// Leaves the track, the options and the folder at 0, which the reader accepts, so the car count
// and the slot alone decide whether the message is taken.
Bytes choiceWith(uint8_t cars, uint8_t slot) {
    Bytes b(kMsgTrackChoiceSize, 0);
    b[2] = cars, b[3] = slot;
    return b;
}
// Flag 1, phase 6 and the host's length of 44 are all acceptable, so a refusal comes from the car
// count or the order. In {1, 4} with 4 cars, slot 4 is the first one outside the field.
Bytes hostPhase(uint8_t cars, Bytes order) {
    PhaseMessage m{1, 6, 0, true, std::move(order), cars};
    Bytes b(kMsgPhaseHostSize);
    msgWritePhase(m, b.data());
    return b;
}

TEST(RaceMessages, MalformedInputIsRefused) {
    // With 10 cars the joiner may get slots 2 to 9, so 0, 1 and 10 are refused. Setting b[1] to
    // 0xFF turns a name count of 1 into 0xFF01, which is -255 as a signed 16-bit value. 0x82
    // counts as slot 130, not as slot 2 with a flag. Three car numbers exceed the two a field of 3
    // allows.
    const Malformed rows[] = {
        {"login one byte short", [] { LoginMessage m; Bytes b = valid(68); return msgReadLogin(b.data(), b.size(), m); }},
        {"track choice too long", [] { return readChoice(valid(20)); }},
        {"track choice with one car", [] { return readChoice(choiceWith(1, 2)); }},
        {"track choice with 41 cars", [] { return readChoice(choiceWith(41, 2)); }},
        {"track choice giving the joiner the host's slot", [] { return readChoice(choiceWith(10, 1)); }},
        {"track choice giving the joiner the pace car", [] { return readChoice(choiceWith(10, 0)); }},
        {"track choice slot beyond the field", [] { return readChoice(choiceWith(10, 10)); }},
        {"phase of 4 bytes", [] { return readPhase(valid(4)); }},
        {"phase flag 2", [] { Bytes b = valid(3); b[0] = 2; return readPhase(b); }},
        {"phase beyond the weekend", [] { Bytes b = valid(44); b[1] = 9; return readPhase(b); }},
        {"phase with 41 cars", [] { return readPhase(hostPhase(41, {})); }},
        {"running order names a slot beyond the field", [] { return readPhase(hostPhase(4, {1, 4})); }},
        {"running order names a car twice", [] { return readPhase(hostPhase(4, {2, 1, 2})); }},
        {"race event of 5 bytes", [] { RaceEventMessage m; Bytes b = valid(5); return msgReadRaceEvent(b.data(), b.size(), m); }},
        {"penalty message id 27", [] { return readEvent(36, 27); }},
        {"flag message id -1", [] { return readEvent(38, -1); }},
        {"standings one byte too long", [] { StandingsMessage m; Bytes b = valid(90); return msgReadStandings(b.data(), b.size(), m); }},
        {"standings with negative laps led", [] { StandingsMessage s; s.lapsLed[3] = -1; uint8_t b[kMsgStandingsSize]; msgWriteStandings(s, b); return msgReadStandings(b, sizeof b, s); }},
        {"standings margin below -1", [] { StandingsMessage s; s.marginMs = -2; uint8_t b[kMsgStandingsSize]; msgWriteStandings(s, b); return msgReadStandings(b, sizeof b, s); }},
        {"race clock below 0", [] { uint8_t b[kMsgRaceClockSize]; msgWriteRaceClock({-1, false, false}, b); RaceClockMessage m; return msgReadRaceClock(b, sizeof b, m); }},
        {"leave value 2", [] { const uint8_t b[] = {2}; uint8_t k; return msgReadLeave(b, 1, k); }},
        {"leave of 2 bytes", [] { const uint8_t b[] = {1, 0}; uint8_t k; return msgReadLeave(b, 2, k); }},
        {"empty chat", [] { std::string t; return msgReadChat(nullptr, 0, t); }},
        {"chat over 1024 bytes", [] { Bytes b(1025, 'a'); std::string t; return msgReadChat(b.data(), b.size(), t); }},
        {"names shorter than a record", [] { return readNames(valid(38), 10); }},
        {"names counting more records than sent", [] { Bytes b = msgWriteNames({{2, "a", "b"}}); b[0] = 2; return readNames(b, 10); }},
        {"names with a negative count", [] { Bytes b = msgWriteNames({{2, "a", "b"}}); b[1] = 0xFF; return readNames(b, 10); }},
        {"names slot equal to the car count", [] { return readNames(msgWriteNames({{10, "a", "b"}}), 10); }},
        {"names slot with bit 7", [] { return readNames(msgWriteNames({{0x82, "a", "b"}}), 40); }},
        {"car numbers counting past the bytes", [] { return readNumbers({3, 1, 2}, 10); }},
        {"car numbers for more slots than the field", [] { return readNumbers({3, 1, 2, 3}, 3); }},
        {"car numbers empty", [] { return readNumbers({}, 10); }},
    };
    // EXPECT lets the remaining rows run after a failure, and the text names the row that was
    // wrongly accepted.
    for (const Malformed& row : rows) EXPECT_FALSE(row.read()) << row.why;
}

TEST(RaceMessages, BoundaryValuesAreAccepted) {
    EXPECT_TRUE(readChoice(choiceWith(40, 39)));
    // Three is the smallest car count that leaves a slot to give: the range 2..carCount-1 is empty
    // for 2 cars.
    EXPECT_TRUE(readChoice(choiceWith(3, 2)));
    EXPECT_TRUE(readEvent(36, 26));
    EXPECT_TRUE(readEvent(38, 0));
    EXPECT_TRUE(readEvent(999, -5)); // an unknown kind is the handler's to ignore
    // The order may be shorter than the field: three slots are listed for 40 cars, and the first 0
    // ends the list.
    EXPECT_TRUE(readPhase(hostPhase(40, {39, 1, 2})));
    EXPECT_TRUE(readNames(msgWriteNames({{9, "a", "b"}}), 10));
    EXPECT_TRUE(readNumbers({2, 5, 6}, 3));
    // A count of 0 needs no bytes after it and fits a field of 1, where carCount - 1 is 0. An
    // empty message is different: it lacks even the count and is refused.
    EXPECT_TRUE(readNumbers({0}, 1));
}

TEST(RaceMessages, CatalogueKnowsItsSixteenMessages) {
    int32_t known = 0;
    // Scans one id past each end of the catalogue. The known ids are 1001-1005, 1007-1015 and
    // 1021-1022, so 5 + 9 + 2 = 16; an id added in this range changes the total.
    for (int32_t id = 1000; id <= 1023; ++id) known += msgKnown(id) ? 1 : 0;
    EXPECT_EQ(known, 16);
    EXPECT_FALSE(msgKnown(1006));
    EXPECT_FALSE(msgKnown(1016));
    EXPECT_EQ(msgFixedSize(MSG_SETUP), 307u);
    EXPECT_EQ(msgFixedSize(MSG_CONDITIONS), 24u);
    EXPECT_EQ(msgFixedSize(MSG_CHAT), 0u);
}

} // namespace
