/*
 * Tests the save question and the close sequence with scripted steps and scripted message box
 * answers. The steps write their calls to a log, so the cases check the order of the calls as well
 * as the result. The fixture resets the message boxes and the global unsaved flag around each
 * test, since both outlast a single case.
 */
#include "shell/closing.h"

#include "platform/win/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Defaults describe a single race in phase 5 where everything succeeds, so a case sets only what
// it changes.
class ScriptedSteps : public CloseSteps {
  public:
    int32_t type = 1, weekPhase = 5;
    bool multiplayer = false, saveSucceeds = true, windowsAgree = true;
    std::vector<std::string> log;
    CloseSteps* reenter = nullptr; // asks to close again while the credits run

    int32_t gameType() override { return type; }
    int32_t phase() override { return weekPhase; }
    bool inMultiplayerSession() override { return multiplayer; }
    bool saveGame() override {
        log.push_back("save");
        return saveSucceeds;
    }
    bool windowsAllowClose() override { return windowsAgree; }
    void writeRecordsAndOptions() override { log.push_back("write"); }
    void discardReplay() override { log.push_back("replay"); }
    void leaveMultiplayerSession() override { log.push_back("leave"); }
    void runCredits() override {
        log.push_back("credits");
        // The nested call comes while the outer CanCloseGame is still inside runCredits, the
        // moment its guard is for.
        if (reenter) CanCloseGame(*reenter);
    }
};

class CloseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        winResetMessageBoxes();
        gameUnsaved = true;
    }
    // The flag is a global, so a value left set would reach tests outside this fixture.
    void TearDown() override { gameUnsaved = false; }
};

TEST_F(CloseTest, TheSaveQuestionsAnswers) {
    const struct {
        int answer;
        bool saveSucceeds;
        int result;
        bool unsavedAfter;
        std::vector<std::string> log;
    } cases[] = {
        {winIdYes, true, 1, false, {"save"}},
        {winIdYes, false, 0, true, {"save"}}, // a failed save keeps the program running
        {winIdNo, true, 1, false, {}},
        {winIdCancel, true, 0, true, {}},
    };
    for (const auto& c : cases) {
        // Clears the log and answers of the case before, so that the count of one box below
        // belongs to this case alone.
        winResetMessageBoxes();
        gameUnsaved = true;
        ScriptedSteps steps;
        steps.saveSucceeds = c.saveSucceeds;
        winScriptMessageBoxAnswer(c.answer);
        EXPECT_EQ(QuerySaveGame(steps), c.result) << c.answer;
        // The flag stays set after Cancel and after a failed save, so the next attempt to close
        // asks again.
        EXPECT_EQ(gameUnsaved.load(), c.unsavedAfter) << c.answer;
        EXPECT_EQ(steps.log, c.log) << c.answer;
        ASSERT_EQ(winMessageBoxLog().size(), 1u);
        EXPECT_EQ(winMessageBoxLog()[0].caption, "Save Game");
        EXPECT_EQ(winMessageBoxLog()[0].text, "Do you wish to save your current game?");
        EXPECT_EQ(winMessageBoxLog()[0].buttons, WinButtons::yesNoCancel);
    }
}

// Covers both ends of the asking range, 3 and 8, and the phases just outside it. The last column
// shows that multiplayer clears the flag without asking, while a phase out of range leaves it set.
TEST_F(CloseTest, TheQuestionComesOnlyForAnUnsavedWeekendUnderWay) {
    const struct {
        int32_t type, phase;
        bool multiplayer, unsaved, asks, unsavedAfter;
    } cases[] = {
        {1, 3, false, true, true, true},   {1, 8, false, true, true, true},
        {1, 2, false, true, false, true},  {1, 9, false, true, false, true}, // testing = practice
        {1, 10, false, true, false, true}, {1, 5, false, false, false, false},
        {2, 6, false, true, true, true},   {3, 5, false, true, false, false}, // multiplayer race
        {1, 5, true, true, false, false},
    };
    for (const auto& c : cases) {
        winResetMessageBoxes();
        gameUnsaved = c.unsaved;
        ScriptedSteps steps;
        steps.type = c.type;
        steps.weekPhase = c.phase;
        steps.multiplayer = c.multiplayer;
        // With Cancel scripted, a question gives 0 and no question gives 1, so the result alone
        // tells whether it was asked.
        winScriptMessageBoxAnswer(winIdCancel);
        EXPECT_EQ(QuerySaveGame(steps), c.asks ? 0 : 1) << c.type << "/" << c.phase;
        EXPECT_EQ(winMessageBoxLog().size(), c.asks ? 1u : 0u) << c.type << "/" << c.phase;
        EXPECT_EQ(gameUnsaved.load(), c.unsavedAfter) << c.type << "/" << c.phase;
    }
}

// Each row stops one step later than a refusal before it or goes through to the end. Records are
// written even when the user then cancels, because that step comes before the question.
TEST_F(CloseTest, CloseSequenceGivesUpReplayAndLinkOnlyWhenClosingGoesAhead) {
    const struct {
        bool windowsAgree;
        int answer;
        bool saveSucceeds, multiplayer;
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {false, winIdNo, true, true, 0, {}}, // refused by the windows: replay and link kept
        {true, winIdCancel, true, false, 0, {"write"}},
        {true, winIdYes, false, false, 0, {"write", "save"}},
        {true, winIdYes, true, false, 1, {"write", "save", "replay", "credits"}},
        {true, winIdNo, true, false, 1, {"write", "replay", "credits"}},
        {true, winIdNo, true, true, 1, {"write", "replay", "leave", "credits"}},
    };
    for (const auto& c : cases) {
        winResetMessageBoxes();
        gameUnsaved = true;
        ScriptedSteps steps;
        steps.windowsAgree = c.windowsAgree;
        steps.saveSucceeds = c.saveSucceeds;
        steps.multiplayer = c.multiplayer;
        winScriptMessageBoxAnswer(c.answer);
        EXPECT_EQ(CanCloseGame(steps), c.result);
        // Comparing the whole log also catches a step that ran too early, such as the replay
        // dropped before the save.
        EXPECT_EQ(steps.log, c.log);
    }
}

TEST_F(CloseTest, ClosingWhileTheCreditsRunDoesNotStartThemTwice) {
    // With nothing unsaved no question appears, so neither call needs a scripted answer.
    gameUnsaved = false;
    ScriptedSteps inner, outer;
    // The two objects have separate logs, which shows which of the nested calls made each step.
    outer.reenter = &inner;
    EXPECT_EQ(CanCloseGame(outer), 1);
    EXPECT_EQ(outer.log, (std::vector<std::string>{"write", "replay", "credits"}));
    // The inner close still goes through its other steps; only the credits are left out.
    EXPECT_EQ(inner.log, (std::vector<std::string>{"write", "replay"}));
    ScriptedSteps later; // once they have ended, a new close runs them again
    EXPECT_EQ(CanCloseGame(later), 1);
    EXPECT_EQ(later.log.back(), "credits");
}

} // namespace
