// WEEKENDFLOW - the weekend as the main window walks it.
//
// A weekend runs 0 -> (Go) 1 -> (Next Session) 2 -> 3 -> 4 -> 5 -> 6 -> 7 ->
// 8; Next Session skips a session not started (0 -> 2, 2 -> 4, 4 -> 6), and
// preseason testing runs 9 -> 10 and stays there. Even phases have no
// session under way; the phase becomes odd once the race window of its
// session has closed. Next Session in a race under way runs it to its end
// without the player at once; the race standings window's "Accelerate Time"
// runs it the same way step by step, and the flow takes its end from there.
// Main thread only.
#include "shell/weekendflow.h"

#include "resources/strings.h"
#include "shell/closing.h"
#include "support/err.h"

// Turns the player's commands and the ends of sessions into moves of one phase number, and keeps
// race control and the main window in step with it. The free functions derive button states,
// captions and scenes from plain facts. Phase changes go through SetPhase, except that
// TakeRestored sets the number directly. RunSession starts the session if need be, drives it and
// files its result; SessionLeft then makes an even phase odd, while a finished race reaches phase
// 8 through raceOver. Here testing's 9 and 10 become 0 and 1, and other phases pass unchanged.
int32_t SessionPhaseOf(int32_t phase) {
    if (phase == kShellPhaseTesting) return 0;
    if (phase == kShellPhaseTestingResume) return 1;
    return phase;
}

// The range test keeps 9 out, which is odd although its session has not started; 8 and 10 are even
// and so are named outright.
bool PhaseSessionStarted(int32_t phase) {
    return phase == 8 || phase == kShellPhaseTestingResume || (phase >= 0 && phase < 8 && phase % 2 == 1);
}

FlowEnables FlowEnableRules(const FlowFacts& f) {
    const int32_t p = f.phase;
    const int32_t sp = SessionPhaseOf(p);
    const bool championship = f.gameType == kGameChampionship;
    const bool hostIdle = f.role == NetRole::Host && !f.simulationRunning;
    const bool seasonGoesOn = championship && p == kShellPhaseRaceOver && f.seasonRacesRemain;
    FlowEnables e;
    // A joiner's Go waits for the host's phase, then comes on; while the
    // connection is being made neither Go nor Next Session may start one.
    e.goButton = p == kShellPhaseRaceOver || f.connecting ? ButtonState::off
                 : f.role == NetRole::Single  ? ButtonState::on
                 : f.hostPhaseAwaited         ? ButtonState::off
                 : f.role == NetRole::Joiner  ? ButtonState::on
                                          : ButtonState::keep;
    // The item has no "keep" state: a host without a running simulation has it switched off, while
    // its Go button may stay as it stands.
    e.goItem = p != kShellPhaseRaceOver && !hostIdle && !(p == 7 && f.playerOut) && !f.hostPhaseAwaited &&
               !f.connecting;
    // Next Session stays live in a single player's race because CmNextSession runs phase 7 to its
    // end.
    const bool accelerate = p == 7 && f.role == NetRole::Single;
    // Phase 6 is in none of the three cases: a race not yet started cannot be skipped, and
    // CmNextSession has no case for it either.
    e.nextButton = (p >= 0 && p <= 5 &&
                    (f.role == NetRole::Single || (f.role == NetRole::Host && f.simulationRunning))) ||
                   seasonGoesOn || accelerate;
    e.nextItem =
        (!(p >= 6 && p <= 10) && f.role != NetRole::Joiner && !hostIdle) || seasonGoesOn || accelerate;
    // Comes last so that it overrides every reason above, the season's next race included.
    if (f.connecting) e.nextButton = e.nextItem = false;
    e.garage = p != 7 && p != kShellPhaseRaceOver;
    e.standings = !(p == 0 || p == 1 || p == kShellPhaseTesting || p == kShellPhaseTestingResume);
    e.replay = true;
    e.realism = f.role == NetRole::Single;
    e.browseTracks = f.role == NetRole::Single;
    e.trackItems = f.role == NetRole::Single || (f.role == NetRole::Host && f.trackAtPeer);
    e.trackMenu = !championship && f.gameType != kGameNoMenu;
    // The same range in which SetPhase marks the game unsaved. Testing maps to 0 or 1 and so falls
    // outside it; a championship can be saved in any phase.
    e.save = (sp >= 3 && sp <= 8) || championship;
    e.fileNew = f.gameType == kGameSingleRace || championship;
    e.communication = f.gameType != kGameTesting;
    return e;
}

// The phase is the offset from the first caption's string id, so the strings must stay in phase
// order. Null makes showPhase leave both the captions and the enables alone.
const char* GoCaption(int32_t phase) {
    if (phase < 0 || phase > kShellPhaseTestingResume) return nullptr;
    return resStringLookup(idsGoCaptionBase + phase);
}

// Takes the facts and not just the phase, because phase 8 of a championship has two texts, chosen
// by whether races remain.
const char* NextSessionCaption(const FlowFacts& facts) {
    if (facts.phase < 0 || facts.phase > kShellPhaseTestingResume) return nullptr;
    if (facts.gameType == kGameChampionship && facts.phase == kShellPhaseRaceOver)
        return facts.seasonRacesRemain ? "Next Championship Season Race" : "Championship Season Finished";
    return resStringLookup(idsNextCaptionBase + facts.phase);
}

const char* SessionLabel(int32_t phase) {
    int32_t n;
    // Halving pairs each session with its resume: 2 and 3 both give 1. Phases from 6 up are held
    // at 3, since 8 / 2 would give 4, the testing label.
    if (phase >= 0 && phase <= 8)
        n = phase >= 6 ? 3 : phase / 2;
    else if (phase == kShellPhaseTesting || phase == kShellPhaseTestingResume)
        n = 4;
    else {
        errFlag = 1;
        n = 3;
    }
    return resStringLookup(idsSessionLabelBase + n);
}

// The order decides: the first outcome that holds picks the scene, so a champion who also won the
// race gets 3, not 2.
int32_t EndOfRaceScene(const PlayerOutcome& o) {
    if (o.champion) return 3;
    if (o.won) return 2;
    if (o.finished) return 1;
    if (o.retired) return 0;
    return -1;
}

FlowFacts WeekendFlow::Facts() {
    FlowFacts f;
    f.gameType = gameType_;
    f.phase = phase_;
    f.role = role_;
    f.simulationRunning = simulationRunning_;
    f.hostPhaseAwaited = HostPhaseAwaited();
    f.connecting = connecting_;
    f.playerOut = race_.playerOut();
    // The type is tested first, so the season's counts are read only in a championship. With 15 of
    // 16 races run one remains; at 16 none does.
    f.seasonRacesRemain = gameType_ == kGameChampionship && race_.seasonRacesRun() < race_.calendarRaces();
    return f;
}

// The phase is tested first, so practice and qualifying never count as over, whatever race control
// would answer.
bool WeekendFlow::IsSessionOver() {
    return phase_ >= 6 && phase_ <= kShellPhaseRaceOver && race_.sessionOver();
}

// Both questions come before the type or the menu is touched, so a refusal leaves them as they
// were. A restore skips the save offer.
bool WeekendFlow::SetGameType(int32_t type) {
    // Cancel to the save offer keeps the weekend and the type as they are.
    if (!restoring_ && !view_.querySaveGame()) return false;
    if (gameType_ == kGameMultiplayer && view_.inMultiplayerSession()) {
        if (!view_.confirmStopMultiplayer()) return false;
        view_.leaveMultiplayer();
        role_ = NetRole::Single;
    }
    view_.checkGameType(gameType_, false);
    // Must be set before ResetWeekend, which picks phase 9 or 0 by the new type.
    gameType_ = type;
    view_.checkGameType(type, true);
    race_.setSeasonMode(type == kGameChampionship);
    view_.redrawMenuBar();
    ResetWeekend();
    view_.updateTitle();
    // Set after ResetWeekend, because SetPhase clears the flag on entering phase 0 or 9.
    gameUnsaved = true;
    return true;
}

// Looks at the old phase before SetPhase replaces it: replay, sound and environment are released
// only if a session had started. The track goes before SetPhase too, which asks whether one is
// loaded when it decides on starting a host's session.
void WeekendFlow::ResetWeekend() {
    if (PhaseSessionStarted(phase_)) {
        view_.discardReplay();
        view_.shutdownSound();
        view_.freeEnvironment();
    }
    race_.unloadTrack();
    SetPhase(gameType_ == kGameTesting ? kShellPhaseTesting : 0);
}

void WeekendFlow::applyRules() { view_.applyEnables(FlowEnableRules(Facts())); }

void WeekendFlow::SetHostPhaseIn() {
    hostPhaseIn_ = true;
    applyRules();
}

void WeekendFlow::SetConnecting(bool on) {
    connecting_ = on;
    FlowEnables e = FlowEnableRules(Facts());
    // The host's rules leave its Go as it stands, and connecting turned it
    // off: the connection made, it is live again.
    if (!on && e.goButton == ButtonState::keep) e.goButton = ButtonState::on;
    view_.applyEnables(e);
}

void WeekendFlow::SetSimulationRunning(bool on) {
    simulationRunning_ = on;
    applyRules();
}

// Not reentrant: a call made while a change is under way returns at once and the phase it asked
// for is dropped.
void WeekendFlow::SetPhase(int32_t phase) {
    if (inSetPhase_) return;
    inSetPhase_ = true;
    phase_ = phase;
    showPhase();
    const int32_t sp = SessionPhaseOf(phase);
    race_.setSessionPhase(sp);
    if (sp >= 3 && sp <= 8) {
        gameUnsaved = true;
    } else {
        gameUnsaved = false;
        // A championship keeps its path, since endOfChampionshipRace writes to it after each race.
        if (gameType_ != kGameChampionship) savedGamePath_.clear();
    }
    view_.redrawMenuBar();
    enterPhase(sp);
    // Cleared before the host's StartSession, which raises it; the other way round RunSession
    // would start the same session a second time.
    sessionStarted_ = false;
    if (role_ == NetRole::Host && race_.trackLoaded()) StartSession();
    // Runs after the flag was set above for phase 8, so that a successful save can clear it again.
    if (phase == kShellPhaseRaceOver && gameType_ == kGameChampionship) endOfChampionshipRace();
    // The joiner's weekend follows the host's.
    if (role_ == NetRole::Host) view_.tellPeerPhase(phase);
    inSetPhase_ = false;
}

void WeekendFlow::showPhase() {
    const char* go = GoCaption(phase_);
    const char* next = NextSessionCaption(Facts());
    if (go && next) {
        view_.setCaptions(go, next);
        applyRules();
    }
    view_.updateTitle();
}

// Does not go through SetPhase, whose enterPhase would clear restored marks and, in some phases,
// load the track or roll the weather anew.
void WeekendFlow::TakeRestored(int32_t type, int32_t phase) {
    view_.checkGameType(gameType_, false);
    gameType_ = type;
    view_.checkGameType(type, true);
    race_.setSeasonMode(type == kGameChampionship);
    phase_ = phase;
    // A game restored in phase 8 does not play its scene again; in an earlier phase the scene is
    // still to come.
    sceneShown_ = phase == kShellPhaseRaceOver;
    showPhase();
    view_.redrawMenuBar();
}

void WeekendFlow::enterPhase(int32_t sp) {
    switch (sp) {
    case 0:
    case 1:
        race_.setMark(WeekendMark::qualifying, false);
        if (gameType_ == kGameTesting) {
            race_.setMark(WeekendMark::practice, false);
            race_.setSessionType(0);
        }
        break;
    case 2:
        // The weekend can come here straight from phase 0 with no practice driven, so the track
        // may not be loaded yet. Loading goes before the cars are initialised.
        if (!race_.trackLoaded()) race_.loadTrack();
        race_.setMark(WeekendMark::practice, false);
        race_.setSessionType(2);
        race_.initCarsForQualifying();
        race_.setQualifyingBegun();
        break;
    case 3:
        if (!race_.trackLoaded()) race_.loadTrack();
        race_.setMark(WeekendMark::practice, false);
        break;
    case 4:
    case 5:
        race_.setMark(WeekendMark::qualifying, false);
        race_.setMark(WeekendMark::practice, false);
        // Rolled on entering 4 and again on entering 5; the track info is refreshed afterwards so
        // that it can show the new weather.
        race_.rollWeather();
        view_.refreshTrackInfo();
        break;
    case 6:
        // Lowered once for each race, which lets raceOver play one scene for it.
        sceneShown_ = false;
        race_.setMark(WeekendMark::practice, false);
        break;
    case 7:
        race_.setMark(WeekendMark::practice, false);
        break;
    default: // the race is over: nothing changes
        break;
    }
}

void WeekendFlow::endOfChampionshipRace() {
    if (!restoring_) {
        // The result is taken before the save so that the file includes this race. While
        // restoring, neither is done.
        season_.takeRaceResult();
        // A season that did not reach its file stays unsaved, and says so.
        if (!season_.saveSeasonGame(savedGamePath_)) {
            gameUnsaved = true;
            view_.showError(idsGameNotSaved);
            return;
        }
    }
    gameUnsaved = false;
}

// Even session phases start a session and initialise it; odd ones resume it without initSession.
// Testing shares the practice cases and is told apart by the game type.
void WeekendFlow::StartSession() {
    race_.setPlayerSlot();
    const bool testing = gameType_ == kGameTesting;
    switch (SessionPhaseOf(phase_)) {
    case 0:
    case 4:
        if (testing) {
            race_.startSession(SessionStart::testing);
            race_.setMark(WeekendMark::testing, true);
        } else {
            race_.startSession(SessionStart::practice);
            race_.setMark(WeekendMark::practice, true);
            race_.setMark(WeekendMark::qualifying, false);
        }
        race_.initSession();
        break;
    case 1:
    case 5:
        race_.startSession(testing ? SessionStart::resumeTesting : SessionStart::resumePractice);
        break;
    case 2:
        race_.startSession(SessionStart::qualifying);
        race_.setMark(WeekendMark::qualifying, true);
        race_.initSession();
        break;
    case 3:
        race_.startSession(SessionStart::resumeQualifying);
        break;
    case 6:
        race_.startSession(SessionStart::race);
        race_.initSession();
        race_.setMark(WeekendMark::race, true);
        break;
    case 7:
        race_.startSession(SessionStart::resumeRace);
        break;
    default: // after the race nothing starts
        return;
    }
    race_.syncTickPhase();
    sessionStarted_ = true;
}

bool WeekendFlow::RunSession() {
    // A host whose circuit was loaded started the phase's session as the
    // phase came; every other side starts it here.
    if (!sessionStarted_) StartSession();
    // Lowered before the run, so that after a failed start the next call starts the session
    // afresh.
    sessionStarted_ = false;
    // A failed start returns before the records are updated and the marks below are changed.
    if (race_.runDrivingSession() != 0) return false;
    race_.setMark(WeekendMark::qualifying, false);
    race_.setMark(WeekendMark::race, false);
    race_.setMark(WeekendMark::practice, false);
    switch (SessionPhaseOf(phase_)) {
    case 0:
    case 1:
        // Race control is told the odd phase at once while phase_ stays as it was: after a run
        // from 2 it has 3, and phase_ follows in SessionLeft.
        race_.setSessionPhase(1);
        race_.updateRecords(RecordsKind::practice);
        race_.setMark(gameType_ == kGameTesting ? WeekendMark::testing : WeekendMark::practice, true);
        break;
    case 2:
    case 3:
        race_.setSessionPhase(3);
        race_.updateRecords(RecordsKind::qualifying);
        race_.setMark(WeekendMark::qualifying, true);
        break;
    case 4:
    case 5:
        race_.setSessionPhase(5);
        race_.updateRecords(RecordsKind::practice);
        race_.setMark(WeekendMark::practice, true);
        break;
    case 6:
    case 7:
        race_.setSessionPhase(7);
        race_.updateRecords(RecordsKind::race);
        race_.setMark(WeekendMark::race, true);
        break;
    default:
        break;
    }
    view_.refreshTrackInfo();
    // Comes after the records are updated, since raceOver can change the phase and save the
    // season.
    if (IsSessionOver()) raceOver();
    return true;
}

void WeekendFlow::raceOver() {
    if (phase_ != kShellPhaseRaceOver) {
        // Counted before SetPhase, whose caption, button rules and season save then work with the
        // new count: after the last race the caption reads "Championship Season Finished". The
        // phase test above keeps a second call from counting the race twice.
        if (gameType_ == kGameChampionship) race_.countSeasonRace();
        SetPhase(kShellPhaseRaceOver);
    }
    // The phase is tested again because SetPhase drops a nested call; no scene plays unless phase
    // 8 was really reached.
    if (phase_ == kShellPhaseRaceOver && !sceneShown_) {
        const int32_t scene = EndOfRaceScene(race_.playerOutcome());
        // Raised before the scene plays, so a call that arrives meanwhile cannot start another.
        sceneShown_ = true;
        if (scene >= 0) view_.playEndOfRaceScene(scene);
        view_.showRaceResult();
    }
}

// Does nothing while cars are still running or outside phase 7, so the caller need not check
// first.
void WeekendFlow::AcceleratedRaceOver() {
    if (phase_ == 7 && IsSessionOver()) raceOver();
}

// Moves 0 to 1, 6 to 7 and 9 to 10. Phases already odd stay, as does 8, which RunSession may just
// have reached.
void WeekendFlow::SessionLeft() {
    if (!PhaseSessionStarted(phase_)) SetPhase(phase_ + 1);
}

void WeekendFlow::CmNextSession() {
    if (childOpen_ || connecting_) return;
    switch (phase_) {
    case 0:
    case 2:
    case 4:
        // Skips the odd phase between. No session was left in this one, so unlike the cases below
        // there is no replay or sound to drop.
        SetPhase(phase_ + 2);
        break;
    case 1:
    case 3:
    case 5:
        // Raised as a guard: nothing opens over the change.
        childOpen_ = true;
        view_.discardReplay();
        if (role_ == NetRole::Single) view_.shutdownSound();
        SetPhase(phase_ + 1);
        childOpen_ = false;
        break;
    case 7:
        if (role_ != NetRole::Single) break;
        // Commands that arrive while the race runs on return at the childOpen_ test above.
        childOpen_ = true;
        race_.finishWithoutPlayer();
        childOpen_ = false;
        // Needs no IsSessionOver test: finishWithoutPlayer returns once every car has finished or
        // is out.
        raceOver();
        break;
    case kShellPhaseRaceOver:
        if (gameType_ != kGameChampionship) break;
        view_.discardReplay();
        view_.showSeasonSchedule();
        break;
    default:
        break;
    }
}
