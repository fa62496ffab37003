/*
 * Runs the uninstaller against a test drive, mostly through launcherAction with a RecordingHost as
 * the window, and otherwise by calling the removal functions directly. The fixture writes one
 * installed product with its script, titles and shortcuts, and a test overwrites the parts it
 * needs to differ. Results are read from three places: the files left on the drive, the host's
 * recorded calls, and the log of message boxes.
 */
#include "launcher/uninstall.h"

#include "launcher/actions.h"
#include "launcher/chooser.h"
#include "launcher/launcher_testing.h"
#include "platform/win/profile.h"
#include "updater/updater_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// For removals in which no shared library is expected; if one did turn up, it would be kept.
const SharedFileQuestion kNever = [](const std::string&) { return false; };

// A fresh drive and host for each test, with the product in C:\CORVAN\TORVA already chosen.
class Uninstall : public ::testing::Test {
  protected:
    void SetUp() override {
        // The item lines differ in options, letter case, blanks and a FLAG prefix, so one run
        // covers the parsing. GROUPKEY is deliberately absent from the titles below, which makes
        // the group fall back to Corvan.
        c.write("CORVAN/TORVA/CORVAN.INF",
                "[Setup]\r\nInstallShield=0\r\n[Install]\r\n"
                "ADDPROGMANGROUP GROUPKEY\r\n"
                "ADDPROGMANITEM /D /R *CORVANDIR\\GAME.EXE, GAMEKEY\r\n"
                "ADDPROGMANITEM *CORVANDIR\\TOOL.EXE, TOOLKEY\r\n"
                "\taddprogmanitem C:\\OTHER\\X.EXE,  OTHERKEY\r\n"
                "  FLAG ADDPROGMANITEM /d *CORVANDIR\\HELP.HLP,HELPKEY,extra\r\n"
                "DOWIN95REGISTRY HKLM\r\n");
        c.write("CORVAN/TORVA/LANGUAGE.INF", "[Ident]\r\nTitle=Torva\r\n[Strings]\r\nGAMEKEY=Torva\r\n"
                                             "TOOLKEY=Tool\r\nOTHERKEY=Other\r\nHELPKEY=Torva Help\r\n");
        c.write("CORVAN/TORVA/TORVA.EXE", "the game");
        c.write("CORVAN/TORVA/DATA/TRACKS.DAT", "the tracks");
        for (const char* name : {"Torva", "Tool", "Other", "Torva Help"})
            c.write(std::string("WINDOWS/Start Menu/Programs/Corvan/") + name + ".lnk", "a shortcut");
        host.chosen = "C:\\CORVAN\\TORVA";
    }
    bool shortcut(const char* name) const {
        return c.exists(std::string("WINDOWS/Start Menu/Programs/Corvan/") + name + ".lnk");
    }
    // Caption and text are joined with a bar. A box whose caption is a single blank therefore
    // begins with " |".
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const WinMessageBox& box : winMessageBoxLog()) texts.push_back(box.caption + "|" + box.text);
        return texts;
    }
    UpdaterDrive c;
    RecordingHost host;
};

TEST_F(Uninstall, TheScriptsShortcutsAndTheProductFolderGo) {
    launcherAction(kButtonUninstall, host, {});
    // No "ask" line follows, since nothing in the product is a shared library.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"choose 1001"}));
    // /R wins over /D; a program of the product folder keeps its shortcut without /D.
    EXPECT_TRUE(shortcut("Torva"));
    EXPECT_TRUE(shortcut("Tool"));
    // Its line starts with a tab, has the keyword in lower case and two blanks before the key.
    EXPECT_FALSE(shortcut("Other"));
    // Reached past the FLAG word; the small /d counts, and ",extra" after the key is ignored.
    EXPECT_FALSE(shortcut("Torva Help"));
    EXPECT_FALSE(c.exists("CORVAN/TORVA"));
    // The folder above the product's is not cleared away, even when nothing else is in it.
    EXPECT_TRUE(c.exists("CORVAN"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{" |Torva has been removed from your system."}));

    // With the kept shortcuts gone too, the group's folder goes.
    c.write("CORVAN/TORVA/CORVAN.INF", "ADDPROGMANGROUP GROUPKEY\r\nADDPROGMANITEM C:\\X.EXE,GAMEKEY\r\n"
                                       "ADDPROGMANITEM /D *CORVANDIR\\TOOL.EXE,TOOLKEY\r\n");
    c.write("CORVAN/TORVA/LANGUAGE.INF", "[Strings]\r\nGAMEKEY=Torva\r\nTOOLKEY=Tool\r\n");
    launcherAction(kButtonUninstall, host, {});
    // Torva and Tool were the last two shortcuts in the group, so removing the second leaves an
    // empty folder that rmdir can take.
    EXPECT_FALSE(c.exists("WINDOWS/Start Menu/Programs/Corvan"));
    EXPECT_TRUE(c.exists("WINDOWS/Start Menu/Programs"));

    // A shortcut before any group line stands in Programs itself, which stays.
    c.write("CORVAN/TORVA/CORVAN.INF", "ADDPROGMANITEM C:\\X.EXE,GAMEKEY\r\n");
    c.write("CORVAN/TORVA/LANGUAGE.INF", "[Strings]\r\nGAMEKEY=Torva\r\n");
    c.write("WINDOWS/Start Menu/Programs/Torva.lnk", "a shortcut outside any group");
    launcherAction(kButtonUninstall, host, {});
    EXPECT_FALSE(c.exists("WINDOWS/Start Menu/Programs/Torva.lnk"));
    EXPECT_TRUE(c.exists("WINDOWS/Start Menu/Programs"));
}

// The script names one key without a title and one whose title holds backslashes and dots. The
// first raises a box; the second is refused by plainName without one.
TEST_F(Uninstall, AMissingTitleIsToldAndUnsafeNamesAreNeverJoined) {
    c.write("CORVAN/TORVA/CORVAN.INF", "ADDPROGMANGROUP GROUPKEY\r\nADDPROGMANITEM C:\\X.EXE, NOKEY\r\n"
                                       "ADDPROGMANITEM C:\\X.EXE, CLIMB\r\n");
    c.write("CORVAN/TORVA/LANGUAGE.INF", "[Strings]\r\nCLIMB=..\\..\\..\\CORVAN\\KEEP\r\n");
    c.write("CORVAN/KEEP.lnk", "not a shortcut of the product");
    c.write("WINDOWS/Start Menu/Programs/Corvan/.lnk", "a shortcut without a name");
    launcherAction(kButtonUninstall, host, {});
    EXPECT_TRUE(c.exists("CORVAN/KEEP.lnk"));
    // An empty title still leads to a removal, of the file called just .lnk.
    EXPECT_FALSE(c.exists("WINDOWS/Start Menu/Programs/Corvan/.lnk"));
    // LANGUAGE.INF has no Title here, so the closing message speaks of an Unknown Product.
    EXPECT_EQ(boxes(), (std::vector<std::string>{" |Unable to find the following title NOKEY",
                                                 " |Unknown Product has been removed from your system."}));
}

TEST_F(Uninstall, ReadOnlyFilesGoAtTheNextStartEachOnItsOwnLine) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) {
        c.write(std::string("CORVAN/TORVA/RO/") + name, "kept until the next start");
        // The read-only mark makes RemoveFile schedule the file without trying to delete it.
        fsSetReadOnly(std::string("C:\\CORVAN\\TORVA\\RO\\") + name, true);
    }
    launcherAction(kButtonUninstall, host, {});
    const auto lines = winGetPrivateProfileLines("rename", "WININIT.INI");
    // The three entries share the key NUL, so they have to be added as separate lines; setting the
    // key by name would leave one of them.
    EXPECT_EQ(lines, (std::vector<WinProfileLine>{{"NUL", "C:\\CORVAN\\TORVA\\RO\\A.DAT"},
                                                  {"NUL", "C:\\CORVAN\\TORVA\\RO\\B.DAT"},
                                                  {"NUL", "C:\\CORVAN\\TORVA\\RO\\C.DAT"}}));
    // The rest of the product goes at once, not at the next start.
    EXPECT_FALSE(c.exists("CORVAN/TORVA/TORVA.EXE"));
    EXPECT_TRUE(c.exists("CORVAN/TORVA/RO/A.DAT"));
    // Scheduled is as good as gone: the usual message.
    EXPECT_EQ(boxes(), (std::vector<std::string>{" |Torva has been removed from your system."}));

    // Plays the part of the next start: the listed files go, and the list is emptied with them.
    carryOutPendingRenames();
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) EXPECT_FALSE(c.exists(std::string("CORVAN/TORVA/RO/") + name));
    EXPECT_TRUE(winGetPrivateProfileLines("rename", "WININIT.INI").empty());
}

TEST_F(Uninstall, SharedLibrariesGoOnlyWhenNothingCountsOnThemAndTheUserAgrees) {
    const std::string dll = "C:\\WINDOWS\\SYSTEM\\SHARED.DLL";
    // No value and a count of 0 are told apart, because a consent deletes the value while a
    // refusal writes 0. The low two bytes are enough for the small counts used here.
    const auto count = [&]() -> std::optional<int> {
        const auto bytes = winRegQueryValue(kRegistryRoot, kSharedLibraries, dll, 4);
        if (!bytes || bytes->size() != 4) return std::nullopt;
        return (*bytes)[0] | (*bytes)[1] << 8;
    };
    // The count is stored lowest byte first, as sharedFileMayGo reads it.
    const auto setCount = [&](uint8_t n) { winRegSetValue(kRegistryRoot, kSharedLibraries, dll, {n, 0, 0, 0}); };
    c.write("WINDOWS/SYSTEM/SHARED.DLL", "a library");
    std::vector<std::string> asked;
    // Makes a question with a fixed answer that also notes the path, so the test can tell a silent
    // refusal from an asked one.
    const auto answer = [&](bool yes) {
        return [&asked, yes](const std::string& path) {
            asked.push_back(path);
            return yes;
        };
    };

    // Without the list nothing shared is removed.
    EXPECT_EQ(RemoveFile(dll, answer(true)), 0);
    // From here on the list exists; until then even a Yes could not release the library.
    ASSERT_NE(winRegCreateKey(kRegistryRoot, kSharedLibraries), WinRegCreate::failed);
    // Another product still counts on it: kept without asking, one count fewer.
    setCount(2);
    // 2 is lowered to 1, so the Yes held ready is not asked for.
    EXPECT_EQ(RemoveFile(dll, answer(true)), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(asked.empty());
    // The last count: No keeps the file and writes the count back.
    EXPECT_EQ(RemoveFile(dll, answer(false)), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(c.exists("WINDOWS/SYSTEM/SHARED.DLL"));
    // Yes removes the file and its value.
    EXPECT_EQ(RemoveFile(dll, answer(true)), 1);
    EXPECT_FALSE(c.exists("WINDOWS/SYSTEM/SHARED.DLL"));
    EXPECT_EQ(count(), std::nullopt);
    // Two questions from the four calls: the missing list and the count of 2 raised none.
    EXPECT_EQ(asked, (std::vector<std::string>{dll, dll}));
    // A file that merely has "system" in its folder is not a library.
    c.write("CORVAN/SYSTEM/NOTES.TXT", "notes");
    EXPECT_EQ(RemoveFile("C:\\CORVAN\\SYSTEM\\NOTES.TXT", answer(false)), 1);

    // Through the action, the host's dialog answers.
    c.write("CORVAN/TORVA/SYSTEM/TORVA.DLL", "the product's own library");
    // A count of 1 falls to 0 during the removal, so the question reaches the host.
    winRegSetValue(kRegistryRoot, kSharedLibraries, "C:\\CORVAN\\TORVA\\SYSTEM\\TORVA.DLL", {1, 0, 0, 0});
    host.sharedAnswer = true;
    launcherAction(kButtonUninstall, host, {});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"choose 1001", "ask C:\\CORVAN\\TORVA\\SYSTEM\\TORVA.DLL"}));
    EXPECT_FALSE(c.exists("CORVAN/TORVA"));
}

TEST_F(Uninstall, TheOutsideUninstallerGetsTheLogAsOneWord) {
    // InstallShield=1 sends the product down the other path, where nothing is removed by the
    // launcher itself.
    c.write("CORVAN/TORVA/CORVAN.INF", "[Setup]\r\nInstallShield=1\r\n");
    c.write("WINDOWS/ISUNINST.EXE", "the outside uninstaller");
    launcherAction(kButtonUninstall, host, {});
    // Without UNINST.ISU the action ends in this box, and the product stays untouched.
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Corvan Utilities|Uninstall is unable to find the UNINSTAL.LOG for this application."}));
    EXPECT_TRUE(c.exists("CORVAN/TORVA/TORVA.EXE"));

    winResetMessageBoxes();
    // Both records are cleared so that the next expectations cover the second run alone.
    host.calls.clear();
    c.write("CORVAN/TORVA/UNINST.ISU", "the log");
    launcherAction(kButtonUninstall, host, {});
    const std::string program = (c.top / "WINDOWS/ISUNINST.EXE").string();
    // The program is started by its host path, while the log keeps its DOS path. The window is
    // hidden before the wait and shown after it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"choose 1001", "start " + program + " -fC:\\CORVAN\\TORVA\\UNINST.ISU",
                                                    "hide", "wait", "show"}));
    EXPECT_TRUE(c.exists("CORVAN/TORVA/TORVA.EXE"));

    // CORVAN.INI names another one.
    host.calls.clear();
    c.write("WINDOWS/CORVAN.INI", "[Redirect]\r\nUnInstall=C:\\TOOLS\\UNINST2.EXE\r\n");
    c.write("TOOLS/UNINST2.EXE", "another");
    launcherAction(kButtonUninstall, host, {});
    // Index 0 is the choice of product, so the start is at 1. The first uninstaller still exists,
    // which shows that the [Redirect] entry is preferred.
    EXPECT_EQ(host.calls[1], "start " + (c.top / "TOOLS/UNINST2.EXE").string() + " -fC:\\CORVAN\\TORVA\\UNINST.ISU");
}

TEST_F(Uninstall, OnlyAProductsOwnFolderIsRemovedAndLinksAreNotFollowed) {
    // The root and the Windows folder get a script of their own, so they are refused for where
    // they are and not for lacking a CORVAN.INF.
    c.write("CORVAN.INF", "ADDPROGMANITEM C:\\X.EXE,OTHERKEY\r\n");
    c.write("WINDOWS/CORVAN.INF", "ADDPROGMANITEM C:\\X.EXE,OTHERKEY\r\n");
    c.write("CORVAN/EMPTY/README.TXT", "no CORVAN.INF here");
    const struct {
        const char* folder;
        const char* why;
    } cases[] = {
        {"C:", "it is the root of its drive"},
        {"C:\\WINDOWS", "it is or holds the Windows folder"},
        {"C:\\CORVAN\\EMPTY", "it holds no CORVAN.INF"},
    };
    for (const auto& t : cases) {
        winResetMessageBoxes();
        host.chosen = t.folder;
        launcherAction(kButtonUninstall, host, {});
        ASSERT_EQ(winMessageBoxLog().size(), 1u) << t.folder;
        // The reason is looked for inside the box's text, which says more around it.
        EXPECT_NE(winMessageBoxLog()[0].text.find(t.why), std::string::npos) << winMessageBoxLog()[0].text;
    }
    EXPECT_TRUE(c.exists("CORVAN.INF"));
    EXPECT_TRUE(c.exists("CORVAN/EMPTY/README.TXT"));
    // Both scripts name this shortcut, so its survival shows that a refusal comes before any line
    // is carried out.
    EXPECT_TRUE(shortcut("Other"));
    EXPECT_EQ(uninstallRefusal("C:\\CORVAN\\TORVA"), "");

    // A link in the product folder goes; what it points to stays.
    c.write("KEEP/PRECIOUS.DAT", "not the product's");
    // A link to a folder is the harder case: followed as a directory, it would lead the recursion
    // into KEEP.
    fs::create_directory_symlink(c.top / "KEEP", c.top / "CORVAN/TORVA/LINKED");
    RemovalResult result;
    RemoveFolderTree("C:\\CORVAN\\TORVA", kNever, result);
    EXPECT_EQ(result.left, 0);
    EXPECT_FALSE(c.exists("CORVAN/TORVA"));
    EXPECT_TRUE(c.exists("KEEP/PRECIOUS.DAT"));
}

TEST_F(Uninstall, WhatCouldNotGoIsSaid) {
    // A shared library the user keeps stays in the product folder.
    c.write("CORVAN/TORVA/SYSTEM/TORVA.DLL", "kept");
    // The list exists but has no value for the library, which counts as 0 and leads to the
    // question; the host's default answer is No.
    winRegCreateKey(kRegistryRoot, kSharedLibraries);
    launcherAction(kButtonUninstall, host, {});
    EXPECT_TRUE(c.exists("CORVAN/TORVA/SYSTEM/TORVA.DLL"));
    EXPECT_FALSE(c.exists("CORVAN/TORVA/TORVA.EXE"));
    // The library alone is counted. SYSTEM and the product folder stay because of it, but they do
    // not add to the number.
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           " |Torva could not be removed completely: 1 of its files or folders are still in "
                           "C:\\CORVAN\\TORVA."}));
}

} // namespace
