// WEEKENDFLOW - the main window's game type and weekend phase: which buttons
// and menu items each phase allows, the game-type switch, the phases the big
// buttons walk through, starting and running a session in race control and
// moving the weekend on afterwards (see weekendflow.cpp).
//
// The flow talks to race control and to the main window through the two
// small interfaces below, so that a test can walk a weekend with fakes.
#pragma once

#include "sim/racelink.h"

#include <cstdint>
#include <string>

// The main window's game type.
enum GameMode : int32_t {
    kGameTesting = 0,
    kGameSingleRace = 1,
    kGameChampionship = 2,
    kGameMultiplayer = 3,
    kGameNoMenu = 4, // no Options item leads here
};

// The main window's phases: the weekend's 0-8 (sim/weekend.h), then the
// preseason testing session and its resume.
enum : int32_t {
    kShellPhaseRaceOver = 8,
    kShellPhaseTesting = 9,
    kShellPhaseTestingResume = 10,
};

// Race control's session phase of a main-window phase: testing counts as
// practice (9 -> 0, 10 -> 1).
int32_t SessionPhaseOf(int32_t phase);
// A session has started in phases 1, 3, 5, 7, 8 and 10.
bool PhaseSessionStarted(int32_t phase);

// What the enabling rules look at.
struct FlowFacts {
    int32_t gameType = kGameSingleRace;
    int32_t phase = 0;
    NetRole role = NetRole::Single;
    bool simulationRunning = false;
    bool playerOut = false;          // the player's car has its out-of-race flag
    bool seasonRacesRemain = false;  // championship: races of the calendar not yet run
    bool trackAtPeer = false;        // host: the track is installed at the joiner as well
    bool hostPhaseAwaited = false;   // joiner: connected, the host's weekend phase not yet in
    bool connecting = false;         // the connection's login and track choice under way
};

// A button whose state the rules leave as it is.
enum class ButtonState : int8_t { off, on, keep };

// The buttons and menu items as the rules set them for the facts.
struct FlowEnables {
    ButtonState goButton = ButtonState::on;
    bool goItem = true;
    bool nextButton = true, nextItem = true;
    bool garage = true;    // button and item
    bool standings = true; // button and item
    bool replay = true;
    bool realism = true;
    bool browseTracks = true;
    bool trackItems = true;
    bool trackMenu = true; // the whole Track popup
    bool save = true;      // File Save and Save As
    bool fileNew = true;
    bool communication = true;
    bool operator==(const FlowEnables&) const = default;
};
FlowEnables FlowEnableRules(const FlowFacts& facts);

// The captions of the Go and Next Session controls in a phase (strings 1120
// + phase and 1140 + phase; in phase 8 of a championship the season's own
// texts). Null when the table has none.
const char* GoCaption(int32_t phase);
const char* NextSessionCaption(const FlowFacts& facts);

// The name of a phase's session (strings 1160-1164): "Practice", "Qualify",
// "Warmup", "Race", "Testing". Any other phase raises the soft error flag
// and gives "Race".
const char* SessionLabel(int32_t phase);

// The player's end of a race, and the end-of-race scene it earns: 3 the
// championship, 2 victory lane, 1 the finish line, 0 the tow truck, -1 none.
struct PlayerOutcome {
    bool champion = false, won = false, finished = false, retired = false;
};
int32_t EndOfRaceScene(const PlayerOutcome& outcome);

// The weekend marks race control keeps for resumable sessions.
enum class WeekendMark { practice, testing, qualifying, race };
// How race control starts or resumes the session of a phase.
enum class SessionStart { practice, testing, qualifying, race, resumePractice, resumeTesting, resumeQualifying, resumeRace };
// Which of the track's records a session just run counts for.
enum class RecordsKind { practice, qualifying, race };

// What the flow asks of race control.
class RaceControl {
  public:
    virtual ~RaceControl() = default;
    virtual void setSessionPhase(int32_t sessionPhase) = 0; // also the phase label
    virtual void setMark(WeekendMark mark, bool on) = 0;
    virtual void setQualifyingBegun() = 0;
    virtual void setSessionType(int32_t type) = 0;
    virtual void setSeasonMode(bool on) = 0;
    virtual bool trackLoaded() = 0;
    // 0, or the string id of the failure (the box has been shown).
    virtual int32_t loadTrack() = 0;
    virtual void unloadTrack() = 0;
    virtual void rollWeather() = 0;
    // Every car initialised for the session, the qualifying order rebuilt.
    virtual void initCarsForQualifying() = 0;
    virtual void setPlayerSlot() = 0;
    virtual void startSession(SessionStart how) = 0;
    virtual void initSession() = 0;
    // The tick phase for the start, and the replay recording.
    virtual void syncTickPhase() = 0;
    // Runs the driving session until it ends: 0, or 1 when it could not start.
    virtual int runDrivingSession() = 0;
    // "Accelerate Time": the player retires and the race runs on, unseen,
    // until every car has finished or is out.
    virtual void finishWithoutPlayer() = 0;
    virtual void updateRecords(RecordsKind kind) = 0;
    // Every car of the race has finished or is out.
    virtual bool sessionOver() = 0;
    virtual PlayerOutcome playerOutcome() = 0;
    virtual bool playerOut() = 0;
    virtual int32_t seasonRacesRun() = 0;
    virtual void countSeasonRace() = 0;
    virtual int32_t calendarRaces() = 0;
};

// The season and its saved-game file after each championship race.
class SeasonFile {
  public:
    virtual ~SeasonFile() = default;
    // The race just run becomes the season's race of its number, the
    // standings totalled again.
    virtual void takeRaceResult() = 0;
    // true when the whole game was written to the file.
    virtual bool saveSeasonGame(const std::string& path) = 0;
};

// What the flow asks of the main window.
class WeekendView {
  public:
    virtual ~WeekendView() = default;
    // Null leaves that caption as it is.
    virtual void setCaptions(const char* go, const char* nextSession) = 0;
    virtual void applyEnables(const FlowEnables& enables) = 0;
    // The Options item of a game type checked or not (type 4: item 162).
    virtual void checkGameType(int32_t type, bool on) = 0;
    virtual void redrawMenuBar() = 0;
    virtual void updateTitle() = 0;
    // The save offer; false when the user cancelled (or the save failed).
    virtual bool querySaveGame() = 0;
    virtual bool inMultiplayerSession() = 0;
    // "Are you sure you want to stop multiplayer?": true for Yes.
    virtual bool confirmStopMultiplayer() = 0;
    // Leaves the link and waits until the role is back to single player.
    virtual void leaveMultiplayer() = 0;
    // The host's weekend is now in this phase: the joiner is told.
    virtual void tellPeerPhase(int32_t phase) = 0;
    virtual void discardReplay() = 0;
    virtual void shutdownSound() = 0;
    virtual void freeEnvironment() = 0;
    virtual void refreshTrackInfo() = 0;
    virtual void showError(int32_t stringId) = 0;
    virtual void playEndOfRaceScene(int32_t scene) = 0;
    // The finishing order of the race just run, after its scene.
    virtual void showRaceResult() = 0;
    // After a championship race: the season's schedule, then the circuit of
    // its next race (when one remains) with a new weekend.
    virtual void showSeasonSchedule() = 0;
};

// The game type and the weekend phase of the main window, moved on by its
// commands.
class WeekendFlow {
  public:
    WeekendFlow(RaceControl& race, WeekendView& view, SeasonFile& season)
        : race_(race), view_(view), season_(season) {}

    int32_t GetGameType() const { return gameType_; }
    int32_t GetPhase() const { return phase_; }
    bool NoSessionStarted() const { return !PhaseSessionStarted(phase_); }
    // The race is over: every car finished or out, in phases 6-8.
    bool IsSessionOver();
    FlowFacts Facts();

    // Switches the game type; false when the user kept the old one (Cancel
    // to the save offer, No to stopping multiplayer).
    bool SetGameType(int32_t type);
    void SetPhase(int32_t phase);
    // A restored game's type and phase with the buttons, menus and title
    // that go with them; race control's own state came from the file, so
    // nothing of it is started or reset here.
    void TakeRestored(int32_t type, int32_t phase);
    void ResetWeekend();
    // Starts the session of the phase in race control.
    void StartSession();
    // Starts (unless the host's phase started it already), runs and ends
    // the session of the phase; false when the session could not start.
    bool RunSession();
    // After the race window closed: an unstarted session is now under way.
    void SessionLeft();
    void CmNextSession();

    NetRole Role() const { return role_; }
    // A new role; a joiner waits for the host's phase again.
    void SetRole(NetRole role) {
        role_ = role;
        hostPhaseIn_ = false;
    }
    // The joiner: the host's weekend phase has come, so its Go may start
    // the session (before, it would drive its own stale phase).
    void SetHostPhaseIn();
    bool HostPhaseAwaited() const { return role_ == NetRole::Joiner && !hostPhaseIn_; }
    // From the Multiplayer Race dialog's OK until the connection has its
    // role or has ended: no session may start meanwhile.
    void SetConnecting(bool on);
    bool Connecting() const { return connecting_; }
    void SetRestoring(bool on) { restoring_ = on; }
    bool Restoring() const { return restoring_; }
    // Between the races of a connection: the host's Next Session and Go are live.
    void SetSimulationRunning(bool on);
    bool ChildOpen() const { return childOpen_; }
    // A window over the main window (the standings) holds the weekend where it is.
    void SetChildOpen(bool on) { childOpen_ = on; }
    // The race run on without the player from the standings window: once
    // it is over, phase 8 and its end-of-race scene.
    void AcceleratedRaceOver();
    const std::string& SavedGamePath() const { return savedGamePath_; }
    void SetSavedGamePath(const std::string& path) { savedGamePath_ = path; }

  private:
    void applyRules();
    void showPhase();
    void enterPhase(int32_t sessionPhase);
    // The race is over: phase 8, and its end-of-race scene once.
    void raceOver();
    void endOfChampionshipRace();

    RaceControl& race_;
    WeekendView& view_;
    SeasonFile& season_;
    int32_t gameType_ = kGameSingleRace;
    int32_t phase_ = 0;
    NetRole role_ = NetRole::Single;
    bool restoring_ = false;
    bool simulationRunning_ = false;
    bool hostPhaseIn_ = false;
    bool connecting_ = false;
    bool childOpen_ = false;
    bool inSetPhase_ = false;
    bool sceneShown_ = false; // the end-of-race scene of this race has played
    bool sessionStarted_ = false; // the phase's session is started and not yet run
    std::string savedGamePath_;
};
