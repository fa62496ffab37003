#include "updater/restart.h"

#include "platform/win/profile.h"
#include "updater/updater_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Windows that go away after a number of polls of exists(), or when asked
// to close (closeAfter: the polls after the request; -1 never); the pauses
// add up on a virtual clock.
class ScriptedDesktop : public UpdaterDesktop {
  public:
    struct Window {
        WinTopWindow window;
        int pollsLeft = -1;  // -1: stays until closed
        int closeAfter = -1; // polls after a close request before it goes; -1: ignores it
    };
    std::vector<Window> list;
    std::vector<std::string> events;
    int pausedMs = 0;

    std::vector<WinTopWindow> windows() override {
        std::vector<WinTopWindow> out;
        for (const Window& w : list) out.push_back(w.window);
        return out;
    }
    bool exists(int id) override {
        Window* w = find(id);
        if (!w) return false;
        if (w->pollsLeft == 0) {
            erase(id);
            return false;
        }
        if (w->pollsLeft > 0) --w->pollsLeft;
        return true;
    }
    void bringToFront(int id) override { events.push_back("front " + std::to_string(id)); }
    void close(int id) override {
        events.push_back("close " + std::to_string(id));
        if (Window* w = find(id); w && w->closeAfter >= 0) w->pollsLeft = w->closeAfter;
    }
    void pause(int ms) override { pausedMs += ms; }
    void showStatus(bool shown) override { events.push_back(shown ? "status shown" : "status hidden"); }

  private:
    Window* find(int id) {
        for (Window& w : list)
            if (w.window.id == id) return &w;
        return nullptr;
    }
    void erase(int id) {
        std::erase_if(list, [id](const Window& w) { return w.window.id == id; });
    }
};

TEST(StartCheck, GameWindowsAreGivenSixTurnsOfThreeAndAThirdSeconds) {
    const struct {
        const char* what;
        std::vector<ScriptedDesktop::Window> windows;
        std::string left;
        int pausedMs;
    } cases[] = {
        {"no windows", {}, "", 0},
        {"another program's window", {{{7, "Notepad", "Untitled"}, -1, -1}}, "", 0},
        {"a game that closes after two polls", {{{7, "VorWinMain", "Torva"}, 2, -1}}, "", 2 * 3300},
        {"a game that stays", {{{7, "VorWinMain", "Torva"}, -1, -1}}, "Torva", 6 * 3300},
        // The six turns run over all game windows: the second gets none left.
        {"two games, the first closing after five polls",
         {{{7, "VorWinMain", "First"}, 5, -1}, {{8, "xVorWinx", "Second"}, -1, -1}},
         "Second",
         6 * 3300},
    };
    for (const auto& t : cases) {
        ScriptedDesktop desktop;
        desktop.list = t.windows;
        EXPECT_EQ(gameStillRunning(desktop), t.left) << t.what;
        EXPECT_EQ(desktop.pausedMs, t.pausedMs) << t.what;
    }
}

// The restart form over a product on C: and the update unpacked in C:\TEMP.
class RestartForm : public ::testing::Test {
  protected:
    void SetUp() override {
        c.write("G/CORVAN.INF", "[Ident]\r\nPatchVersion=1.0.0.0\r\n");
        c.write("G/LANGUAGE.INF", "[Ident]\r\nTitle=Torva\r\nDirName=torva\r\n");
        c.write("G/TORVA.DAT", "old data");
        c.write("TEMP/TORVA.DAT", "new data");
        c.write("TEMP/MERKPat.inf", "[Files]\r\nFile1=TORVA.DAT *DESTDIR\\\r\n[Info]\r\nPatchVersion=1.0.0.2\r\n");
        // The restart command: a program that writes down its words.
        c.write("G/GAME.SH", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\n");
        std::filesystem::permissions(c.top / "G/GAME.SH", std::filesystem::perms::owner_all);
        command = parseMerkPatCommand("xTorva/VorWinMain/C:\\G\\/C:\\G\\GAME.SH -r");
    }
    std::string level() const { return winGetPrivateProfileString("Ident", "PatchVersion", "", 20, "C:\\G\\CORVAN.INF"); }
    // The restart command writes its words; it runs without being waited for.
    std::string restarted() const {
        for (int i = 0; i < 200 && !c.exists("G/GAME.SH.out"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return c.read("G/GAME.SH.out");
    }
    UpdaterDrive c;
    MerkPatCommand command;
    ScriptedDesktop desktop;
};

TEST_F(RestartForm, TheGameIsClosedTheUpdateAppliedAndTheGameStartedAgain) {
    desktop.list = {{{42, "VorWinMain", "Torva"}, -1, 1}, {{43, "VorWinMain", "Other"}, -1, -1}};
    runRestartForm(command, "C:\\TEMP\\", desktop);
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"status shown", "front 42", "close 42", "status shown",
                                                         "status hidden"}));
    EXPECT_EQ(c.read("G/TORVA.DAT"), "new data");
    EXPECT_EQ(level(), "1.0.0.2");
    EXPECT_EQ(restarted(), "-r|");
    EXPECT_TRUE(winMessageBoxLog().empty());
}

TEST_F(RestartForm, AWindowThatStaysIsWaitedForWithAMessage) {
    // It ignores the first request; the user closes it after the message.
    desktop.list = {{{42, "VorWinMain", "Torva"}, -1, -1}};
    winSetMessageBoxBackEnd([this](const WinMessageBox& box) {
        desktop.list.clear();
        EXPECT_EQ(box.text, "Please close Torva before continuing.");
        EXPECT_EQ(box.caption, "Waiting...");
        return 1;
    });
    runRestartForm(command, "C:\\TEMP\\", desktop);
    winSetMessageBoxBackEnd({});
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"status shown", "front 42", "close 42", "status shown",
                                                         "status hidden", "status hidden"}));
    EXPECT_EQ(level(), "1.0.0.2");
    EXPECT_EQ(restarted(), "-r|");
}

TEST_F(RestartForm, APendingRebootKeepsTheGameFromStarting) {
    fsMarkInUse("C:\\G\\TORVA.DAT", true);
    runRestartForm(command, "C:\\TEMP\\", desktop);
    EXPECT_TRUE(updaterRebootPending());
    EXPECT_EQ(c.read("G/TORVA.DAT.UPD"), "new data");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(c.exists("G/GAME.SH.out"));
    fsMarkInUse("C:\\G\\TORVA.DAT", false);
}

TEST_F(RestartForm, WithoutATitleTheFolderIsNoArchiveAndNothingIsApplied) {
    // The second form hands the temporary folder over as the archive, which
    // never unpacks: the product stays as it was, the program still starts.
    command = parseMerkPatCommand("x/VorWinMain/C:\\G\\/C:\\G\\GAME.SH");
    runRestartForm(command, "C:\\TEMP\\", desktop);
    EXPECT_EQ(c.read("G/TORVA.DAT"), "old data");
    EXPECT_EQ(level(), "1.0.0.0");
    EXPECT_EQ(restarted(), "|");
}

} // namespace
