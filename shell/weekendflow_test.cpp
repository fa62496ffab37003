/*
 * Drives a WeekendFlow through race weekends and checks what it asks of the three interfaces it is
 * given. Recording fakes stand in for race control, the view and the season file: a test scripts
 * their answers, moves the flow by game type, phase, role, Go or Next Session, then compares the
 * fakes' flags and logs, where the order of entries counts as much as their presence. The enable
 * rules, captions, labels and scene choice are plain functions of their arguments and are tested
 * first, without a flow. Two pieces of state live outside the fakes and carry over between tests
 * unless cleared: gameUnsaved, reset by the fixture, and errFlag, reset by the test that raises
 * it.
 */
#include "shell/weekendflow.h"

#include "resources/strings.h"
#include "shell/closing.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Race control as a record of what the flow set in it.
class FakeRace : public RaceControl {
  public:
    // Both start at -1, a value no test expects, so a check such as "session type is 0" after the
    // switch to testing holds only if something really set it.
    int32_t sessionPhase = -1, sessionType = -1;
    bool practice = false, testing = false, qualifying = false, race = false, qualBegun = false;
    bool seasonMode = false, loaded = false, over = false, out = false;
    // The championship test runs one race, which makes racesRun 1 against a calendar of 3, so its
    // season still has races left.
    int32_t racesRun = 0, calendar = 3;
    PlayerOutcome outcome;
    std::vector<std::string> log;

    void setSessionPhase(int32_t sp) override { sessionPhase = sp; }
    // Each mark has its own flag, so a test can see that the flow lowered an old mark as well as
    // raised the new one.
    void setMark(WeekendMark mark, bool on) override {
        switch (mark) {
        case WeekendMark::practice: practice = on; break;
        case WeekendMark::testing: testing = on; break;
        case WeekendMark::qualifying: qualifying = on; break;
        case WeekendMark::race: race = on; break;
        }
    }
    void setQualifyingBegun() override { qualBegun = true; }
    void setSessionType(int32_t type) override { sessionType = type; }
    void setSeasonMode(bool on) override { seasonMode = on; }
    bool trackLoaded() override { return loaded; }
    // Sets `loaded`, so a flow that asks trackLoaded() first finds the circuit there afterwards.
    // The single race walk relies on this: its expected log holds "load" only once.
    int32_t loadTrack() override {
        log.push_back("load");
        loaded = true;
        return 0;
    }
    // Leaves no log entry; an unload shows only in `loaded`.
    void unloadTrack() override { loaded = false; }
    void rollWeather() override { log.push_back("weather"); }
    void initCarsForQualifying() override { log.push_back("qualorder"); }
    void setPlayerSlot() override {}
    void startSession(SessionStart how) override {
        // Indexed by the numeric value of SessionStart with no range check, so the names must stay
        // in the order of the enumerators, and a new enumerator needs a name here.
        static const char* const kNames[] = {"practice",        "testing",          "qualifying",
                                             "race",            "resume practice",  "resume testing",
                                             "resume qualifying", "resume race"};
        log.push_back(std::string("start ") + kNames[static_cast<int>(how)]);
        switch (how) {
        case SessionStart::practice: sessionType = 1; break;
        case SessionStart::testing: sessionType = 0; break;
        case SessionStart::qualifying: sessionType = 2; break;
        case SessionStart::race: sessionType = 5; break;
        // The resume kinds leave the session type alone: after "start race" has set 5, "start
        // resume race" keeps 5.
        default: break;
        }
    }
    void initSession() override {}
    void syncTickPhase() override {}
    // Returns at once, so whatever the session is to have led to (`over`, `outcome`) must be set
    // by the test before it calls RunSession.
    int runDrivingSession() override {
        log.push_back("run");
        return 0;
    }
    // Changes the answers of sessionOver() and playerOutcome() as well as logging, so the flow
    // finds a finished race with a retired player when it asks next. That outcome is what leads to
    // scene 0.
    void finishWithoutPlayer() override {
        log.push_back("finish without the player");
        over = true;
        outcome.retired = true;
    }
    void updateRecords(RecordsKind kind) override {
        // Indexed by the value of RecordsKind, so this order is tied to the enumerators too.
        static const char* const kNames[] = {"practice", "qualifying", "race"};
        log.push_back(std::string("records ") + kNames[static_cast<int>(kind)]);
    }
    bool sessionOver() override { return over; }
    PlayerOutcome playerOutcome() override { return outcome; }
    bool playerOut() override { return out; }
    int32_t seasonRacesRun() override { return racesRun; }
    void countSeasonRace() override { ++racesRun; }
    int32_t calendarRaces() override { return calendar; }
};

class FakeSeason : public SeasonFile {
  public:
    // The answer saveSeasonGame gives; false plays a failed write. The attempt is logged either
    // way, and the path is ignored.
    bool saves = true;
    std::vector<std::string> log;
    void takeRaceResult() override { log.push_back("result"); }
    bool saveSeasonGame(const std::string&) override {
        log.push_back("save");
        return saves;
    }
};

class FakeView : public WeekendView {
  public:
    std::string go, next;
    FlowEnables enables;
    // By default the player agrees to everything. A test that wants a refusal sets the answer to
    // false before the switch.
    bool saveAnswer = true, multiplayer = false, stopAnswer = true;
    std::vector<int32_t> checked;
    std::vector<int32_t> errors, scenes;
    std::vector<std::string> log;

    // Copies the texts into strings, so neither may be null: building a std::string from a null
    // pointer is undefined. GoCaption does return null for a phase it has no text for.
    void setCaptions(const char* g, const char* n) override {
        go = g;
        next = n;
    }
    void applyEnables(const FlowEnables& e) override { enables = e; }
    void checkGameType(int32_t type, bool on) override {
        // Erasing first keeps a type from being listed twice when it is checked again. Types that
        // were never unchecked stay in the list, so comparing it with a one-element vector also
        // proves that the old menu entry was cleared.
        std::erase(checked, type);
        if (on) checked.push_back(type);
    }
    void redrawMenuBar() override {}
    void updateTitle() override {}
    bool querySaveGame() override {
        log.push_back("query");
        return saveAnswer;
    }
    bool inMultiplayerSession() override { return multiplayer; }
    bool confirmStopMultiplayer() override {
        log.push_back("confirm");
        return stopAnswer;
    }
    // Drops `multiplayer` too, so inMultiplayerSession() answers no from here on, as it would once
    // the connection is gone.
    void leaveMultiplayer() override {
        log.push_back("leave");
        multiplayer = false;
    }
    // The told() filter in the host test finds these entries by the prefix "tell ", so the two
    // must change together.
    void tellPeerPhase(int32_t phase) override { log.push_back("tell " + std::to_string(phase)); }
    void discardReplay() override { log.push_back("discard"); }
    void shutdownSound() override { log.push_back("sound off"); }
    void freeEnvironment() override { log.push_back("free"); }
    void refreshTrackInfo() override {}
    // Errors and scenes are collected, not overwritten, so one shown twice makes the comparison
    // fail.
    void showError(int32_t id) override { errors.push_back(id); }
    void playEndOfRaceScene(int32_t scene) override { scenes.push_back(scene); }
    void showRaceResult() override { ++results; }
    void showSeasonSchedule() override { log.push_back("schedule"); }
    int results = 0;
};

class WeekendFlowTest : public ::testing::Test {
  protected:
    // The fakes are new for each test but gameUnsaved is a global. Without the reset, a test that
    // leaves it true would break the walk's check that the game is still saved after practice.
    void SetUp() override { gameUnsaved = false; }
    // The Go button's run: the session, then the window closed.
    void go() {
        // A failed ASSERT returns only from go(), not from the test that called it, so the test's
        // later checks still run. Tests that must stop there call RunSession in an ASSERT of their
        // own.
        ASSERT_TRUE(flow.RunSession());
        flow.SessionLeft();
    }
    FakeRace race;
    FakeView view;
    FakeSeason season;
    // Must stay below the fakes: members are built in declaration order and destroyed in reverse,
    // so the objects handed to the flow exist for its whole life. Tests reset a fake by assigning
    // a new value to the same object, which the flow goes on using.
    WeekendFlow flow{race, view, season};
};

// The rules for one set of facts, and what they must give.
struct RuleCase {
    const char* name;
    FlowFacts facts;
    FlowEnables want;
};

// Builds the expected result from one table row. The arguments are positional and nearly all bool,
// so two swapped columns still compile; check a new row against the column list at the head of the
// table.
FlowEnables enables(ButtonState go, bool goItem, bool nextButton, bool nextItem, bool garage, bool standings,
                    bool single, bool trackItems, bool trackMenu, bool save, bool fileNew, bool communication) {
    FlowEnables e;
    e.goButton = go;
    e.goItem = goItem;
    e.nextButton = nextButton;
    e.nextItem = nextItem;
    e.garage = garage;
    e.standings = standings;
    // Not a column, because every row expects it to be true.
    e.replay = true;
    // One column stands for two fields, so no row can expect realism and browseTracks to differ.
    e.realism = e.browseTracks = single;
    e.trackItems = trackItems;
    e.trackMenu = trackMenu;
    e.save = save;
    e.fileNew = fileNew;
    e.communication = communication;
    return e;
}

constexpr auto on = ButtonState::on, off = ButtonState::off, keep = ButtonState::keep;

// Facts that are no parameter here, such as hostPhaseAwaited, connecting and trackAtPeer, keep
// their defaults. The two wrappers below take a copy and return it with one more fact set, so they
// can be put around a call inside the table.
FlowFacts facts(int32_t type, int32_t phase, NetRole role = NetRole::Single, bool running = false, bool out = false,
                bool remain = false) {
    FlowFacts f;
    f.gameType = type;
    f.phase = phase;
    f.role = role;
    f.simulationRunning = running;
    f.playerOut = out;
    f.seasonRacesRemain = remain;
    return f;
}

FlowFacts awaiting(FlowFacts f) {
    f.hostPhaseAwaited = true;
    return f;
}

FlowFacts connecting(FlowFacts f) {
    f.connecting = true;
    return f;
}

TEST(FlowEnableRules, Table) {
    // Several rows form pairs that differ in one fact. The two championship rows at phase 8 differ
    // in `remain` alone, and only the two next-session columns follow it: true with races left,
    // false without. Likewise the joiner rows at phase 2 differ only in the awaited host phase,
    // which turns off the Go button and its menu item and nothing else.
    const RuleCase cases[] = {
        // name, facts(type, phase, role, running, out, remain),
        // enables(go, goItem, next, nextItem, garage, standings, single, tracks, trackMenu, save,
        // new, comm)
        {"single race practice", facts(1, 0),
         enables(on, true, true, true, true, false, true, true, true, false, true, true)},
        {"single race practice resumable", facts(1, 1),
         enables(on, true, true, true, true, false, true, true, true, false, true, true)},
        {"qualifying under way can be saved", facts(1, 3),
         enables(on, true, true, true, true, true, true, true, true, true, true, true)},
        {"race day: no next session", facts(1, 6),
         enables(on, true, false, false, true, true, true, true, true, true, true, true)},
        {"race under way: no garage, time can be accelerated", facts(1, 7),
         enables(on, true, true, true, false, true, true, true, true, true, true, true)},
        {"player out of the race: no Go item", facts(1, 7, NetRole::Single, false, true),
         enables(on, false, true, true, false, true, true, true, true, true, true, true)},
        {"race over in a single race", facts(1, 8),
         enables(off, false, false, false, false, true, true, true, true, true, true, true)},
        {"championship race over, races remain", facts(2, 8, NetRole::Single, false, false, true),
         enables(off, false, true, true, false, true, true, true, false, true, true, true)},
        {"championship finished", facts(2, 8),
         enables(off, false, false, false, false, true, true, true, false, true, true, true)},
        {"championship practice can be saved", facts(2, 0),
         enables(on, true, true, true, true, false, true, true, false, true, true, true)},
        {"preseason testing", facts(0, 9),
         enables(on, true, false, false, true, false, true, true, true, false, false, false)},
        {"testing under way", facts(0, 10),
         enables(on, true, false, false, true, false, true, true, true, false, false, false)},
        {"host with the simulation idle", facts(3, 0, NetRole::Host),
         enables(keep, false, false, false, true, false, false, false, true, false, false, true)},
        {"host with the simulation running", facts(3, 2, NetRole::Host, true),
         enables(keep, true, true, true, true, true, false, false, true, false, false, true)},
        {"joiner", facts(3, 2, NetRole::Joiner, true),
         enables(on, true, false, false, true, true, false, false, true, false, false, true)},
        {"joiner before the host's phase is in", awaiting(facts(3, 2, NetRole::Joiner, true)),
         enables(off, false, false, false, true, true, false, false, true, false, false, true)},
        {"joiner after the race", facts(3, 8, NetRole::Joiner, true),
         enables(off, false, false, false, false, true, false, false, true, true, false, true)},
        {"connecting: nothing starts a session", connecting(facts(3, 0)),
         enables(off, false, false, false, true, false, true, true, true, false, false, true)},
        {"connecting from a later phase", connecting(facts(3, 4)),
         enables(off, false, false, false, true, true, true, true, true, true, false, true)},
        {"type without a menu entry", facts(4, 0),
         enables(on, true, true, true, true, false, true, true, false, false, false, true)},
    };
    for (const RuleCase& c : cases) {
        // Puts the row's name into each failure message; without it a failed line would not tell
        // which row it came from.
        SCOPED_TRACE(c.name);
        const FlowEnables got = FlowEnableRules(c.facts);
        EXPECT_EQ(int(got.goButton), int(c.want.goButton));
        EXPECT_EQ(got.goItem, c.want.goItem);
        EXPECT_EQ(got.nextButton, c.want.nextButton);
        EXPECT_EQ(got.nextItem, c.want.nextItem);
        EXPECT_EQ(got.garage, c.want.garage);
        EXPECT_EQ(got.standings, c.want.standings);
        EXPECT_EQ(got.realism, c.want.realism);
        EXPECT_EQ(got.trackItems, c.want.trackItems);
        EXPECT_EQ(got.trackMenu, c.want.trackMenu);
        EXPECT_EQ(got.save, c.want.save);
        EXPECT_EQ(got.fileNew, c.want.fileNew);
        EXPECT_EQ(got.communication, c.want.communication);
        // Of the fields enables() fills, replay and browseTracks have no line of their own above,
        // so this comparison of the whole value is the one check that can reach them.
        EXPECT_TRUE(got == c.want);
    }
}

TEST(FlowEnableRules, HostTrackItemsFollowThePeer) {
    FlowFacts f = facts(3, 0, NetRole::Host, true);
    EXPECT_FALSE(FlowEnableRules(f).trackItems);
    // The only change between the two calls. The host rows of the table leave this fact unset and
    // expect the track items off; this is the other half of that rule.
    f.trackAtPeer = true;
    EXPECT_TRUE(FlowEnableRules(f).trackItems);
}

TEST(FlowTexts, CaptionsLabelsAndScenes) {
    EXPECT_STREQ(GoCaption(0), "Go Practice");
    EXPECT_STREQ(GoCaption(6), "Go Race!");
    EXPECT_STREQ(GoCaption(10), "Resume Testing");
    // Phase 10 is the last with a caption. Past it the result is null, not an empty string, so a
    // caller has to check before using it as text.
    EXPECT_EQ(GoCaption(11), nullptr);
    // Phase 8 has three texts: one for a single race, and for a championship one with races
    // remaining and one without. The phase alone therefore does not decide the caption.
    EXPECT_STREQ(NextSessionCaption(facts(1, 8)), "It's Race Day!");
    EXPECT_STREQ(NextSessionCaption(facts(2, 8, NetRole::Single, false, false, true)), "Next Championship Season Race");
    EXPECT_STREQ(NextSessionCaption(facts(2, 8)), "Championship Season Finished");
    EXPECT_STREQ(NextSessionCaption(facts(0, 9)), "It's Preseason!");

    const struct {
        int32_t phase;
        const char* label;
    } labels[] = {{0, "Practice"}, {1, "Practice"}, {3, "Qualify"}, {4, "Warmup"},
                  {6, "Race"},     {8, "Race"},     {9, "Testing"}, {10, "Testing"}};
    for (const auto& l : labels) {
        // Cleared for each phase, so that an error raised by one lookup is not counted against the
        // next.
        errClear();
        EXPECT_STREQ(SessionLabel(l.phase), l.label) << l.phase;
        EXPECT_EQ(errFlag, 0);
    }
    // An unknown phase still gives a usable label, "Race", but raises the error flag. The flag is
    // cleared again afterwards so that it does not leak into later tests.
    EXPECT_STREQ(SessionLabel(11), "Race");
    EXPECT_NE(errFlag, 0);
    errClear();

    // The best of what the player earned picks the scene.
    EXPECT_EQ(EndOfRaceScene({true, true, true, false}), 3);
    EXPECT_EQ(EndOfRaceScene({false, true, true, false}), 2);
    EXPECT_EQ(EndOfRaceScene({false, false, true, false}), 1);
    EXPECT_EQ(EndOfRaceScene({false, false, false, true}), 0);
    // No outcome at all gives -1, whereas 0 is a real scene, that of a retired player. Code that
    // asks whether there is a scene must test for a negative number, not for zero.
    EXPECT_EQ(EndOfRaceScene({}), -1);
}

// A single race from practice to the flag: the session type and the marks
// of race control after each step.
TEST_F(WeekendFlowTest, SingleRaceWalkedFromPracticeToTheFlag) {
    ASSERT_TRUE(flow.SetGameType(kGameSingleRace));
    EXPECT_EQ(flow.GetPhase(), 0);
    EXPECT_EQ(view.go, "Go Practice");

    go(); // practice
    EXPECT_EQ(flow.GetPhase(), 1);
    EXPECT_EQ(race.sessionPhase, 1);
    EXPECT_EQ(race.sessionType, 1);
    EXPECT_TRUE(race.practice);
    EXPECT_FALSE(race.qualifying);
    EXPECT_EQ(view.go, "Resume Practice");

    flow.CmNextSession(); // 1 -> 2: the practice session is given up
    EXPECT_EQ(flow.GetPhase(), 2);
    EXPECT_EQ(race.sessionType, 2);
    EXPECT_FALSE(race.practice);
    EXPECT_TRUE(race.qualBegun);
    // Practice did not load the circuit in this walk; entering phase 2 does. The log below shows
    // the order: "load", then "qualorder", then at the next Go "start qualifying".
    EXPECT_TRUE(race.loaded);
    EXPECT_FALSE(gameUnsaved);

    go(); // qualifying
    EXPECT_EQ(flow.GetPhase(), 3);
    EXPECT_EQ(race.sessionPhase, 3);
    EXPECT_TRUE(race.qualifying);
    // Having driven in qualifying is what makes the weekend worth saving: the flag was still false
    // on entering phase 2.
    EXPECT_TRUE(gameUnsaved);

    flow.CmNextSession(); // 3 -> 4
    EXPECT_EQ(flow.GetPhase(), 4);
    EXPECT_FALSE(race.qualifying);
    EXPECT_FALSE(race.practice);

    flow.CmNextSession(); // 4 -> 6: the warm-up skipped
    EXPECT_EQ(flow.GetPhase(), 6);
    EXPECT_EQ(view.go, "Go Race!");
    EXPECT_FALSE(view.enables.nextButton);

    // This answer decides where the race's Go ends: false leaves the phase at 7, to be resumed,
    // and true takes it to 8.
    race.over = false;
    go(); // the race, not yet over
    EXPECT_EQ(flow.GetPhase(), 7);
    EXPECT_EQ(race.sessionType, 5);
    EXPECT_TRUE(race.race);
    EXPECT_FALSE(view.enables.garage);

    // Set before the run because the fake session returns immediately. `finished` without a better
    // result gives scene 1.
    race.over = true;
    race.outcome.finished = true;
    ASSERT_TRUE(flow.RunSession()); // resumed to the flag
    flow.SessionLeft();
    EXPECT_EQ(flow.GetPhase(), 8);
    EXPECT_EQ(view.go, "Race Over");
    EXPECT_EQ(int(view.enables.goButton), int(ButtonState::off));
    EXPECT_FALSE(view.enables.nextButton);
    EXPECT_FALSE(view.enables.garage);
    EXPECT_EQ(view.scenes, std::vector<int32_t>{1});
    EXPECT_EQ(view.results, 1) << "the race result follows the scene";
    EXPECT_EQ(race.racesRun, 0); // not a season

    // The whole history of race control, so an extra or missing call anywhere in the walk fails
    // here. The weather is rolled once, between the qualifying records and the race start, and the
    // second Go on the race logs "start resume race" where the first logged "start race". Records
    // are updated after each run, also after the one that left the race unfinished.
    const std::vector<std::string> want = {
        "start practice", "run", "records practice", "load", "qualorder", "start qualifying", "run",
        "records qualifying", "weather", "start race", "run", "records race", "start resume race", "run",
        "records race"};
    EXPECT_EQ(race.log, want);

    // Next Session does nothing after the race of a single race.
    flow.CmNextSession();
    EXPECT_EQ(flow.GetPhase(), 8);
}

// Next Session in a race under way runs it to its end without the player:
// the race is over, and its scene (the retired player's) plays once.
TEST_F(WeekendFlowTest, NextSessionInARaceUnderWayFinishesItWithoutThePlayer) {
    // Entering phase 6 directly is enough for a race; the walk through practice and qualifying is
    // not needed first.
    flow.SetPhase(6);
    race.over = false;
    go();
    ASSERT_EQ(flow.GetPhase(), 7);
    EXPECT_TRUE(view.enables.nextButton);
    flow.CmNextSession();
    EXPECT_EQ(flow.GetPhase(), 8);
    // Being the last entry, it also shows that no records update follows a race finished this way.
    EXPECT_EQ(race.log.back(), "finish without the player");
    EXPECT_EQ(view.scenes, std::vector<int32_t>{0});
    EXPECT_FALSE(view.enables.nextButton);
}

TEST_F(WeekendFlowTest, NextSessionSkipsOrGivesUpASession) {
    flow.SetPhase(0);
    flow.CmNextSession();
    // From 0 the next phase is 2, not 1: phase 1 is a practice already begun, reached by driving.
    EXPECT_EQ(flow.GetPhase(), 2);
    EXPECT_TRUE(view.log.empty()); // nothing started, nothing to discard

    flow.SetPhase(1);
    flow.CmNextSession();
    EXPECT_EQ(flow.GetPhase(), 2);
    // The same step from phase 1 has a started session to clear away, so the replay is discarded
    // and the sound shut down. The log was empty until now, so both entries come from this one
    // call.
    EXPECT_EQ(view.log, (std::vector<std::string>{"discard", "sound off"}));
}

TEST_F(WeekendFlowTest, GameTypeTransitions) {
    // Preseason testing: phase 9, "Go Testing", no Communication, no Next Session.
    ASSERT_TRUE(flow.SetGameType(kGameTesting));
    EXPECT_EQ(flow.GetPhase(), kShellPhaseTesting);
    EXPECT_EQ(view.go, "Go Testing");
    EXPECT_FALSE(view.enables.communication);
    EXPECT_FALSE(view.enables.nextButton);
    // Set by the change of game type itself: no session has been started yet that could have put 0
    // there.
    EXPECT_EQ(race.sessionType, 0);
    EXPECT_EQ(view.checked, std::vector<int32_t>{kGameTesting});
    EXPECT_TRUE(gameUnsaved);
    go();
    EXPECT_EQ(flow.GetPhase(), kShellPhaseTestingResume);
    EXPECT_TRUE(race.testing);
    EXPECT_EQ(race.log.front(), "start testing");

    // A started session is thrown away by the switch.
    view.log.clear();
    ASSERT_TRUE(flow.SetGameType(kGameChampionship));
    // The save offer has to come first, since a refusal must leave the weekend untouched. Only
    // after the answer are the replay, the sound and the environment given up.
    EXPECT_EQ(view.log, (std::vector<std::string>{"query", "discard", "sound off", "free"}));
    EXPECT_EQ(flow.GetPhase(), 0);
    EXPECT_TRUE(race.seasonMode);
    EXPECT_FALSE(view.enables.trackMenu);
    EXPECT_TRUE(view.enables.save);
    EXPECT_TRUE(view.enables.fileNew);
    EXPECT_EQ(view.checked, std::vector<int32_t>{kGameChampionship});

    ASSERT_TRUE(flow.SetGameType(kGameSingleRace));
    EXPECT_FALSE(race.seasonMode);
    EXPECT_TRUE(view.enables.trackMenu);
    EXPECT_FALSE(view.enables.save);
    EXPECT_EQ(view.checked, std::vector<int32_t>{kGameSingleRace});
}

TEST_F(WeekendFlowTest, CancelToTheSaveOfferKeepsTheWeekend) {
    flow.SetPhase(3);
    view.saveAnswer = false;
    EXPECT_FALSE(flow.SetGameType(kGameTesting));
    EXPECT_EQ(flow.GetGameType(), kGameSingleRace);
    EXPECT_EQ(flow.GetPhase(), 3);
    EXPECT_TRUE(gameUnsaved);
    // A lone "query" proves that the refusal was taken before anything was discarded or freed.
    EXPECT_EQ(view.log, std::vector<std::string>{"query"});

    // While a saved game is being restored nothing is offered.
    flow.SetRestoring(true);
    // saveAnswer is still false, so this switch can succeed only if the question is not asked. The
    // count stays at 1, the query of the refused switch above.
    EXPECT_TRUE(flow.SetGameType(kGameTesting));
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "query"), 1);
}

TEST_F(WeekendFlowTest, NoToStoppingMultiplayerChangesNothing) {
    ASSERT_TRUE(flow.SetGameType(kGameMultiplayer));
    flow.SetRole(NetRole::Host);
    view.multiplayer = true;
    view.stopAnswer = false;
    // Drops what the switch to multiplayer logged, so the comparisons below see only the attempt
    // to leave it.
    view.log.clear();
    EXPECT_FALSE(flow.SetGameType(kGameSingleRace));
    EXPECT_EQ(flow.GetGameType(), kGameMultiplayer);
    EXPECT_EQ(flow.Role(), NetRole::Host);
    EXPECT_EQ(view.checked, std::vector<int32_t>{kGameMultiplayer});
    // Saving is offered before the question about stopping multiplayer. No "leave" follows, and
    // the game type, the role and the menu's check mark all stay as they were.
    EXPECT_EQ(view.log, (std::vector<std::string>{"query", "confirm"}));

    view.stopAnswer = true;
    EXPECT_TRUE(flow.SetGameType(kGameSingleRace));
    EXPECT_EQ(flow.Role(), NetRole::Single);
    EXPECT_FALSE(view.multiplayer);
}

// Every role's Go starts the phase's session exactly once: a host with its
// circuit loaded started it as the phase came, every other side at Go.
TEST_F(WeekendFlowTest, GoStartsTheSessionOnceInEveryRole) {
    struct Case {
        const char* name;
        NetRole role;
        bool loaded;
        // What race control logs on entering the phase, and what it logs at the first Go. For the
        // loaded host "start practice" moves from the second list to the first; the two together
        // are the same in every row.
        std::vector<std::string> atPhase, atGo;
    };
    const Case cases[] = {
        {"single", NetRole::Single, true, {}, {"start practice", "run", "records practice"}},
        {"host, circuit loaded", NetRole::Host, true, {"start practice"}, {"run", "records practice"}},
        {"host, circuit not yet loaded", NetRole::Host, false, {}, {"start practice", "run", "records practice"}},
        {"joiner", NetRole::Joiner, true, {}, {"start practice", "run", "records practice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the log and flags in place. The flow itself is not rebuilt, so each row sets its
        // role and then its phase anew before it looks at the log.
        race = FakeRace{};
        race.loaded = c.loaded;
        flow.SetRole(c.role);
        flow.SetPhase(0);
        EXPECT_EQ(race.log, c.atPhase);
        race.log.clear();
        ASSERT_TRUE(flow.RunSession());
        EXPECT_EQ(race.log, c.atGo);
        // The next Go on the same phase starts it again.
        race.log.clear();
        ASSERT_TRUE(flow.RunSession());
        // The loaded host now starts the session at Go like the others: the start made on entering
        // the phase counted for one run only. SessionLeft is not called in between, and a fresh
        // "start practice" is expected, not a resume.
        EXPECT_EQ(race.log, (std::vector<std::string>{"start practice", "run", "records practice"}));
    }
}

// The host tells the joiner every phase its weekend enters, the race's end
// too; a joiner or a single player tells no one.
TEST_F(WeekendFlowTest, TheHostTellsEachPhaseItEnters) {
    // Picks the messages to the peer out of the view's log, which also holds entries such as
    // "discard" and "query" that do not matter here.
    const auto told = [this] {
        std::vector<std::string> out;
        for (const std::string& line : view.log)
            if (line.starts_with("tell ")) out.push_back(line);
        return out;
    };
    for (const NetRole role : {NetRole::Single, NetRole::Joiner, NetRole::Host}) {
        view.log.clear();
        flow.SetGameType(kGameMultiplayer);
        flow.SetRole(role);
        flow.SetPhase(0);
        flow.CmNextSession();
        flow.CmNextSession();
        flow.CmNextSession();
        race.over = true;
        go();
        // Three Next Sessions lead from 0 through 2 and 4 to 6. As the race is already over when
        // Go returns, the phase goes on to 8 and no 7 is told.
        const std::vector<std::string> want = {"tell 0", "tell 2", "tell 4", "tell 6", "tell 8"};
        EXPECT_EQ(told(), role == NetRole::Host ? want : std::vector<std::string>{}) << int(role);
        // race is shared by all three roles; left true, the answer would carry over into the next
        // one's weekend.
        race.over = false;
    }
}

// While connecting nothing starts a session; the role the connection gives
// then sets Go: the host's is live, the joiner's waits for the host's phase,
// a failed attempt gives single play's back.
TEST_F(WeekendFlowTest, ConnectingHoldsTheSessionsUntilTheRoleIsIn) {
    const struct {
        NetRole role;
        ButtonState go;
    } cases[] = {{NetRole::Host, ButtonState::on}, {NetRole::Joiner, ButtonState::off},
                 {NetRole::Single, ButtonState::on}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.role));
        flow.SetGameType(kGameMultiplayer);
        flow.SetConnecting(true);
        EXPECT_EQ(view.enables.goButton, ButtonState::off);
        EXPECT_FALSE(view.enables.nextButton);
        flow.CmNextSession();
        EXPECT_EQ(flow.GetPhase(), 0) << "Next Session waits too";
        // The role arrives while the flow is still connecting, and the hold is lifted after it, so
        // Go is first released under the role that now applies.
        flow.SetRole(c.role);
        flow.SetConnecting(false);
        EXPECT_EQ(view.enables.goButton, c.go);
        flow.SetSimulationRunning(c.role != NetRole::Single);
        // With the simulation running the host's button goes from on to keep, as in the rule
        // table. The joiner's stays off, because no phase has come from the host yet.
        EXPECT_EQ(view.enables.goButton, c.role == NetRole::Host ? ButtonState::keep : c.go);
        // The flow is reused for the next role, so both network facts are put back to those of
        // single play.
        flow.SetRole(NetRole::Single);
        flow.SetSimulationRunning(false);
    }
}

// A joiner's Go stays off from the connection until the host's phase is
// in; a new connection waits again, single play does not.
TEST_F(WeekendFlowTest, TheJoinersGoWaitsForTheHostsPhase) {
    flow.SetGameType(kGameMultiplayer);
    flow.SetRole(NetRole::Joiner);
    flow.SetSimulationRunning(true);
    EXPECT_TRUE(flow.HostPhaseAwaited());
    EXPECT_EQ(view.enables.goButton, ButtonState::off);
    EXPECT_FALSE(view.enables.goItem);
    flow.SetPhase(2);
    EXPECT_EQ(view.enables.goButton, ButtonState::off) << "its own phase change is no word from the host";
    flow.SetHostPhaseIn();
    EXPECT_FALSE(flow.HostPhaseAwaited());
    EXPECT_EQ(view.enables.goButton, ButtonState::on);
    EXPECT_TRUE(view.enables.goItem);
    flow.SetRole(NetRole::Joiner);
    // Setting the role arms the wait even when the role does not change, so a joiner that connects
    // again does not act on the previous host's phase.
    EXPECT_TRUE(flow.HostPhaseAwaited()) << "the next connection";
    for (const NetRole role : {NetRole::Single, NetRole::Host}) {
        flow.SetRole(role);
        EXPECT_FALSE(flow.HostPhaseAwaited()) << int(role);
    }
}

// After each championship race the season file takes the result and the
// whole game; a failed save keeps the game unsaved and says so.
TEST_F(WeekendFlowTest, ChampionshipRaceIsWrittenToTheSeasonFile) {
    for (bool saves : {true, false}) {
        SCOPED_TRACE(saves ? "saved" : "save failed");
        race = FakeRace{};
        season = FakeSeason{};
        view.errors.clear();
        // Has to follow the assignment of the new FakeSeason, which sets `saves` back to true.
        season.saves = saves;
        ASSERT_TRUE(flow.SetGameType(kGameChampionship));
        flow.SetSavedGamePath("SAVED\\season.cmp");
        flow.SetPhase(6);
        race.over = true;
        race.outcome = {false, true, true, false};
        ASSERT_TRUE(flow.RunSession());
        // SessionLeft has not been called: phase 8, the counted race and the season file's entries
        // are all in place when RunSession returns.
        EXPECT_EQ(flow.GetPhase(), 8);
        EXPECT_EQ(race.racesRun, 1);
        // The result goes in before the save, so that the saved game includes the race just run.
        EXPECT_EQ(season.log, (std::vector<std::string>{"result", "save"}));
        EXPECT_EQ(gameUnsaved, !saves);
        EXPECT_EQ(view.errors, saves ? std::vector<int32_t>{} : std::vector<int32_t>{idsGameNotSaved});
        EXPECT_EQ(view.next, "Next Championship Season Race");
        EXPECT_TRUE(view.enables.nextButton);
        view.log.clear();
        flow.CmNextSession();
        // Neither "query" nor "confirm" appears: going on to the next race asks the player
        // nothing, even when the save has failed.
        EXPECT_EQ(view.log, (std::vector<std::string>{"discard", "schedule"})) << "on to the next race";
    }
    flow.SetGameType(kGameSingleRace);
    flow.SetPhase(8);
    view.log.clear();
    flow.CmNextSession();
    EXPECT_EQ(view.log, std::vector<std::string>{}) << "a single race ends at phase 8";
}

TEST_F(WeekendFlowTest, TheSceneOfARacePlaysOnce) {
    flow.SetPhase(6);
    race.over = true;
    race.outcome.retired = true;
    ASSERT_TRUE(flow.RunSession());
    // Still returns true at phase 8, so the result of RunSession does not tell whether a session
    // was driven. A scene played again would add a second 0 to the list checked below.
    ASSERT_TRUE(flow.RunSession()); // phase 8 starts nothing
    EXPECT_EQ(view.scenes, std::vector<int32_t>{0});
}

} // namespace
