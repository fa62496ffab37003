/*
 * Exercises the archive code from both ends: archives built by the writer go through the reader
 * whole, shortened, lengthened and with forbidden names, and the unpack command runs on real files
 * in a temporary folder. Since the writer does not check names, it can also produce the bad
 * archives that the reader has to refuse.
 */
#include "tools/patcharc/patcharc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PatchArchive, WrittenArchivesReadBackAndDamagedOnesAreRefused) {
    const std::vector<PatchEntry> entries = {{"MERKPat.inf", bytes("[Files]\r\n")}, {"SUB\\A.DAT", bytes("abc")},
                                             {"EMPTY", {}}};
    const std::vector<uint8_t> archive = writePatchArchive(entries);
    std::vector<PatchEntry> back;
    std::string why;
    ASSERT_TRUE(readPatchArchive(archive, back, why)) << why;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].name, "SUB\\A.DAT");
    EXPECT_EQ(back[1].bytes, bytes("abc"));
    // An empty file and 11 bytes both fall short of the 12-byte header. The last cut takes one
    // byte from the size field of EMPTY, so only two of three entries parse.
    for (size_t cut : {size_t(0), size_t(11), archive.size() - 1}) {
        const std::vector<uint8_t> shorter(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readPatchArchive(shorter, back, why)) << cut;
        EXPECT_TRUE(back.empty());
    }
    std::vector<uint8_t> longer = archive;
    longer.push_back(0);
    EXPECT_FALSE(readPatchArchive(longer, back, why));
}

TEST(PatchArchive, NamesThatWouldLeaveTheFolderAreRefused) {
    // Covers an empty name, leading slashes, a drive, dot parts at the start and in the middle,
    // and a doubled separator, which makes an empty part.
    for (const char* name : {"", "\\ETC\\X", "/etc/x", "C:X", "..\\X", "A\\..\\..\\X", "A\\\\B", ".", "A/./B"}) {
        EXPECT_FALSE(patchNameAllowed(name)) << name;
        std::vector<PatchEntry> back;
        std::string why;
        EXPECT_FALSE(readPatchArchive(writePatchArchive({{name, bytes("x")}}), back, why)) << name;
    }
    EXPECT_TRUE(patchNameAllowed("A\\B.C"));
    // A good entry before a bad one: nothing is kept.
    std::vector<PatchEntry> back;
    std::string why;
    EXPECT_FALSE(readPatchArchive(writePatchArchive({{"A", bytes("x")}, {"..\\B", bytes("y")}}), back, why));
    EXPECT_TRUE(back.empty());
}

TEST(PatchArchive, TheUnpackCommandTakesExactlyItsFormAndAnArchiveFile) {
    const auto top = std::filesystem::temp_directory_path() / ("patcharc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(top / "out");
    const std::vector<uint8_t> archive = writePatchArchive({{"SUB\\A.DAT", bytes("abc")}});
    // The unnamed stream is destroyed at the end of the statement, so the file is closed before
    // the command reads it.
    std::ofstream(top / "U.EXE", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                         static_cast<std::streamsize>(archive.size()));
    // The magic is right and there are 13 bytes, so the header is read. The count comes from "
    // jun", 0x6E756A20, far above kMaxPatchEntries.
    std::ofstream(top / "BAD.EXE") << "MRKPATCH junk";
    const std::string out = (top / "out").string();
    std::string why;
    // The options are fixed in place, so -d before -o is refused.
    EXPECT_EQ(patchUnpackCommand({"/C", (top / "U.EXE").string(), "-d", "-o", out}, why), 1);
    EXPECT_EQ(patchUnpackCommand({"/C", (top / "out").string(), "-o", "-d", out}, why), 1); // a folder
    EXPECT_EQ(patchUnpackCommand({"/C", (top / "BAD.EXE").string(), "-o", "-d", out}, why), 1);
    // Checked after the three refusals and before the good run, to show that refused commands
    // wrote nothing.
    EXPECT_TRUE(std::filesystem::is_empty(top / "out"));
    EXPECT_EQ(patchUnpackCommand({"/C", (top / "U.EXE").string(), "-o", "-d", out}, why), 0) << why;
    // The backslash in the entry's name has become a sub-folder.
    std::ifstream in(top / "out/SUB/A.DAT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");
    std::filesystem::remove_all(top);
}

} // namespace
