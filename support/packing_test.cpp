/*
 * Packs and unpacks records through in-memory files, then checks return values, stored bytes and
 * the number of transfer calls. In the round trips a record is written to one handle, the
 * resulting bytes are loaded into a second, and the record is read back from there. Small records
 * exercise the single-call path and an oversized one the field-by-field path. The integer helpers
 * run against a real descriptor and the cached file layer instead. Both the handles and the error
 * flag are shared state, so tests reset them before use.
 */
#include "support/packing.h"

#include "support/err.h"
#include "support/hometree_testing.h"
#include "support/memfile_testing.h"
#include "support/os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <unistd.h>

namespace {

// An int, a byte and an int: 12 bytes in memory, 9 packed.
struct Small {
    int32_t a;
    // Three padding bytes follow in memory, so c sits at offset 8 there but at 5 in the packed
    // form.
    uint8_t b;
    int32_t c;
};
const PackField smallDesc[] = {
    {4, offsetof(Small, a), 0},
    {1, offsetof(Small, b), 0},
    {4, offsetof(Small, c), 0},
    {0, sizeof(Small), 0},
};

// Lays out the expected bytes by hand, without a descriptor, so a fault in fWPS cannot hide in the
// expectation.
std::vector<uint8_t> smallBytes(int32_t a, uint8_t b, int32_t c) {
    std::vector<uint8_t> out(9);
    packPutI32(out.data(), a);
    out[4] = b;
    packPutI32(out.data() + 5, c);
    return out;
}

TEST(Packing, SmallRecordPacksWithoutGapsInOneCall) {
    ASSERT_EQ(sizeof(Small), 12u);
    EXPECT_EQ(packSize(smallDesc), 9);
    // Comes from the last listed field, offset 8 plus size 4; the terminator's offset is not
    // consulted.
    EXPECT_EQ(packMemSize(smallDesc), 12);

    MemFile& out = memFileReset(0);
    const Small in{-2, 0x7F, 0x01020304};
    EXPECT_EQ(fWPS(0, &in, sizeof in, smallDesc, memWrite), 0);
    EXPECT_EQ(out.bytes, smallBytes(-2, 0x7F, 0x01020304));
    EXPECT_EQ(out.calls, 1);

    MemFile& file = memFileReset(1, out.bytes);
    Small back{};
    EXPECT_EQ(fRPS(1, &back, sizeof back, smallDesc, memRead), 12) << "the memory size, not 9";
    EXPECT_EQ(file.calls, 1);
    EXPECT_EQ(back.a, -2);
    EXPECT_EQ(back.b, 0x7F);
    EXPECT_EQ(back.c, 0x01020304);
}

TEST(Packing, ShortReadReturnsTheBytesReadAndZeroesTheRest) {
    // A full record first, so that any stale bytes would be the last record's.
    memFileReset(0, smallBytes(11, 22, 33));
    Small first{};
    ASSERT_EQ(fRPS(0, &first, sizeof first, smallDesc, memRead), 12);

    std::vector<uint8_t> part = smallBytes(44, 55, 66);
    part.resize(6); // a, b and one byte of c
    memFileReset(0, part);
    Small rec;
    // A non-zero fill exposes a field that fRPS leaves unwritten.
    std::memset(&rec, 0xAA, sizeof rec);
    EXPECT_EQ(fRPS(0, &rec, sizeof rec, smallDesc, memRead), 6);
    EXPECT_EQ(rec.a, 44);
    EXPECT_EQ(rec.b, 55);
    // 66 is 0x42, the lowest byte of c and so the one stored first; the other three come from the
    // zero fill of the work buffer.
    EXPECT_EQ(rec.c, 0x42) << "the missing bytes are zero, not the earlier record's";

    memFileReset(0);
    EXPECT_EQ(fRPS(0, &rec, sizeof rec, smallDesc, memRead), 0);
}

// A negative swap makes both directions skip the field without advancing in the packed bytes, so c
// follows a directly. The 9 preset in b shows that reading leaves that member alone.
TEST(Packing, FieldsOutsideThePackedFormAreNeitherCountedNorTransferred) {
    const PackField desc[] = {
        {4, offsetof(Small, a), 0},
        {1, offsetof(Small, b), -1},
        {4, offsetof(Small, c), 0},
        {0, sizeof(Small), 0},
    };
    EXPECT_EQ(packSize(desc), 8);
    MemFile& out = memFileReset(0);
    const Small in{1, 2, 3};
    ASSERT_EQ(fWPS(0, &in, sizeof in, desc, memWrite), 0);
    ASSERT_EQ(out.bytes.size(), 8u);
    memFileReset(1, out.bytes);
    Small back{0, 9, 0};
    EXPECT_EQ(fRPS(1, &back, sizeof back, desc, memRead), 12);
    EXPECT_EQ(back.a, 1);
    EXPECT_EQ(back.b, 9);
    EXPECT_EQ(back.c, 3);
}

// A record whose memory form is its 27 packed bytes.
const PackField entryDesc[] = {
    {1, 0, 0}, {1, 1, 0}, {4, 2, 0}, {4, 6, 0}, {13, 10, 0}, {4, 23, 0}, {0, 27, 0},
};

// Memory size and packed size are both 27 here, so results compare directly with file sizes. With
// 37 bytes the second fRPS returns 10, which differs from the stride; the loop ends and those 10
// are not added, giving 27. Bytes after the expected count are not checked, since a short record
// may be partly filled.
TEST(Packing, ArrayReadCountsOnlyWholeRecords) {
    struct Case {
        size_t fileBytes;
        int32_t expected;
        const char* why;
    } cases[] = {
        {81, 81, "three whole records"},
        {100, 81, "bytes behind the array are not read"},
        {37, 27, "the second record is short"},
        {27, 27, "the second record is missing"},
        {0, 0, "an empty file"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.fileBytes);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
        memFileReset(0, bytes);
        uint8_t records[3 * 27] = {};
        EXPECT_EQ(fRPSA(0, records, 27, 3, entryDesc, memRead), c.expected) << c.why;
        for (int32_t i = 0; i < c.expected; ++i) EXPECT_EQ(records[i], uint8_t(i)) << c.why;
    }
}

TEST(Packing, ArrayWriteStopsAtTheFirstFailure) {
    uint8_t records[2 * 27] = {};
    MemFile& out = memFileReset(0);
    EXPECT_EQ(fWPSA(0, records, 27, 2, entryDesc, memWrite), 0);
    EXPECT_EQ(out.bytes.size(), 54u);
    EXPECT_EQ(out.calls, 2);

    MemFile& bad = memFileReset(1);
    bad.failWrites = true;
    EXPECT_NE(fWPSA(1, records, 27, 2, entryDesc, memWrite), 0);
    // The failed first record ends the loop, so the second is never attempted.
    EXPECT_EQ(bad.calls, 1);
}

// Each case runs twice because the two paths differ: separate buffers are copied from mirrored
// indexes, while in place the outer bytes are exchanged inward and the middle byte of an odd chunk
// stays put.
TEST(Packing, SwapCopyReversesEachChunk) {
    struct Case {
        std::vector<uint8_t> in;
        int32_t chunk;
        std::vector<uint8_t> out;
        const char* why;
    } cases[] = {
        {{1}, 1, {1}, "one byte is copied"},
        {{1, 2}, 4, {2, 1}, "two bytes are exchanged whatever the chunk"},
        {{1, 2, 3, 4}, 4, {4, 3, 2, 1}, "an int32"},
        {{1, 2, 3, 4}, 2, {2, 1, 4, 3}, "each half of an int32"},
        {{1, 2, 3}, 1, {3, 2, 1}, "chunk 1 is the whole field"},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 4, {4, 3, 2, 1, 8, 7, 6, 5}, "two int32s"},
    };
    for (const Case& c : cases) {
        const int32_t size = int32_t(c.in.size());
        std::vector<uint8_t> copy(c.in.size());
        packSwapCopy(copy.data(), c.in.data(), size, c.chunk);
        EXPECT_EQ(copy, c.out) << c.why;
        std::vector<uint8_t> inPlace = c.in;
        packSwapCopy(inPlace.data(), inPlace.data(), size, c.chunk);
        EXPECT_EQ(inPlace, c.out) << c.why << " (in place)";
    }
}

// 6 % 4 leaves 2, so the routine reports and returns before touching the destination. The flag is
// cleared first so an earlier error cannot satisfy the check, and again afterwards for later
// tests.
TEST(Packing, SwapOfAFieldThatIsNoMultipleOfItsChunkIsRefused) {
    errClear();
    const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    uint8_t out[6] = {};
    packSwapCopy(out, in, 6, 4);
    EXPECT_EQ(errFlag, 1);
    for (uint8_t b : out) EXPECT_EQ(b, 0) << "nothing is copied";
    errClear();
}

TEST(Packing, OverlappingSwapGivesTheSameResultAsSeparateBuffers) {
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    // Source bytes 0 to 3 overlap destination bytes 1 to 4. Without the temporary copy, the first
    // store would put 4 over the 2 that is still to be read, and bytes[3] would end as 4 instead
    // of 2.
    packSwapCopy(bytes + 1, bytes, 4, 4);
    const uint8_t expected[6] = {1, 4, 3, 2, 1, 6};
    EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

// Above the work buffer: every field is its own transfer.
struct Big {
    int32_t head;
    uint8_t blob[5000];
    uint16_t tail;
};
const PackField bigDesc[] = {
    {4, offsetof(Big, head), 4},
    {5000, offsetof(Big, blob), 0},
    {2, offsetof(Big, tail), 1},
    {0, sizeof(Big), 0},
};

TEST(Packing, LargeRecordGoesFieldByFieldAndStaysUnchangedByWriting) {
    // 4 + 5000 + 2 gives 5006 packed bytes, above the 4096 limit; otherwise the test would take
    // the work-buffer path.
    ASSERT_GT(packSize(bigDesc), PACK_WORK_SIZE);
    Big in{};
    in.head = 0x01020304;
    for (size_t i = 0; i < sizeof in.blob; ++i) in.blob[i] = uint8_t(i * 7);
    in.tail = 0xABCD;
    const Big before = in;

    MemFile& out = memFileReset(0);
    ASSERT_EQ(fWPS(0, &in, sizeof in, bigDesc, memWrite), 0);
    // Swapped fields go through a separate buffer, which keeps the const record intact.
    EXPECT_EQ(std::memcmp(&in, &before, sizeof in), 0) << "the caller's record is not touched";
    EXPECT_EQ(out.calls, 3);
    ASSERT_EQ(out.bytes.size(), 5006u);
    EXPECT_EQ(out.bytes[0], 0x01) << "the swapped int32 is stored big-end first";
    // The tail starts at 4 + 5000. Its swap of 1 means the whole field, so the high byte comes
    // first.
    EXPECT_EQ(out.bytes[5004], 0xAB);

    MemFile& file = memFileReset(1, out.bytes);
    Big back{};
    EXPECT_EQ(fRPS(1, &back, sizeof back, bigDesc, memRead), int32_t(sizeof(Big)));
    EXPECT_EQ(file.calls, 3);
    EXPECT_EQ(back.head, in.head);
    EXPECT_EQ(back.tail, in.tail);
    EXPECT_EQ(std::memcmp(back.blob, in.blob, sizeof in.blob), 0);

    // The head takes 4 of the 100 bytes and the blob gets the other 96 of its 5000, so the tail is
    // never requested.
    std::vector<uint8_t> cut = out.bytes;
    cut.resize(100);
    memFileReset(1, cut);
    EXPECT_EQ(fRPS(1, &back, sizeof back, bigDesc, memRead), 100)
        << "stops at the field that came back short";
}

TEST(Packing, LittleEndianHelpersRoundTrip) {
    uint8_t b[4];
    packPutI32(b, -123456789);
    EXPECT_EQ(packGetI32(b), -123456789);
    EXPECT_EQ(b[0], 0xEB);
    packPutU16(b, 0xBEEF);
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(packGetU16(b), 0xBEEF);
}

} // namespace

namespace {

TEST(PackingIntegers, SystemHandleHelpersAreLittleEndian) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int fd = fileno(f);
    const int32_t values[3] = {1, -2, 0x7FFFFFFF};
    EXPECT_EQ(osWriteLongs(fd, values, 3), 0);
    EXPECT_EQ(osWriteLong(fd, 0x0A0B0C0D), 0);
    EXPECT_EQ(osWriteLongs(fd, values, 0), 0) << "a count of 0 writes nothing";
    // Reads and writes share the descriptor's position, so each pass over the data must rewind
    // first.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    uint8_t raw[16];
    ASSERT_EQ(read(fd, raw, 16), 16);
    // Value -2 starts at byte 4 and is stored as FE FF FF FF.
    EXPECT_EQ(raw[4], 0xFE);
    EXPECT_EQ(raw[12], 0x0D);

    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    uint16_t shortValue = 0;
    EXPECT_EQ(osReadShort(fd, &shortValue), 2);
    EXPECT_EQ(shortValue, 1);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    int32_t back[4] = {};
    EXPECT_EQ(osReadLongs(fd, back, 3), 12);
    EXPECT_EQ(std::memcmp(back, values, sizeof values), 0);
    // A negative count returns before any read, so the position stays at 12 and the next call gets
    // the fourth value.
    EXPECT_EQ(osReadLongs(fd, back, -1), 0);
    int32_t last = 0;
    EXPECT_EQ(osReadLong(fd, &last), 4);
    EXPECT_EQ(last, 0x0A0B0C0D);
    last = 5;
    EXPECT_EQ(osReadLongs(fd, &last, 1), 0) << "at the end";
    // A read that delivers no complete value leaves the caller's variable as it was.
    EXPECT_EQ(last, 5);
    std::fclose(f);
}

} // namespace

namespace {

class PackingFile : public HomeTree {};

TEST_F(PackingFile, CachedFileHelpersRoundTripLittleEndian) {
    ASSERT_EQ(libInit(), 0);
    // More than two blocks of 1024, so the helpers must loop: 1024, 1024 and 952 values.
    std::vector<int32_t> values(3000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t(i * 2654435761u);
    FileHandle h = fileCreate("LONGS.BIN");
    ASSERT_NE(h, -1);
    EXPECT_EQ(fWriteLong(h, -7), 0);
    EXPECT_EQ(fWriteLongs(h, values.data(), int32_t(values.size())), 0);
    EXPECT_EQ(fileClose(h), 0);
    const std::string bytes = get("c/LONGS.BIN");
    ASSERT_EQ(bytes.size(), 4 + 4 * values.size());
    // The last value begins at byte 12000, after the leading -7 and 2999 others.
    EXPECT_EQ(packGetI32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4 + 4 * 2999),
              values[2999]);

    h = fileOpen("longs.bin");
    ASSERT_NE(h, -1);
    int32_t first = 0;
    EXPECT_EQ(fReadLong(h, &first), 4);
    EXPECT_EQ(first, -7);
    // Asks for one value more than the file holds. The third block then wants 953 values and gets
    // 952, which ends the loop with 12000 bytes in total; the extra element is dropped before
    // comparing.
    std::vector<int32_t> back(values.size() + 1, 0);
    EXPECT_EQ(fReadLongs(h, back.data(), int32_t(back.size())), int32_t(4 * values.size()))
        << "a short read gives the bytes read";
    back.pop_back();
    EXPECT_EQ(back, values);
    EXPECT_EQ(fReadLongs(h, back.data(), 0), 0);
    fileClose(h);
}

} // namespace
