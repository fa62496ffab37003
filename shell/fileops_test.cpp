// The File commands on the sample data's two circuits: the unsaved flag
// after New, Open and Save, a refused file leaving the game as it was, and a
// saved race named on the command line.
#include "shell/fileops.h"

#include "platform/fs/dosfs.h"
#include "platform/ui/controls.h"
#include "shell/closing.h"
#include "shell/mainwin_testing.h"
#include "shell/opensavedlg.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/savegame.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/packing.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SavedGameName, TheExtensionIsAddedUnlessASavedGamesIsThere) {
    const struct {
        const char* chosen;
        const char* extension;
        const char* saved;
    } cases[] = {
        {"/s/race", "rac", "/s/race.rac"},          {"/s/race.rac", "rac", "/s/race.rac"},
        {"/s/RACE.RAC", "rac", "/s/RACE.RAC"},      {"/s/race.txt", "rac", "/s/race.txt.rac"},
        {"/s/race.", "rac", "/s/race.rac"},         {"/s.d/race", "rac", "/s.d/race.rac"},
        {"/s/season", "cmp", "/s/season.cmp"},      {"/s/season.CMP", "cmp", "/s/season.CMP"},
        {"/s/season.", "cmp", "/s/season.cmp"},     {"/s/season.rac", "cmp", "/s/season.rac"},
        {"/s/season.txt", "cmp", "/s/season.txt.cmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(SavedGameName(c.chosen, c.extension), c.saved) << c.chosen;
}

TEST(SavedGameHead, TheBlockMustNameARaceOrSeasonOfThisList) {
    const struct {
        int32_t type, phase, track;
        bool taken;
    } cases[] = {
        {1, 0, 0, true},  {1, 8, 1, true},   {1, 9, 0, false}, {1, -1, 0, false},
        {2, 3, 0, true},  {2, 8, 1, true},   {3, 3, 0, false}, {0, 3, 0, false},
        {1, 3, 2, false}, {1, 3, -1, false},
    };
    for (const auto& c : cases) {
        uint8_t block[kSessionBlockBytes] = {};
        packPutI32(block + kBlockGameType, c.type);
        packPutI32(block + kBlockPhase, c.phase);
        packPutI32(block + kBlockTrackIndex, c.track);
        const auto head = SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes>(block), 2);
        ASSERT_EQ(head.has_value(), c.taken) << c.type << " " << c.phase << " " << c.track;
        if (head) {
            EXPECT_EQ(head->phase, c.phase);
        }
    }
}

// The save offer over the window, as the application gives it.
class WindowCloseSteps : public CloseSteps {
  public:
    explicit WindowCloseSteps(torvaWindow& window) : window_(window) { window.SetCloseSteps(this); }
    int32_t gameType() override { return window_.GetGameType(); }
    int32_t phase() override { return window_.GetPhase(); }
    bool inMultiplayerSession() override { return false; }
    bool saveGame() override { return window_.CmFileSave(); }
    bool windowsAllowClose() override { return true; }
    void writeRecordsAndOptions() override {}
    void discardReplay() override {}
    void leaveMultiplayerSession() override {}
    void runCredits() override {}

  private:
    torvaWindow& window_;
};

class FileCommands : public MainWindowTree {
  protected:
    void SetUp() override {
        MainWindowTree::SetUp();
        // Restoring a race loads its circuit and field: the sample data's.
        copySampleData();
        if (IsSkipped()) return;
        std::filesystem::create_directories(host("c/SAVED"));
        ASSERT_EQ(libInit(), 0);
        saveGameReset();
        gameUnsaved = false;
    }
    void TearDown() override {
        answering.stop();
        gameUnsaved = false;
        saveGameReset();
        MainWindowTree::TearDown();
    }
    // Each saved-game dialog, once it is up, is handed to answer; it is
    // cancelled when it is still open afterwards.
    void answerWith(std::function<void(torvaOpenSaveDlg&)> answer) {
        dialogs = 0;
        answering.disconnect();
        QObject::connect(&answering, &QTimer::timeout, [this, answer] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<torvaOpenSaveDlg*>(w);
                if (!dlg || !dlg->IsModal() || !dlg->IsCreated()) continue;
                ++dialogs;
                answer(*dlg);
                if (dlg->IsCreated()) dlg->SendCommand(IDCANCEL);
            }
        });
        answering.start(0);
    }
    // The dialog answered with this name typed and OK; empty cancels it.
    void answerDialog(const std::string& name) {
        answerWith([name](torvaOpenSaveDlg& dlg) {
            if (name.empty()) return;
            static_cast<QComboBox*>(dlg.NameBox()->Inner())->setEditText(QString::fromStdString(name));
            dlg.CmOk();
        });
    }
    // The description the dialog shows for that file of its folder.
    void describeInDialog(const std::string& file, std::string& text) {
        answerWith([file, &text](torvaOpenSaveDlg& dlg) {
            auto* list = static_cast<QListWidget*>(dlg.FileList()->Inner());
            const auto found = list->findItems(QString::fromStdString(file), Qt::MatchExactly);
            if (found.isEmpty()) return;
            list->setCurrentItem(found.front());
            text = dlg.Description()->GetText().toStdString();
        });
    }
    std::string saved(const std::string& name) const { return host("c/SAVED/" + name).string(); }

    // good.rac: the race weekend in phase 5 on the second circuit.
    void writeGoodFile() {
        torvaWindow window("ZOLT Zaruzu", steps);
        window.Create();
        ASSERT_TRUE(window.SendCommand(idTrackMenuBase + 1));
        window.Flow().SetPhase(2); // the field is loaded for qualifying
        window.Flow().SetPhase(5);
        answerDialog("good");
        ASSERT_TRUE(window.CmFileSaveAs());
        EXPECT_EQ(window.Flow().SavedGamePath(), saved("good.rac"));
        window.Destroy();
        winResetMessageBoxes();
    }

    QTimer answering;
    int dialogs = 0;
};

// The unsaved flag after each command, from a started weekend in phase 4:
// it is cleared only by a New, Open or Save that succeeded.
TEST_F(FileCommands, TheUnsavedFlagIsClearedOnlyBySuccess) {
    writeGoodFile();
    put("c/SAVED/short.rac", get("c/SAVED/good.rac").substr(0, 1000));
    enum class Command { fileNew, open, save };
    const struct {
        const char* what;
        Command command;
        int answer; // to the save offer; 0 when none is asked
        std::string file;
        bool unsavedAfter;
        int32_t phaseAfter;
        int dialogsAsked;
    } cases[] = {
        {"New after No", Command::fileNew, winIdNo, "", false, 0, 0},
        {"New cancelled", Command::fileNew, winIdCancel, "", true, 4, 0},
        {"New after a failed save", Command::fileNew, winIdYes, "", true, 4, 1},
        {"Open", Command::open, winIdNo, "good.rac", false, 5, 1},
        {"Open of a damaged file", Command::open, winIdNo, "short", true, 4, 1},
        {"Open of a missing file", Command::open, winIdNo, "none.rac", true, 4, 1},
        {"Open with the dialog cancelled", Command::open, winIdNo, "", true, 4, 1},
        {"Open cancelled at the offer", Command::open, winIdCancel, "good.rac", true, 4, 0},
        {"Save", Command::save, 0, "new", false, 4, 1},
        {"Save under a name with a folder", Command::save, 0, "no/such", true, 4, 1},
        {"Save with the dialog cancelled", Command::save, 0, "", true, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        winResetMessageBoxes();
        torvaWindow window("ZOLT Zaruzu", steps);
        WindowCloseSteps offer(window);
        window.Create();
        window.Flow().SetPhase(4);
        ASSERT_TRUE(gameUnsaved);
        if (c.answer) winScriptMessageBoxAnswer(c.answer);
        answerDialog(c.file);
        switch (c.command) {
        case Command::fileNew: window.CmFileNew(); break;
        case Command::open: window.CmFileOpen(); break;
        case Command::save: window.CmFileSave(); break;
        }
        EXPECT_EQ(gameUnsaved.load(), c.unsavedAfter);
        EXPECT_EQ(window.GetPhase(), c.phaseAfter);
        EXPECT_EQ(dialogs, c.dialogsAsked);
        EXPECT_EQ(trackCurrent(), c.phaseAfter == 5 ? 1 : 0);
        window.Destroy();
    }
}

// A file the container refuses shows its box and changes nothing: circuit,
// phase, saved-game path, title and unsaved flag stay.
TEST_F(FileCommands, ARefusedFileLeavesTheGameAsItWas) {
    writeGoodFile();
    const std::string good = get("c/SAVED/good.rac");
    auto with = [&](size_t at, int32_t value) {
        std::string bytes = good;
        uint8_t word[4];
        packPutI32(word, value);
        bytes.replace(at, 4, reinterpret_cast<const char*>(word), 4);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* box;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 1), "Error during game restore."},
        {"a byte beyond the end", good + '\0', "Error during game restore."},
        {"a circuit beyond the list", with(kSaveHeaderBytes + kBlockTrackIndex, 7), "Error during game restore."},
        {"a season", with(kSaveHeaderBytes + kBlockGameType, 2), "Error during game restore."},
        {"another version", with(4, 101), "Error during game restore."},
        {"another circuit's name", with(kSaveHeaderBytes + kBlockTrackName, 0x58585858), "Error during game restore."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("c/SAVED/bad.rac", c.bytes);
        winResetMessageBoxes();
        torvaWindow window("ZOLT Zaruzu", steps);
        window.Create();
        ASSERT_TRUE(window.SendCommand(idTrackMenuBase + 1));
        window.Flow().SetPhase(2);
        window.Flow().SetSavedGamePath(saved("old.rac"));
        gameUnsaved = true;
        const std::string title = window.windowTitle().toStdString();
        EXPECT_FALSE(window.OpenSavedGame(saved("bad.rac")));
        EXPECT_EQ(window.GetPhase(), 2);
        EXPECT_EQ(window.GetGameType(), kGameSingleRace);
        EXPECT_EQ(trackCurrent(), 1);
        EXPECT_EQ(window.Flow().SavedGamePath(), saved("old.rac"));
        EXPECT_EQ(window.windowTitle().toStdString(), title);
        EXPECT_TRUE(gameUnsaved);
        ASSERT_FALSE(winMessageBoxLog().empty());
        EXPECT_EQ(winMessageBoxLog().back().text, c.box);
        window.Destroy();
    }

    // A damaged file of another circuit is found out once that circuit is
    // loaded: the circuit that was selected comes back.
    put("c/SAVED/bad.rac", good.substr(0, good.size() - 1));
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    EXPECT_FALSE(window.OpenSavedGame(saved("bad.rac")));
    EXPECT_EQ(trackCurrent(), 0);
    EXPECT_EQ(window.GetPhase(), 0);
    EXPECT_EQ(window.windowTitle().toStdString().find(trackDisplayName(1)), std::string::npos);
    window.Destroy();
}

// A file of another field size that is refused leaves the weekend's own
// field: its car count, and the qualifying order and times it had. The same
// file whole opens, with its own field.
TEST_F(FileCommands, ARefusedFileOfAnotherFieldKeepsTheWeekendsField) {
    const int32_t cars = getOption(0, OPT_CAR_COUNT);
    ASSERT_GT(cars, 3);
    setOption(0, OPT_CAR_COUNT, cars - 2);
    writeGoodFile();
    setOption(0, OPT_CAR_COUNT, cars);
    const std::string good = get("c/SAVED/good.rac");
    // Each car of the timing order with its qualifying time.
    auto qualifying = [] {
        std::vector<std::pair<int, int32_t>> order;
        for (const CarRecord* car = raceRoots().timingHead; car && order.size() < kCarSlots; car = car->timeNext)
            order.emplace_back(car->index, car->sessionTime);
        return order;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte beyond the end", good + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("c/SAVED/bad.rac", c.bytes);
        winResetMessageBoxes();
        setOption(0, OPT_CAR_COUNT, cars);
        torvaWindow window("ZOLT Zaruzu", steps);
        window.Create();
        ASSERT_TRUE(window.SendCommand(idTrackMenuBase + 1));
        window.Flow().SetPhase(2); // qualifying: the computer cars' times
        window.Flow().SetPhase(4);
        const int count = raceCarCount();
        const auto before = qualifying();
        ASSERT_GT(before.size(), 2u);
        EXPECT_FALSE(window.OpenSavedGame(saved("bad.rac")));
        ASSERT_FALSE(winMessageBoxLog().empty());
        EXPECT_EQ(winMessageBoxLog().back().text, "Error during game restore.");
        EXPECT_EQ(getOption(0, OPT_CAR_COUNT), cars);
        EXPECT_EQ(raceCarCount(), count);
        EXPECT_EQ(qualifying(), before);
        EXPECT_EQ(window.GetPhase(), 4);
        EXPECT_TRUE(window.OpenSavedGame(saved("good.rac")));
        EXPECT_EQ(raceCarCount(), std::min(cars - 2, trackFieldSize()) + 1);
        window.Destroy();
    }
}

// A saved race named on the command line opens with the window: its circuit,
// its phase and its name as the current saved game.
TEST_F(FileCommands, ACommandLineRaceOpensWithTheWindow) {
    writeGoodFile();
    torvaWindow window("ZOLT Zaruzu", steps);
    window.SetCommandLineSavedGame(saved("good.rac"));
    window.Create();
    EXPECT_EQ(trackCurrent(), 1);
    EXPECT_EQ(window.GetPhase(), 5);
    EXPECT_EQ(window.Flow().SavedGamePath(), saved("good.rac"));
    EXPECT_FALSE(gameUnsaved);
    EXPECT_NE(window.windowTitle().toStdString().find(trackDisplayName(1)), std::string::npos);
    // Save writes the same file again, without a dialog.
    answerDialog("");
    EXPECT_TRUE(window.CmFileSave());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(winMessageBoxLog().empty());
    window.Destroy();
}

// Files outside every drive are reached through a free drive of their own.
// The Open dialog describes a race saved by Save As from its session block.
TEST_F(FileCommands, TheOpenDialogDescribesASavedRace) {
    ASSERT_NO_FATAL_FAILURE(writeGoodFile());
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    std::string text;
    describeInDialog("good.rac", text);
    window.CmFileOpen();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(text, "good\n================\nMode: Single Race\nTrack: " + std::string(trackDisplayName(1)) + "\n");
    window.Destroy();
}

// Options > Championship Season: the season's file is named and written at
// once on the circuit of the calendar's first race; each race's end saves the
// whole game into it; Save As writes the same season; a new game opening the
// file takes the season back and goes on to the next race's circuit, and a
// file whose season area does not fit the calendar is refused without
// changing the game. Cancel leaves a single race; File New of a season is a
// new season.
TEST_F(FileCommands, ASeasonIsSavedWholeAndOpensAgain) {
    seasonReset();
    {
        torvaWindow window("ZOLT Zaruzu", steps);
        window.Create();
        answerDialog("");
        window.CmChampionship();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(window.GetGameType(), kGameSingleRace) << "Cancel";
        window.Destroy();
    }
    std::vector<SeasonStanding> standings;
    {
        torvaWindow window("ZOLT Zaruzu", steps);
        window.Create();
        answerDialog("season");
        window.CmChampionship();
        ASSERT_EQ(window.GetGameType(), kGameChampionship);
        EXPECT_EQ(window.Flow().SavedGamePath(), saved("season.cmp"));
        EXPECT_EQ(trackCurrent(), int(seasonCalendar()[0].track));
        const std::string fresh = get("c/SAVED/season.cmp");
        ASSERT_GT(fresh.size(), size_t(seasonRecordAt(seasonRaceCount())));
        EXPECT_EQ(packGetI32(reinterpret_cast<const uint8_t*>(fresh.data()) + kSaveHeaderBytes + kBlockGameType),
                  kGameChampionship);
        EXPECT_EQ(uint8_t(fresh[kSeasonHeaderAt]), seasonRaceCount());
        EXPECT_EQ(uint8_t(fresh[kSeasonHeaderAt + 1]), 0) << "no race run";

        // The first race over: its result is taken and the game saved.
        window.Flow().SetPhase(2);
        seasonSetRacesDone(1);
        window.Flow().SetPhase(8);
        EXPECT_FALSE(gameUnsaved);
        EXPECT_EQ(trackCurrent(), int(seasonCalendar()[0].track));
        const std::string after = get("c/SAVED/season.cmp");
        EXPECT_EQ(uint8_t(after[kSeasonHeaderAt + 1]), 1) << "one race run";
        standings.assign(seasonStandings().begin(), seasonStandings().end());
        ASSERT_FALSE(standings.empty());
        answerDialog("copy");
        ASSERT_TRUE(window.CmFileSaveAs());
        EXPECT_EQ(get("c/SAVED/copy.cmp"), after) << "the same season under another name";
        window.Destroy();
    }
    std::string damaged = get("c/SAVED/season.cmp");
    damaged[kSeasonHeaderAt] = char(seasonRaceCount() + 1);
    put("c/SAVED/damaged.cmp", damaged);
    seasonReset();
    torvaWindow window("ZOLT Zaruzu", steps);
    window.Create();
    winResetMessageBoxes();
    EXPECT_FALSE(window.OpenSavedGame(saved("damaged.cmp")));
    EXPECT_EQ(window.GetGameType(), kGameSingleRace);
    ASSERT_FALSE(winMessageBoxLog().empty());
    EXPECT_EQ(winMessageBoxLog().back().text, "Error during game restore.");
    // The Open dialog describes the season with its leader's points.
    // The season's kind is listed second in a single race: its files show
    // once it is chosen.
    std::string described;
    answerWith([&](torvaOpenSaveDlg& dlg) {
        ASSERT_EQ(dlg.TypeBox()->GetCount(), 2);
        EXPECT_EQ(dlg.TypeBox()->GetString(0).toStdString(), "Single Race (*.rac)") << "a single race's own kind first";
        static_cast<QComboBox*>(dlg.TypeBox()->Inner())->setCurrentIndex(1);
        auto* list = static_cast<QListWidget*>(dlg.FileList()->Inner());
        const auto found = list->findItems(QStringLiteral("copy.cmp"), Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        list->setCurrentItem(found.front());
        described = dlg.Description()->GetText().toStdString();
    });
    window.CmFileOpen();
    EXPECT_NE(described.find("Mode: Championship Season\n"), std::string::npos) << described;
    const size_t first = described.find(" 1)\t");
    ASSERT_NE(first, std::string::npos) << described;
    const std::string line = described.substr(first, described.find('\n', first) - first);
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::to_string(standings[0].points)) << line;
    ASSERT_TRUE(window.OpenSavedGame(saved("copy.cmp")));
    EXPECT_EQ(window.GetGameType(), kGameChampionship);
    EXPECT_EQ(seasonRacesDone(), 1);
    ASSERT_EQ(seasonStandings().size(), standings.size());
    for (size_t i = 0; i < standings.size(); ++i) {
        EXPECT_EQ(seasonStandings()[i].car, standings[i].car) << i;
        EXPECT_EQ(seasonStandings()[i].points, standings[i].points) << i;
    }
    // On at once to the second race's circuit (the first race's was the
    // other one), with a new weekend.
    ASSERT_NE(seasonCalendar()[1].track, seasonCalendar()[0].track);
    EXPECT_EQ(trackCurrent(), int(seasonCalendar()[1].track));
    EXPECT_EQ(window.GetPhase(), 0);
    // File New of a championship starts another season, in a file of its own.
    answerDialog("second");
    window.CmFileNew();
    EXPECT_EQ(window.Flow().SavedGamePath(), saved("second.cmp"));
    EXPECT_EQ(seasonRacesDone(), 0);
    EXPECT_EQ(trackCurrent(), int(seasonCalendar()[0].track));
    window.Destroy();
    seasonSetActive(false);
    seasonReset();
}

TEST_F(FileCommands, HostPathsBecomeGamePaths) {
    EXPECT_EQ(GamePathOf(saved("race.rac")), "C:\\SAVED\\race.rac");
    EXPECT_EQ(GamePathOf(host("c/x.rac").string()), "C:\\x.rac");
    put("elsewhere/race.rac", "x");
    const std::string outside = GamePathOf(host("elsewhere/race.rac").string());
    ASSERT_EQ(outside, "Z:\\race.rac");
    std::string back;
    ASSERT_TRUE(fsResolve(outside, false, back));
    EXPECT_EQ(std::filesystem::canonical(back), std::filesystem::canonical(host("elsewhere/race.rac")));
    // The same drive reaches the next folder outside.
    put("other/race.rac", "x");
    EXPECT_EQ(GamePathOf(host("other/race.rac").string()), "Z:\\race.rac");
    ASSERT_TRUE(fsResolve("Z:\\race.rac", false, back));
    EXPECT_EQ(std::filesystem::canonical(back), std::filesystem::canonical(host("other/race.rac")));
    EXPECT_EQ(GamePathOf(host("missing/race.rac").string()), "");
}

} // namespace
