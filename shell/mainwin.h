// torvaWindow: the game's 640x480 main frame - the background picture, the
// five big buttons, the picture pane with the current circuit, the track
// information pane and the menu bar. It loads the game environment, fills the
// Track menu from the track folders and lays itself out for the client area.
#pragma once

#include "frontend/standwin.h"
#include "frontend/trackbrowse.h"
#include "graphics/display.h"
#include "platform/ui/palette.h"
#include "platform/ui/window.h"
#include "shell/racecontrol.h"
#include "shell/weekendflow.h"

#include <QPointer>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class BMButton;
class torvaChatDlg;
class wErrmsg;
class SessionView;
class TMenu;

// Control ids of the main window's children.
enum : int {
    idGoButton = 10,
    idGarageButton = 11,
    idNextSessionButton = 12,
    idReplayButton = 13,
    idStandingsButton = 898,
    idPicturePane = 100,
    idTrackInfoPane = 633,
    idTrackMenuBase = 200, // Track menu item of track n: 200 + n
    idFadeTimer = 108,
};
// Steps of each half of the picture pane's fade, one per tick of the 100 ms
// fade timer.
inline constexpr int32_t kPaneFadeSteps = 6;

inline constexpr int kMainWidth = 640;
inline constexpr int kMainHeight = 480;
inline constexpr int kCaptionHeight = 19; // the information pane sits this much higher

// Where the background picture sits in a client area of that height: the
// picture row drawn at the client's top, and how many rows are drawn.
struct PictureOffset {
    int32_t offset = 0;
    int32_t drawHeight = 0;
};
PictureOffset GetPictureOffset(int32_t clientHeight, int32_t pictureHeight);

// The seven text lines of the track information pane for its size and the
// font's line height: three rows, the laps between the length and the weather.
std::array<TrackInfoLine, kTrackInfoLines> LayoutTrackInfo(int32_t width, int32_t height, int32_t lineHeight);

// The five steps of loading the game environment and their undoing, in the
// order LoadEnvironment runs them. Each load returns true on success.
class EnvironmentSteps {
  public:
    virtual ~EnvironmentSteps() = default;
    virtual bool initDisplay(int32_t mode) = 0;
    virtual void shutdownDisplay() = 0;
    virtual bool openSceneBuffers() = 0;
    virtual void closeSceneBuffers() = 0;
    virtual bool loadBackgroundRoll() = 0;
    virtual void freeBackgroundRoll() = 0;
    virtual bool loadFonts() = 0;
    virtual void freeFonts() = 0;
    virtual bool loadStamps() = 0;
    virtual void freeStamps() = 0;
};

// The game's own steps through the graphics engine. The scene buffers have
// no module of their own, and the stamp rolls (presentation/stamps) are
// loaded by the windows that stamp them (the replay viewer, the garage
// view): those steps report success and hold nothing.
class GameEnvironment : public EnvironmentSteps {
  public:
    bool initDisplay(int32_t mode) override;
    void shutdownDisplay() override;
    bool openSceneBuffers() override { return true; }
    void closeSceneBuffers() override {}
    bool loadBackgroundRoll() override;
    void freeBackgroundRoll() override;
    bool loadFonts() override;
    void freeFonts() override;
    bool loadStamps() override { return true; }
    void freeStamps() override {}
};

// The environment's load flags, with LoadEnvironment and FreeEnvironment over
// the steps. A failing step shows its box and undoes the steps before it.
class Environment {
  public:
    explicit Environment(EnvironmentSteps& steps) : steps_(steps) {}
    // 1 on success, else 0.
    int LoadEnvironment(int32_t mode);
    void FreeEnvironment();

    bool displayReady = false, sceneBuffersOpen = false, backgroundLoaded = false;
    bool environmentLoaded = false, fontsLoaded = false, stampsLoaded = false;

  private:
    EnvironmentSteps& steps_;
};

class BitmapWindow;
class PReplayViewer;
class CloseSteps;

class torvaWindow : public TWindow, private WeekendView, private SeasonFile, private StandingsWindowHost {
  public:
    torvaWindow(const QString& title, EnvironmentSteps& steps);
    ~torvaWindow() override;

    // Whether a race runs now (it has the keys).
    bool Racing() const { return racing_; }
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(QPainter& painter, bool erase, const QRect& rect) override;
    bool IdleAction(long idleCount) override;
    void EvTimer(int id) override;
    void EvPaletteChanged(TWindow* cause) override;

    // The controls file named on the command line (a host path), applied by
    // the set-up; set before Create.
    void SetCommandLineControls(const std::string& path) { commandLineControls_ = path; }
    // The saved game named on the command line (a host path), opened by the
    // set-up once the circuits are known; set before Create.
    void SetCommandLineSavedGame(const std::string& path) { commandLineSavedGame_ = path; }
    // Takes its 124 bytes as the current controls and saves them as the
    // game's own; a file that does not open, is shorter than 124 bytes or
    // holds a control out of range raises the soft error flag and gets a box
    // naming it, and the controls stay as they were.
    void ApplyControlsFile(const std::string& path);
    // The garage setup named on the command line (a host path), applied by
    // the set-up; set before Create.
    void SetCommandLineSetup(const std::string& path) { commandLineSetup_ = path; }
    // Plays the intro in the set-up, before the window first shows (a first
    // start of the game on its home tree); set before Create.
    void SetIntroAtStart(bool on) { introAtStart_ = on; }
    // Loads the garage setup and selects the circuit it names (by display
    // name; a setup without one by the TRACKS folder it lies in) with the
    // circuit loaded and the setup on the player's car; an unknown circuit
    // keeps the current one, with the "Unknown Track" box. A setup that
    // does not load has shown its box and changes nothing.
    void ApplySetupFile(const std::string& path);

    int32_t GetPictureOffset() const;
    void UpdateTitle();
    void TrackChangeDone();
    // A track change still fading ends now, the new picture in its colours.
    void FinishTrackChange();
    int32_t GetGameType() const { return flow_.GetGameType(); }
    int32_t GetPhase() const { return flow_.GetPhase(); }
    WeekendFlow& Flow() { return flow_; }
    // The save question of the close sequence, asked before a weekend is
    // thrown away.
    void SetCloseSteps(CloseSteps* steps) { closeSteps_ = steps; }

    // The File commands (fileops.cpp). New and Open ask to save first; the
    // unsaved flag is cleared only when they, or a save, succeed.
    void CmFileNew();
    void CmFileOpen();
    // true when the game was written: to the current saved game's file, or
    // (an unnamed game) to the one the Save As dialog names.
    bool CmFileSave();
    bool CmFileSaveAs();
    // Open with the file given (a host path), or chosen in the dialog when
    // the path is empty.
    void OpenWithSaveOffer(const std::string& hostPath);
    // Restores the saved game at a host path as Open does after its question
    // and dialog. A file the container refuses has shown its box and leaves
    // the game as it was; false then.
    bool OpenSavedGame(const std::string& hostPath);

    // The Race and Options commands.
    void CmGo();
    void CmGoRace();
    void CmNextSession();
    void CmPreseasonTesting();
    void CmSingleRace();
    // Options > Championship Season: a new season of the calendar, its file
    // named in the Save As dialog and written at once; Cancel (or a season
    // that cannot start) goes back to a single race.
    void CmChampionship();
    void CmDriverInfo();
    void CmCarSets();
    void CmRealism();
    void CmGraphics();
    void CmSound();
    void CmSetControls();
    void CmCalibration();
    // Track > Browse: the track browser, modal; OK selects the circuit
    // chosen there as the Track menu does, Cancel keeps the current one.
    void CmBrowseTracks();
    // Options > Multiplayer Race: the dialog, then the connection's session
    // thread; the weekend takes the agreed circuit and the role.
    void CmMultiplayerRace();
    // The standings of the phase: the session times before the race, the
    // race's gaps from its start.
    void CmStandings();
    PStandingsWindow* StandingsWindow() const { return standings_; }
    // The season's race schedule (frontend/seasondlg), modal; then the
    // circuit of the next race when races remain.

    Environment& Env() { return env_; }
    BMButton* Button(int index) const { return buttons_[index]; }
    bool PictureReady() const { return pictureReady_; }
    const torvaTrackInfo* TrackInfoPane() const { return info_; }
    // Whether the track folders were found (else the fatal box was shown).
    bool TracksFound() const { return tracksFound_; }

  private:
    std::unique_ptr<SessionView> sessionView_;
    // WeekendView
    void setCaptions(const char* go, const char* nextSession) override;
    void applyEnables(const FlowEnables& enables) override;
    void checkGameType(int32_t type, bool on) override;
    void redrawMenuBar() override;
    void updateTitle() override { UpdateTitle(); }
    bool querySaveGame() override;
    bool inMultiplayerSession() override;
    bool confirmStopMultiplayer() override;
    void leaveMultiplayer() override;
    void tellPeerPhase(int32_t phase) override;
    // The joiner: the host's phase becomes the weekend's (after a race
    // that is running).
    void TakePeerPhase(int32_t phase);
    void discardReplay() override;
    void shutdownSound() override;
    void freeEnvironment() override { env_.FreeEnvironment(); }
    void refreshTrackInfo() override { RefreshTrackInfo(false); }
    // The information pane's texts read again and the pane repainted; with
    // diagram also the current circuit's outline drawn anew on its picture.
    void RefreshTrackInfo(bool diagram);
    void showError(int32_t stringId) override;
    // The scenes of a race's end, in the race window (shell/sceneplay).
    void playEndOfRaceScene(int32_t kind) override;
    // The race result dialog, modal (frontend/raceresult).
    void showRaceResult() override;
    // The circuit of the season's next race, selected at once.
    void showSeasonSchedule() override;

    // SeasonFile
    void takeRaceResult() override;
    bool saveSeasonGame(const std::string& path) override { return WriteSavedGame(path); }

    // StandingsWindowHost
    void accelerateStart() override;
    bool accelerateStep() override { return race_.accelerateStep(); }
    QString savedFolder() override;
    void standingsCloseRequested() override;

    // The replay window of the recording held.
    void CmGarage();
    void CmReplay();
    // The replay pane in the picture pane's place: after a session the last
    // frames of its recording play round and round, until the next command
    // that needs the replay or the circuit's picture.
    void ShowReplayPane();
    void HideReplayPane();
    // Window > Show Clipboard: the clipboard viewer, opened or raised.
    void CmShowClipboard();
    // Window > Show/Hide Chat Window: the chat window opened, or closed with
    // its transcript kept.
    void ToggleChatWindow();
    // The chat transcript's new lines into the chat window, or the pending
    // buffer while none is open; each also on the error output.
    void DrainChat();
    // The connection status box opened with its text or closed, as the
    // connection last asked (multiplayer/status.h).
    void DrainStatus();

    // "Go Race!" steps: 0 or the string id of the failure.
    int32_t PrepareSession();
    int32_t PrepareRaceWindow();
    int32_t LoadTrackPalette();
    void CloseRaceWindow();
    void RestoreShellPalette();
    bool WriteSavedGame(const std::string& hostPath);
    void FillTrackMenu();
    // The intro on its circuit in the race window; the weekend's circuit is
    // unloaded again afterwards and track 0 made current.
    void PlayIntro();
    void LoadTrackPicture();
    // The circuit of the Track menu's item n; fade false shows its picture
    // at once.
    void SelectTrack(int n, bool fade = true);
    // A new season: false when it did not start (the type is then a single
    // race again).
    bool NewSeason();
    // The circuit of the calendar's race (from 0), selected without the
    // fade: false when it is the current one already (nothing changes).
    bool SelectSeasonTrack(int race);
    // The trace's line of the season's standings: "season standings after
    // R of N: car:points ...".
    void TraceSeason();
    void LayoutTrackInfo();
    // The race screen mode from now on, the environment loaded again for it
    // when the change crosses 640x480.
    void SetRaceScreenMode(int32_t mode);
    void BuildTrackInfoBackground();

    Environment env_;
    BMButton* buttons_[5] = {};
    BitmapWindow* picture_ = nullptr;
    torvaTrackInfo* info_ = nullptr;
    std::unique_ptr<TDib> infoBackground_; // the background's rows under the pane
    std::unique_ptr<TDib> background_;
    std::unique_ptr<TPalette> appPalette_;
    TMenu* menu_ = nullptr; // owned by the window once assigned
    GameRaceControl race_;
    WeekendFlow flow_{race_, *this, *this};
    FlowEnables enables_;
    CloseSteps* closeSteps_ = nullptr;
    bool racing_ = false;
    int32_t peerPhase_ = -1; // the host's phase that came during a race
    int32_t raceScreenMode_ = RACE_MODE_HIGH; // the race window's, from option 50 after the intro
    bool soundOn_ = false;
    bool soundFailed_ = false; // the sound driver would not open: silent from then on
    bool replay_ = false; // the replay buffer is allocated
    QPointer<TWindow> replayWindow_;
    QPointer<TWindow> clipboard_; // the Window menu's clipboard viewer while open
    QPointer<torvaChatDlg> chat_;  // the chat window while open
    QPointer<wErrmsg> status_;     // the connection status box while open
    PReplayViewer* pane_ = nullptr; // the replay pane while it shows
    PStandingsWindow* standings_ = nullptr; // open over this window, or null
    bool pictureReady_ = false;
    bool tracksFound_ = false;
    std::string commandLineControls_;
    std::string commandLineSetup_;
    std::string commandLineSavedGame_;
    bool introAtStart_ = false;
    uint32_t saves_ = 0; // games written, to tell a save from No to the save offer
};
