// The host's position entries: what a car's position becomes on the wire
// and back, and the control entries read by their kind.
#include "multiplayer/posentry.h"

#include "support/packing.h"

#include <gtest/gtest.h>

namespace {

// Sends samples through the writer and the reader and compares the result with hand-worked values,
// then checks raw bytes as well, since a round trip alone would miss a mistake made alike on both
// sides. The cases sit mostly at the edges of the packed fields. This helper serves the position
// table; the other tests call the entry functions directly.
PositionSample roundTrip(const PositionSample& s, bool sendLateral = true) {
    uint8_t e[kPosEntrySize];
    posWritePosition(e, s, sendLateral);
    const DecodedEntry d = posReadEntry(e);
    EXPECT_EQ(d.kind, EntryKind::Position);
    return d.position;
}

// Rounding is downward to a multiple of 32: distance 1000003 becomes 31250 * 32 = 1000000, and
// lateral -33 becomes -2 * 32 = -64.
TEST(PositionEntries, PositionsLoseTheirLowBitsAsTheWireCarriesThem) {
    struct Case {
        PositionSample in;
        bool sendLateral;
        PositionSample out;
    };
    // Slot 39 is the highest that still reads as a position, and the laterals of 1020000 and
    // 1020001 straddle the sending limit.
    const Case cases[] = {
        {{5, 1000003, 4000, 0}, true, {5, 1000000, 4000, 0}},
        {{5, 1000, -33, 0}, true, {5, 992, -64, 0}}, // arithmetic shift
        {{39, (1 << 29) - 1, 0, 0}, true, {39, (1 << 29) - 32, 0, 0}},
        {{7, 0, 1020000, 0}, true, {7, 0, 1020000, 0}},
        {{7, 0, 1020001, 0}, true, {7, 0, kNoLateral, 0}},
        {{7, 0, -1020001, 0}, true, {7, 0, kNoLateral, 0}},
        {{7, 0, kNoLateral, 0}, true, {7, 0, kNoLateral, 0}},
        {{7, 0, 3200, 0}, false, {7, 0, kNoLateral, 0}}, // a position from the peer
        // The heading's top 10 bits travel.
        {{1, 0, 0, int32_t(0xC0400000u)}, true, {1, 0, 0, int32_t(0xC0400000u)}},
        {{1, 0, 0, int32_t(0x7FFFFFFFu)}, true, {1, 0, 0, int32_t(0x7FC00000u)}},
        {{1, 0, 0, -1}, true, {1, 0, 0, int32_t(0xFFC00000u)}},
    };
    for (const Case& c : cases) {
        const PositionSample got = roundTrip(c.in, c.sendLateral);
        EXPECT_EQ(got.slot, c.out.slot);
        // The streamed input names the failing row, as the loop gives no other hint.
        EXPECT_EQ(got.distance, c.out.distance) << c.in.distance;
        EXPECT_EQ(got.lateral, c.out.lateral) << c.in.lateral;
        EXPECT_EQ(got.heading, c.out.heading) << c.in.heading;
    }
}

TEST(PositionEntries, TheLayoutIsTheWiresOwn) {
    uint8_t e[kPosEntrySize];
    // Heading 0x80400000 has bits 31 and 22 set, so it splits: bit 31 goes to the top of the word
    // and bit 22 becomes the lowest bit of byte 2. Distance 64 is stored as 2.
    posWritePosition(e, {9, 64, 1020001, int32_t(0x80400000u)}, true);
    EXPECT_EQ(packGetU16(e), 0x8001);
    EXPECT_EQ(e[2], 0x01);
    EXPECT_EQ(static_cast<uint32_t>(packGetI32(e + 3)), 0x80000000u | 9u << 24 | 2u);
    posWriteEmpty(e);
    EXPECT_EQ(static_cast<uint32_t>(packGetI32(e + 3)), 0x3F000000u);
    EXPECT_EQ(posReadEntry(e).kind, EntryKind::Empty);
}

TEST(PositionEntries, OrderEntriesCarryPlaceTimeAndLapsToGo) {
    // The rows fill each field: position 63, 1023 laps, the largest positive 26-bit value, and -1,
    // which comes back only if the reader extends the sign. 256 laps uses just the upper two lap
    // bits.
    const OrderEntry cases[] = {
        {3, 0, 87101, 2, false},
        {39, 63, -1, 1023, false},
        {1, 5, int32_t(0xFF000000u), 0, false}, // no crossing yet: fits the 26 bits
        {12, 7, (1 << 25) - 1, 256, false},
        {4, 2, 96, 10, true}, // out: the value is its reason
    };
    for (const OrderEntry& o : cases) {
        uint8_t e[kPosEntrySize];
        posWriteOrder(e, o);
        const DecodedEntry d = posReadEntry(e);
        // Stops the test on a wrong kind, since the order fields would then hold only their
        // defaults.
        ASSERT_EQ(d.kind, EntryKind::Order);
        EXPECT_EQ(d.order.slot, o.slot);
        EXPECT_EQ(d.order.position, o.position);
        EXPECT_EQ(d.order.value, o.value);
        EXPECT_EQ(d.order.lapsToGo, o.lapsToGo);
        EXPECT_EQ(d.order.out, o.out);
        EXPECT_EQ(e[6], o.out ? 0xBC : 0x3C);
    }
}

TEST(PositionEntries, DamageAndUnknownKinds) {
    uint8_t e[kPosEntrySize];
    posWriteDamage(e, 6, 0x12345678u);
    DecodedEntry d = posReadEntry(e);
    ASSERT_EQ(d.kind, EntryKind::Damage);
    EXPECT_EQ(d.damageSlot, 6);
    EXPECT_EQ(d.damage, 0x12345678u);
    // A "slot" of 40 to 59 is no car and no kind the reader knows.
    for (uint8_t kind : {uint8_t(40), uint8_t(59), uint8_t(0x3E), uint8_t(0xFF)}) {
        // Only the kind byte changes; the damage bytes stay behind it. 0xFF shares its low six
        // bits with the empty entry's 0x3F, so it shows that the reader compares all eight bits.
        e[6] = kind;
        EXPECT_EQ(posReadEntry(e).kind, EntryKind::Unknown) << int(kind);
    }
}

} // namespace
