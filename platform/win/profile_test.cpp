/*
 * Exercises the profile code at two levels: the ProfileText tests pass literal text to the
 * functions that work on strings, and the Profile tests go through files in a scratch folder. The
 * fixture makes that folder the system root, which is where WIN.INI is looked up. The root and the
 * drive map are process-wide settings, so each is put back at the end for the tests that follow.
 */
#include "platform/fs/dosfs.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        root_ = std::filesystem::temp_directory_path() / ("winprofile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        winSetSystemRoot(root_.string());
    }
    void TearDown() override {
        // With the root cleared, a later test cannot read from the folder about to be removed.
        winSetSystemRoot("");
        std::filesystem::remove_all(root_);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // next read sees the whole text.
    void write(const char* text) { std::ofstream(root_ / "WIN.INI") << text; }
    std::filesystem::path root_;
};

} // namespace

TEST_F(Profile, KeysAreFoundInTheirSectionWithoutCase) {
    // The wanted key also stands in another section and in a comment line, so a search that
    // ignores either would return 9 or 7 instead of 1.
    write("[Desktop]\nKeyboardDelay=9\n; KeyboardDelay=7\n[windows]\n  keyboarddelay = 1 \nSpeed=x\n"
          "Big=99999999999\n");
    struct Case {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Windows", "KeyboardDelay", 1}, // the [windows] one, not [Desktop]'s
        {"Desktop", "KeyboardDelay", 9},
        {"Windows", "Speed", 0},         // not a number
        {"Windows", "Missing", 2},       // the fallback
        {"Other", "KeyboardDelay", 2},
        {"Windows", "Big", 2147483647},  // clamped
    };
    // The fallback 2 is not a value in the file, so a result of 2 can come only from a missing
    // key, while Speed must give 0.
    for (const Case& c : cases)
        EXPECT_EQ(winGetProfileInt(c.section, c.key, 2), c.expected) << c.section << " " << c.key;
}

TEST(ProfileText, LinesWithoutAnEndOrWithCarriageReturnsAreRead) {
    EXPECT_EQ(winProfileInt("[Windows]\r\nKeyboardDelay=3\r\n", "Windows", "KeyboardDelay", 2), 3);
    EXPECT_EQ(winProfileInt("[Windows]\nKeyboardDelay=-1", "Windows", "KeyboardDelay", 2), -1);
    // A header without its closing bracket opens no section, so the key below it belongs to none.
    EXPECT_EQ(winProfileInt("[Windows\nKeyboardDelay=1", "Windows", "KeyboardDelay", 2), 2) << "no section";
    EXPECT_EQ(winProfileInt("", "Windows", "KeyboardDelay", 2), 2);
}

TEST_F(Profile, NoFileOrNoSystemRootGivesTheFallback) {
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 2);
    // A stored 0 has to be told apart from a missing key, which gives 2.
    write("[Windows]\nKeyboardDelay=0\n");
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 0);
    winSetSystemRoot("");
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 2);
}

TEST(ProfileText, StringsKeysAndEditsOfAPrivateProfile) {
    const std::string text = "; comment\r\n[Ident]\r\nVersion = 1.0.0.0 \r\nTitle=A=B\r\n[Other]\r\nVersion=9\r\n";
    EXPECT_EQ(winProfileString(text, "ident", "VERSION", "x", 11), "1.0.0.0");
    // Only the first equals sign separates key from value.
    EXPECT_EQ(winProfileString(text, "Ident", "Title", "x", 259), "A=B");
    EXPECT_EQ(winProfileString(text, "Ident", "Version", "x", 3), "1.0"); // cut to the read length
    // The length limit applies to the fallback too.
    EXPECT_EQ(winProfileString(text, "Ident", "Missing", "Unknown", 3), "Unk");
    EXPECT_EQ(winProfileString(text, "None", "Version", "0", 11), "0");

    // Key names as they come back in a buffer: each with its NUL, the list
    // with one more; what does not fit is lost, the last name cut.
    const std::string dirs = "[CorvanDirs]\nC:\\A=1\nC:\\BB=1\nC:\\CCC=1\n";
    EXPECT_EQ(winProfileKeys(dirs, "corvandirs", 2600), (std::vector<std::string>{"C:\\A", "C:\\BB", "C:\\CCC"}));
    // The first two names take 5 and 6 bytes with their NULs and the list's own NUL makes 12, so
    // nothing is left for the third.
    EXPECT_EQ(winProfileKeys(dirs, "CorvanDirs", 12), (std::vector<std::string>{"C:\\A", "C:\\BB"}));
    // After the first name 5 bytes remain; two go to NULs, which leaves three characters of the
    // second name.
    EXPECT_EQ(winProfileKeys(dirs, "CorvanDirs", 10), (std::vector<std::string>{"C:\\A", "C:\\"}));

    // Edits keep every other line as it was.
    EXPECT_EQ(winProfileWithValue(text, "IDENT", "version", "2.0"),
              "; comment\r\n[Ident]\r\nversion=2.0\r\nTitle=A=B\r\n[Other]\r\nVersion=9\r\n");
    // A new key goes at the end of its own section, before the next header, with the line end the
    // text already uses.
    EXPECT_EQ(winProfileWithValue(text, "Ident", "PatchDate", "12/27/26"),
              "; comment\r\n[Ident]\r\nVersion = 1.0.0.0 \r\nTitle=A=B\r\nPatchDate=12/27/26\r\n[Other]\r\nVersion=9\r\n");
    // The unfinished last line gets its line end first, or the new header would be glued to it.
    EXPECT_EQ(winProfileWithValue("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
    // An empty text has no line end to copy, so CR LF is used.
    EXPECT_EQ(winProfileWithValue("", "B", "y", "2"), "[B]\r\ny=2\r\n");
    EXPECT_EQ(winProfileWithValue(text, "Ident", "Title", std::nullopt),
              "; comment\r\n[Ident]\r\nVersion = 1.0.0.0 \r\n[Other]\r\nVersion=9\r\n");
    EXPECT_EQ(winProfileWithValue(text, "Ident", "Missing", std::nullopt), text);
}

TEST(ProfileText, RepeatedKeysEachKeepTheirLine) {
    const std::string text = "[rename]\r\nNUL=C:\\A\r\nC:\\B=C:\\B.UPD\r\n[Other]\r\nx=1\r\n";
    // The added line equals one already there: it must appear twice, not be merged.
    const std::string added = winProfileWithLines(text, "Rename", {{"NUL", "C:\\A"}}, true);
    EXPECT_EQ(added, "[rename]\r\nNUL=C:\\A\r\nC:\\B=C:\\B.UPD\r\nNUL=C:\\A\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(winProfileLines(added, "RENAME"),
              (std::vector<WinProfileLine>{{"NUL", "C:\\A"}, {"C:\\B", "C:\\B.UPD"}, {"NUL", "C:\\A"}}));
    // Replacing the lines keeps the header and the other sections.
    EXPECT_EQ(winProfileWithLines(added, "rename", {{"NUL", "C:\\C"}}, false),
              "[rename]\r\nNUL=C:\\C\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(winProfileWithLines(added, "rename", {}, false), "[rename]\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(winProfileWithLines("[A]\nx=1\n", "Rename", {{"NUL", "p"}}, true), "[A]\nx=1\n[Rename]\nNUL=p\n");
    // With no section and no lines to write, no empty header is added.
    EXPECT_EQ(winProfileWithLines("[A]\nx=1\n", "Rename", {}, false), "[A]\nx=1\n");
}

TEST_F(Profile, PrivateProfilesAreWrittenWholeOrNotAtAll) {
    fsReset();
    // Drives count from A as 0, so 2 is C, the drive of the default Windows folder.
    fsMapDrive(2, root_.string());
    std::filesystem::create_directories(root_ / "WINDOWS");
    EXPECT_TRUE(winWritePrivateProfileString("rename", "C:\\G\\A.EXE", "C:\\G\\A.EXE.UPD", "wininit.ini"));
    EXPECT_EQ(winGetPrivateProfileString("Rename", "c:\\g\\a.exe", "", 259, "WININIT.INI"), "C:\\G\\A.EXE.UPD");
    EXPECT_TRUE(std::filesystem::exists(root_ / "WINDOWS/wininit.ini")); // a bare name: the Windows folder
    EXPECT_EQ(winGetPrivateProfileInt("Missing", "Key", 7, "WININIT.INI"), 7);
    EXPECT_TRUE(winDeletePrivateProfileKey("rename", "C:\\G\\A.EXE", "WININIT.INI"));
    EXPECT_TRUE(winGetPrivateProfileKeys("rename", 4096, "WININIT.INI").empty());
    // A folder that is not there: nothing written, nothing left behind.
    EXPECT_FALSE(winWritePrivateProfileString("Ident", "PatchDate", "x", "C:\\NONE\\CORVAN.INF"));
    // Only wininit.ini may be left: the temporary files of the earlier writes must be gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "WINDOWS"), {}), 1);
    fsReset();
}
