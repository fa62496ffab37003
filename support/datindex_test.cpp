/*
 * Checks the index reader, writer, layout and name rules, mostly against archives built by hand in
 * memory. archive makes the bytes; readFrom loads them into memory file 0 and runs datReadIndex on
 * it, while the writer tests write to memory file 1. The offsets in the cases come from the index
 * size, 2 + 27 x count bytes: member data starts at 29 for one entry and at 56 for two.
 */
#include "support/datindex.h"

#include "support/memfile_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Member {
    std::string name; // as stored, up to 13 bytes (no NUL added when 13)
    int32_t size;
    int32_t offset;
};

// An archive built byte by byte from the layout, independently of the writer:
// u16 count, then per entry u8 @0, u8 @1, i32 size @2, i32 @6, name[13] @10,
// i32 offset @23; then dataBytes bytes of member data.
std::vector<uint8_t> archive(uint16_t count, const std::vector<Member>& members,
                             size_t dataBytes = 0) {
    std::vector<uint8_t> out;
    auto le32 = [&](int32_t v) {
        // Shifting the unsigned value gives negative numbers their two's complement bytes, so -1
        // is stored as four FF bytes.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    // The count is written as passed, not taken from members, so a case can claim more entries
    // than it holds.
    out.push_back(uint8_t(count));
    out.push_back(uint8_t(count >> 8));
    for (const Member& m : members) {
        out.push_back(0);
        out.push_back(0);
        le32(m.size);
        le32(0);
        // Shorter names are padded with NULs; a name of 13 characters fills the field and leaves
        // none.
        for (size_t i = 0; i < 13; ++i) out.push_back(i < m.name.size() ? uint8_t(m.name[i]) : 0);
        le32(m.offset);
    }
    for (size_t i = 0; i < dataBytes; ++i) out.push_back(uint8_t('a' + i % 26));
    return out;
}

DatIndexStatus readFrom(const std::vector<uint8_t>& bytes, DatIndex& index) {
    memFileReset(0, bytes);
    // The archive size is exactly the number of bytes built, so the bounds cases can be off by a
    // single byte.
    return datReadIndex(0, memRead, int64_t(bytes.size()), index);
}

TEST(DatIndex, ReadsEveryFieldOfAnArchiveLaidOutByHand) {
    // Index: 2 + 2 x 27 = 56 bytes, then "SKY.3DO" (10 bytes) and "A.TXT" (3).
    const auto bytes = archive(2, {{"SKY.3DO", 10, 56}, {"A.TXT", 3, 66}}, 13);
    DatIndex index;
    ASSERT_EQ(readFrom(bytes, index), DatIndexStatus::Ok);
    ASSERT_EQ(index.count, 2);
    EXPECT_STREQ(index.entries[0].name, "SKY.3DO");
    EXPECT_EQ(index.entries[0].size, 10);
    EXPECT_EQ(index.entries[0].offset, 56);
    EXPECT_STREQ(index.entries[1].name, "A.TXT");
    EXPECT_EQ(index.entries[1].offset, 66);
    EXPECT_EQ(memFiles()[0].pos, 56u) << "the reader stops at the end of the index";

    EXPECT_EQ(datLookup(index, "sky.3do"), &index.entries[0]) << "names compare ignoring case";
    EXPECT_EQ(datLookup(index, "A.txt"), &index.entries[1]);
    EXPECT_EQ(datLookup(index, "SKY"), nullptr);
    // The comparison ends at index 7, where the stored name has its NUL and this one a dot.
    EXPECT_EQ(datLookup(index, "SKY.3DO.LONGER.NAME"), nullptr);
}

TEST(DatIndex, AnArchiveWithoutMembersIsValid) {
    DatIndex index;
    EXPECT_EQ(readFrom(archive(0, {}), index), DatIndexStatus::Ok);
    EXPECT_EQ(index.count, 0);
    EXPECT_EQ(datLookup(index, "ANY.TXT"), nullptr);
}

TEST(DatIndex, DamagedIndexesAreRefused) {
    // 8102 is 2 + 300 x 27, the end of the file, where a member of size 0 still fits. With 301
    // entries the offset 8129 fits as well, so only the count can cause the refusal.
    std::vector<Member> full(300, {"X.DAT", 0, 8102});
    std::vector<Member> tooMany(301, {"X.DAT", 0, 8129});
    // One entry and 9 data bytes make a file of 38 bytes. Size 10 at offset 29 and size 1 at
    // offset 38 both end at 39, one too far. INT32_MAX at 29 is caught only when the sum is wider
    // than 32 bits.
    struct Case {
        std::vector<uint8_t> bytes;
        DatIndexStatus status;
        const char* why;
    } cases[] = {
        {{}, DatIndexStatus::NoCount, "an empty file"},
        {{1}, DatIndexStatus::NoCount, "half a count"},
        {archive(2, {{"A", 0, 56}}), DatIndexStatus::ShortIndex, "one entry of two"},
        {archive(301, tooMany), DatIndexStatus::TooMany, "301 entries"},
        {archive(0xFFFF, {}), DatIndexStatus::TooMany, "the largest count"},
        {archive(1, {{"ABCDEFGHIJKLM", 0, 29}}), DatIndexStatus::Unterminated,
         "13 name bytes without a NUL"},
        {archive(1, {{"A", 10, 29}}, 9), DatIndexStatus::Outside, "runs one byte past the end"},
        {archive(1, {{"A", 1, 38}}, 9), DatIndexStatus::Outside, "starts at the end"},
        {archive(1, {{"A", 1, -1}}, 9), DatIndexStatus::Outside, "a negative offset"},
        {archive(1, {{"A", -1, 29}}, 9), DatIndexStatus::Outside, "a negative size"},
        {archive(1, {{"A", INT32_MAX, 29}}, 9), DatIndexStatus::Outside, "a size that wraps"},
    };
    for (const Case& c : cases) {
        DatIndex index;
        // A nonzero start shows that the reader itself clears the count on failure.
        index.count = 7;
        EXPECT_EQ(readFrom(c.bytes, index), c.status) << c.why;
        EXPECT_EQ(index.count, 0) << c.why << ": a refused index holds nothing";
        EXPECT_STRNE(datIndexStatusText(c.status), "") << c.why;
    }
    DatIndex index;
    EXPECT_EQ(readFrom(archive(300, full), index), DatIndexStatus::Ok) << "300 is the limit";
    EXPECT_EQ(readFrom(archive(1, {{"A", 9, 29}}, 9), index), DatIndexStatus::Ok)
        << "a member that ends at the end of the file";
}

TEST(DatIndex, WriterProducesTheLayoutByteForByte) {
    DatIndex index;
    index.count = 2;
    ASSERT_TRUE(datSetName(index.entries[0], "sky.3do"));
    index.entries[0].size = 10;
    ASSERT_TRUE(datSetName(index.entries[1], "A.TXT"));
    index.entries[1].size = 3;
    // datLayout works from the count and the sizes, so both must be set before it is called.
    ASSERT_TRUE(datLayout(index));
    EXPECT_EQ(index.entries[0].offset, 56);
    EXPECT_EQ(index.entries[1].offset, 66);

    MemFile& out = memFileReset(1);
    ASSERT_EQ(datWriteIndex(1, memWrite, index), 0);
    // The entries of a new DatIndex are zeroed, so its unused fields match the zeros that archive
    // writes.
    EXPECT_EQ(out.bytes, archive(2, {{"SKY.3DO", 10, 56}, {"A.TXT", 3, 66}}));

    DatIndex back;
    std::vector<uint8_t> whole = out.bytes;
    // The writer produced only the 56 index bytes. The last member ends at 66 + 3 = 69, so the
    // file must grow to that size or the reader would report Outside.
    whole.resize(69);
    ASSERT_EQ(readFrom(whole, back), DatIndexStatus::Ok);
    EXPECT_STREQ(back.entries[0].name, "SKY.3DO");
}

TEST(DatIndex, WriterRefusesWhatTheReaderWouldRefuse) {
    DatIndex index;
    index.count = 1;
    // Fills all 13 bytes, so the name has no NUL.
    std::memset(index.entries[0].name, 'A', DAT_NAME_SIZE);
    MemFile& out = memFileReset(1);
    EXPECT_NE(datWriteIndex(1, memWrite, index), 0);
    // The count is refused before the name loop, which would otherwise index past the 300 entries
    // of the array.
    index.count = DAT_MAX_ENTRIES + 1;
    EXPECT_NE(datWriteIndex(1, memWrite, index), 0);
    // Still empty after both refusals: not even the two count bytes were written.
    EXPECT_TRUE(out.bytes.empty());

    index.count = 1;
    // The data would start at 29, and 29 + INT32_MAX exceeds the largest offset. The unterminated
    // name does not matter, as datLayout looks only at sizes.
    index.entries[0].size = INT32_MAX;
    EXPECT_FALSE(datLayout(index)) << "offsets stay within 32 bits";
}

// "ABCDEFGH.IJK" has the longest base and extension allowed; "ABCDEFGHI.DAT" and "A.TEXT" are each
// one character over. A leading dot leaves an empty base and a trailing dot an empty extension,
// and both are refused.
TEST(DatIndex, EightDotThreeNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"MAIN.DAT", true},       {"sky.3do", true},     {"README", true},  {"ABCDEFGH.IJK", true},
        {"A~1_-$.TX!", true},     {"", false},           {".DAT", false},   {"A.", false},
        {"ABCDEFGHI.DAT", false}, {"A.TEXT", false},     {"A.B.C", false},  {"A B.TXT", false},
        {"DIR/A.TXT", false},     {"DIR\\A.TXT", false}, {"A*.TXT", false}, {"C:A.TXT", false},
        {"A\t.TXT", false},       {"\xC4.TXT", false},
    };
    for (const Case& c : cases) EXPECT_EQ(datNameValid(c.name), c.valid) << c.name;

    DatIndexEntry entry{};
    std::strcpy(entry.name, "KEEP");
    // The name is checked before the field is cleared, which is why the old name survives.
    EXPECT_FALSE(datSetName(entry, "TOO-LONG-NAME.TXT"));
    EXPECT_STREQ(entry.name, "KEEP");
}

} // namespace
