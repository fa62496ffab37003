/*
 * Builds archives in memory with masEncode, writes them to files and opens them again, so the
 * writer and the reader are tested against each other. The refusal tests start from one good
 * archive and damage a single field or cut its end, then check the return code and the recorded
 * error. Allocation totals are compared as well, to show that closing, or a refused open, gives
 * back what was taken.
 */
#include "vdemo/mas.h"

#include "vdemo/vdemo_testing.h"

#include <cstring>

namespace {

using Mas = VdemoTest;

std::vector<uint8_t> bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Overwrites four bytes in place, low byte first, so at + 4 must not pass the end of the file.
void put32(std::vector<uint8_t>& file, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
}

TEST_F(Mas, RoundTrip) {
    const std::vector<MasMember> members = {
        {"LOGO1", bytes("first")}, {"PAL", bytes("palette")}, {"LOGO1", bytes("shadowed")}, {"lower", bytes("x")}};
    const int32_t base = EngineAllocatedTotal();
    MasArchive* archive;
    // The return value is the start of the data area: header plus four directory entries, 136.
    ASSERT_EQ(OpenMasArchive(writeFile("a.mas", masEncode(members)).c_str(), &archive), 8 + 32 * 4);
    EXPECT_EQ(archive->entryCount, 4);
    const MasEntry* entry = MasFind(archive, "PAL");
    ASSERT_NE(entry, nullptr);
    // "palette" fills seven of the eight bytes, leaving a zero to end the string.
    char text[8] = {};
    ASSERT_TRUE(masRead(archive, entry, 0, text, entry->size));
    EXPECT_STREQ(text, "palette");
    EXPECT_FALSE(masRead(archive, entry, 1, text, entry->size)); // past the member's end
    entry = MasFind(archive, "LOGO1");
    ASSERT_TRUE(masRead(archive, entry, 0, text, entry->size));
    EXPECT_EQ(std::string(text, 5), "first"); // the first of two names wins
    char upper[16];
    ASSERT_TRUE(masUpperName("pal", upper));
    EXPECT_NE(MasFind(archive, upper), nullptr); // a lower-case request, upper-cased
    ASSERT_TRUE(masUpperName("lower", upper));
    EXPECT_EQ(MasFind(archive, upper), nullptr); // a lower-case directory name is never found
    EXPECT_EQ(MasFind(archive, "NONE"), nullptr);
    EXPECT_EQ(CloseMasArchive(archive), 0);
    // Closing must free both the record and its directory.
    EXPECT_EQ(EngineAllocatedTotal(), base);
}

TEST_F(Mas, AnEmptyArchiveOpensAndFindsNothing) {
    MasArchive* archive;
    ASSERT_EQ(OpenMasArchive(writeFile("e.mas", masEncode({})).c_str(), &archive), 8);
    EXPECT_EQ(MasFind(archive, "X"), nullptr);
    EXPECT_EQ(CloseMasArchive(archive), 0);
}

TEST_F(Mas, MalformedArchivesAreRefused) {
    // This image is 78 bytes: entries at 8 and 40, data at 72, with B's two bytes at offset 4.
    // Within an entry the offset is at 16 and the size at 20, which gives the positions used in
    // the cases.
    const std::vector<uint8_t> good = masEncode({{"A", bytes("aaaa")}, {"B", bytes("bb")}});
    struct Case {
        const char* why;
        size_t length; // of good, before the change
        size_t at;     // an int32 to overwrite, or 0
        int32_t value;
    };
    const Case cases[] = {
        {"no header", 6, 0, 0},
        {"a truncated directory", 8 + 32 + 10, 0, 0},
        {"a negative count", good.size(), 0, -1},
        {"a huge count", good.size(), 0, 0x7FFFFFFF},
        {"one more entry than the file holds", good.size(), 0, 3},
        {"a member past the end", good.size(), 8 + 32 + 20, 3},
        {"a negative offset", good.size(), 8 + 32 + 16, -4},
        {"a negative size", good.size(), 8 + 20, -1},
        {"a truncated member", good.size() - 1, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file(good.begin(), good.begin() + c.length);
        if (c.at) put32(file, c.at, c.value);
        // Since at 0 also stands for no change, a change to the count is recognised by its nonzero
        // value.
        if (c.at == 0 && c.value) put32(file, 0, c.value);
        MasArchive* archive = nullptr;
        EXPECT_EQ(OpenMasArchive(writeFile("bad.mas", file).c_str(), &archive), -1) << c.why;
        EXPECT_EQ(archive, nullptr) << c.why;
        EXPECT_EQ(engineLastError().level, 3) << c.why;
        EXPECT_EQ(EngineAllocatedTotal(), 0) << c.why;
    }
    std::vector<uint8_t> unended = good;
    // Fills the whole name field of the first entry, right behind the 8-byte header.
    std::memset(unended.data() + 8, 'N', 16); // a name without a NUL
    MasArchive* archive;
    EXPECT_EQ(OpenMasArchive(writeFile("n.mas", unended).c_str(), &archive), -1);
    EXPECT_EQ(OpenMasArchive((folder() + "/missing.mas").c_str(), &archive), -2);
    EXPECT_STREQ(engineLastError().text, ("Error opening MAS file " + folder() + "/missing.mas\n").c_str());
}

TEST_F(Mas, TheWriterRefusesNamesThatDoNotFit) {
    // Sixteen characters leave no room for the NUL; the fifteen below just fit.
    EXPECT_TRUE(masEncode({{"SIXTEENCHARSLONG", bytes("x")}}).empty());
    EXPECT_TRUE(masEncode({{"", bytes("x")}}).empty());
    EXPECT_FALSE(masEncode({{"FIFTEENCHARSLON", bytes("x")}}).empty());
}

} // namespace
