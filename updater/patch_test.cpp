/*
 * Exercises the patch engine on the drive an UpdaterDrive sets up: files are written and read back
 * by paths such as "GAME/DATA.DAT", while the engine is handed the DOS path of the same file,
 * "C:\GAME\DATA.DAT". The first tests call the engine's pieces directly: destination expansion,
 * entry splitting, the version-checked copy and the replacement left for the next start. The Apply
 * fixture then lays out a small product in GAME and an unpacked update in U. Its tests write a
 * script into U, run a whole update and check the product's files together with the patch level,
 * since a failed update must leave the level alone.
 */
#include "updater/patch.h"
#include "updater/updater_testing.h"

#include "platform/win/profile.h"
#include "platform/win/version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Makes file content that carries a version. The text is padded with zero bytes to a multiple of
// four before the block is appended, so "new" takes one zero and the block starts at offset 4. The
// text stays in front, so a test can tell old from new by the first three bytes.
std::string versioned(const std::string& text, uint32_t most, uint32_t least) {
    std::string bytes = text;
    while (bytes.size() % 4) bytes += '\0';
    const std::vector<uint8_t> block = winFileVersionBlock({most, least});
    return bytes + std::string(block.begin(), block.end());
}

// Macros match in either case, and an accepted destination comes back with a trailing backslash
// whether or not the script wrote one. A macro followed by more text keeps that text as
// subfolders.
TEST(Patch, DestinationsExpandAsTheirMacrosSay) {
    UpdaterDrive c;
    const struct {
        const char* destination;
        const char* base;
        const char* expanded;
    } cases[] = {
        {"*DESTDIR\\SUB\\", "C:\\GAME\\", "C:\\GAME\\SUB\\"},
        {"*destdir\\", "C:\\GAME\\", "C:\\GAME\\"},
        {"*DESTDIR", "C:\\GAME\\", "C:\\GAME\\"},
        {"*WINDOWSDIR", "C:\\GAME\\", "C:\\WINDOWS\\"}, // a backslash added
        {"*WINDOWSDIR\\FONTS", "C:\\GAME\\", "C:\\WINDOWS\\FONTS\\"},
        {"*SYSTEMDIR\\A", "C:\\GAME\\", "C:\\WINDOWS\\SYSTEM\\A\\"},
        {"SUB\\", "C:\\GAME\\", "C:\\GAME\\"}, // no macro: the base, the rest ignored
        {"*CORVANDIR\\X", "c:\\corvan\\game\\", "C:\\CORVAN\\X\\"},
        {"*CORVANDIR\\X", "C:\\GAMES\\RACE\\", ""}, // no CORVAN in the base: refused
    };
    for (const auto& t : cases) EXPECT_EQ(ExpandDestination(t.destination, t.base), t.expanded) << t.destination;
    // Expansion has a side effect: the loop above has already created these folders, although no
    // file was copied.
    EXPECT_TRUE(c.exists("GAME/SUB")); // destinations naming folders are made
    EXPECT_TRUE(c.exists("WINDOWS/SYSTEM/A"));
}

// The split happens at the first blank, and further blanks and tabs before the destination are
// dropped. The refused sources cover a missing half, climbing with "..", a leading backslash and a
// drive letter without a backslash.
TEST(Patch, ScriptEntriesSplitAndStayInsideThePatchFolder) {
    const struct {
        const char* entry;
        bool ok;
        const char* source;
        const char* destination;
    } cases[] = {
        {"GAME.EXE *DESTDIR\\", true, "GAME.EXE", "*DESTDIR\\"},
        {"A\\B.DLL\t*SYSTEMDIR", true, "A\\B.DLL", "*SYSTEMDIR"},
        {"X.DAT   \t *DESTDIR\\D\\", true, "X.DAT", "*DESTDIR\\D\\"},
        {"X.DAT\t*DESTDIR\\ B", true, "X.DAT\t*DESTDIR\\", "B"}, // a blank anywhere splits before a tab
        {"NOSEPARATOR", false, "", ""},
        {"X.DAT ", false, "", ""},
        {"..\\CORVAN.INF *DESTDIR\\", false, "", ""},
        {"A\\..\\..\\B *DESTDIR\\", false, "", ""},
        {"\\ETC\\X *DESTDIR\\", false, "", ""},
        {"C:X *DESTDIR\\", false, "", ""},
    };
    for (const auto& t : cases) {
        std::string source, destination;
        // Stops the test on a wrong verdict, because the two texts are compared only for entries
        // that were accepted.
        ASSERT_EQ(splitPatchEntry(t.entry, source, destination), t.ok) << t.entry;
        if (!t.ok) continue;
        EXPECT_EQ(source, t.source) << t.entry;
        EXPECT_EQ(destination, t.destination) << t.entry;
    }
}

TEST(Patch, CopyIfNewerComparesTheFourVersionParts) {
    UpdaterDrive c;
    PatchRunner runner;
    const struct {
        const char* why;
        bool oldExists;
        uint32_t oldMost, oldLeast; // 0, 0: no version block
        uint32_t newMost, newLeast;
        bool copied;
    } cases[] = {
        {"no old file", false, 0, 0, 0x00010000, 1, true},
        {"an old file without a version", true, 0, 0, 0x00010000, 1, true},
        {"equal versions", true, 0x00010002, 0x0003000A, 0x00010002, 0x0003000A, false},
        {"1.2.3.10 over 1.2.3.4", true, 0x00010002, 0x00030004, 0x00010002, 0x0003000A, true},
        {"1.9.0.0 over 1.10.0.0", true, 0x0001000A, 0, 0x00010009, 0, false},
        {"1.10.0.0 over 1.9.0.0", true, 0x00010009, 0, 0x0001000A, 0, true},
    };
    for (const auto& t : cases) {
        // Empties the target folder, so no file of the previous case can pass for an old version
        // or upset the count of entries below.
        std::filesystem::remove_all(c.top / "G");
        c.write("P/NEW.DAT", versioned("new", t.newMost, t.newLeast));
        if (t.oldExists)
            c.write("G/OLD.DAT", t.oldMost ? versioned("old", t.oldMost, t.oldLeast) : std::string("old"));
        else
            std::filesystem::create_directories(c.top / "G");
        // The result is 1 for a copy and also for a file that is not newer, so only the content
        // read next shows which of the two happened.
        EXPECT_EQ(runner.CopyIfNewer("C:\\G\\OLD.DAT", "C:\\P\\NEW.DAT"), 1) << t.why;
        EXPECT_EQ(c.read("G/OLD.DAT").substr(0, 3), t.copied ? "new" : "old") << t.why;
        // Exactly one entry may remain, which proves the temporary copy was renamed over the
        // target or never made.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.top / "G"), {}), 1) << t.why; // no leftovers
    }
    EXPECT_FALSE(updaterRebootPending());
}

// The two files differ only in their extension. The pending name appends ".UPD" to the whole name;
// swapping the extension instead would give both files GAME.UPD, and one new copy would overwrite
// the other.
TEST(Patch, AFileInUseIsReplacedAtTheNextStartUnderItsOwnPendingName) {
    UpdaterDrive c;
    PatchRunner runner;
    c.write("G/GAME.EXE", "old exe");
    c.write("G/GAME.DLL", "old dll");
    c.write("P/GAME.EXE", "new exe");
    c.write("P/GAME.DLL", "new dll");
    // This file is read-only as well as in use, so the test also shows that the attribute does not
    // stop the later replacement.
    fsSetReadOnly("C:\\G\\GAME.EXE", true);
    fsMarkInUse("C:\\G\\GAME.EXE", true);
    fsMarkInUse("C:\\G\\GAME.DLL", true);
    // Scheduling counts as success: the result is 1 while the old content is still in place, and
    // the reboot flag is what tells the caller the work is unfinished.
    EXPECT_EQ(runner.CopyIfNewer("C:\\G\\GAME.EXE", "C:\\P\\GAME.EXE"), 1);
    EXPECT_EQ(runner.CopyIfNewer("C:\\G\\GAME.DLL", "C:\\P\\GAME.DLL"), 1);
    EXPECT_TRUE(updaterRebootPending());
    EXPECT_EQ(c.read("G/GAME.EXE"), "old exe");
    EXPECT_EQ(c.read("G/GAME.EXE.UPD"), "new exe");
    EXPECT_EQ(c.read("G/GAME.DLL.UPD"), "new dll");
    // One line per file must be left in [rename]; the second schedule may not replace the first.
    EXPECT_EQ(winGetPrivateProfileKeys("rename", 4096, "WININIT.INI").size(), 2u);

    // The next start, with the files free again.
    fsMarkInUse("C:\\G\\GAME.EXE", false);
    fsMarkInUse("C:\\G\\GAME.DLL", false);
    // Must follow the release of both files, since a line that fails would stay in WININIT.INI and
    // the final check expects none.
    carryOutPendingRenames();
    EXPECT_EQ(c.read("G/GAME.EXE"), "new exe");
    EXPECT_EQ(c.read("G/GAME.DLL"), "new dll");
    EXPECT_FALSE(c.exists("G/GAME.EXE.UPD"));
    EXPECT_TRUE(winGetPrivateProfileKeys("rename", 4096, "WININIT.INI").empty());
}

// Apply in folder mode (the files unpacked already) over a small product.
class Apply : public ::testing::Test {
  protected:
    void SetUp() override {
        c.write("GAME/CORVAN.INF", "[Ident]\r\nPatchVersion=1.0.0.0\r\n");
        c.write("GAME/DATA.DAT", "old data");
        c.write("U/DATA.DAT", "new data");
        record.installPath = "C:\\GAME\\";
        record.localFile = "C:\\U\\";
    }
    void script(const std::string& text) { c.write("U/MERKPat.inf", text); }
    // Reads the level back from CORVAN.INF itself, so the tests see what was stored and not merely
    // what Apply returned.
    std::string level() const { return winGetPrivateProfileString("Ident", "PatchVersion", "", 20, "C:\\GAME\\CORVAN.INF"); }
    UpdaterDrive c;
    InstalledProduct record;
};

TEST_F(Apply, TheScriptsFilesAreCopiedAndThePatchLevelRecorded) {
    // The numbering has a gap at File2, which ends the list. NEVER.DAT does not exist, so reading
    // on to File3 would make the update fail.
    script("[Files]\r\nFile1=DATA.DAT *DESTDIR\\\r\nFile3=NEVER.DAT *DESTDIR\\\r\n[Info]\r\nPatchVersion=1.0.0.2\r\n");
    EXPECT_EQ(PatchRunner(1).Apply(record, record.installPath), 1);
    EXPECT_EQ(c.read("GAME/DATA.DAT"), "new data");
    EXPECT_EQ(level(), "1.0.0.2");
    EXPECT_FALSE(c.exists("U/DATA.DAT")); // what was unpacked is deleted, the script too
    EXPECT_FALSE(c.exists("U/MERKPat.inf"));
}

TEST_F(Apply, AFailureWritesNoPatchLevel) {
    const struct {
        const char* why;
        const char* script;
    } cases[] = {
        {"a source above the patch folder", "[Files]\r\nFile1=..\\GAME\\CORVAN.INF *DESTDIR\\\r\n"},
        {"an absolute source", "[Files]\r\nFile1=C:\\GAME\\CORVAN.INF *DESTDIR\\\r\n"},
        {"a *CORVANDIR the base does not hold", "[Files]\r\nFile1=DATA.DAT *CORVANDIR\\X\r\n"},
        {"a source that is not there", "[Files]\r\nFile1=MISSING.DAT *DESTDIR\\\r\n"},
        {"a program above the patch folder", "[Run]\r\nRunEXE=..\\..\\bin\\sh -c true\r\n"},
        {"a program that cannot start", "[Run]\r\nRunEXE=NOSUCH.EXE\r\n"},
    };
    for (const auto& t : cases) {
        script(std::string(t.script) + "[Info]\r\nPatchVersion=9.9.9.9\r\n");
        // Written again for each case, because an update deletes the files it unpacked and an
        // earlier case may have used this one up.
        c.write("U/DATA.DAT", "new data");
        EXPECT_EQ(PatchRunner(1).Apply(record, record.installPath), 0) << t.why;
        EXPECT_EQ(level(), "1.0.0.0") << t.why;
        // Searches the whole file, which also catches the new level written under some other
        // section or key.
        EXPECT_EQ(c.read("GAME/CORVAN.INF").find("9.9.9.9"), std::string::npos) << t.why;
    }
    EXPECT_TRUE(c.exists("GAME/CORVAN.INF")); // never deleted through "..\"
}

TEST_F(Apply, AnArchiveThatDoesNotUnpackWritesNoPatchLevel) {
    // The unpacker refuses (exits 1): nothing of a script left in the folder runs.
    script("[Files]\r\nFile1=DATA.DAT *DESTDIR\\\r\n[Info]\r\nPatchVersion=9.9.9.9\r\n");
    c.write("U/UPDATE.EXE", "not an archive");
    ::setenv("COMSPEC", "/bin/false", 1);
    // In mode 2 the local file names the archive, not its folder. The script already lying beside
    // it is valid, so only the unpacker's failure can stop the update.
    record.localFile = "C:\\U\\UPDATE.EXE";
    EXPECT_EQ(PatchRunner(2).Apply(record, record.installPath), 0);
    EXPECT_EQ(level(), "1.0.0.0");
    EXPECT_EQ(c.read("GAME/DATA.DAT"), "old data");
    EXPECT_TRUE(c.exists("U/UPDATE.EXE")); // kept: it did not unpack
    ::unsetenv("COMSPEC");
    // Without COMSPEC there is no interpreter to start, so Explode must return 0, and the last
    // message shown must be the command failure.
    EXPECT_EQ(PatchRunner(2).Explode("C:\\U\\UPDATE.EXE"), 0);
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().caption, "Command Failure");
}

TEST_F(Apply, ScriptProgramsRunFromTheirArgumentVector) {
    // Wait=1: its status counts; a program that fails fails the update.
    c.write("U/RUN.SH", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\n");
    // The script needs the execute permission to be started as a program.
    std::filesystem::permissions(c.top / "U/RUN.SH", std::filesystem::perms::owner_all);
    script("[Run]\r\nRunEXE=RUN.SH \"two words\" *DESTDIR\\ ;rm\r\n[Info]\r\nPatchVersion=1.0.0.3\r\n");
    EXPECT_EQ(PatchRunner(1).Apply(record, record.installPath), 1);
    EXPECT_EQ(c.read("U/RUN.SH.out"), "two words|C:\\GAME\\|;rm|");
    EXPECT_EQ(level(), "1.0.0.3");
}

} // namespace
