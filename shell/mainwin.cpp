#include "shell/mainwin.h"

#include "frontend/calibdlg.h"
#include "frontend/graphicsdlg.h"
#include "frontend/realismdlg.h"
#include "frontend/sounddlg.h"
#include "frontend/setcontrols.h"
#include "frontend/carsetdlg.h"
#include "frontend/driverinfodlg.h"
#include "frontend/garage.h"
#include "frontend/raceresult.h"
#include "frontend/seasondlg.h"
#include "frontend/trackbrowse.h"
#include "frontend/mpdlg.h"
#include "frontend/chatdlg.h"
#include "frontend/statusbox.h"
#include "frontend/commdlg.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "graphics/present.h"
#include "graphics/remap.h"
#include "input_sound/calibfile.h"
#include "input_sound/ctrlfile.h"
#include "input_sound/sndmgr.h"
#include "platform/input/input.h"
#include "platform/input/keyfilter.h"
#include "platform/ui/menu.h"
#include "platform/win/msgbox.h"
#include "platform/win/palflags.h"
#include "presentation/raceview.h"
#include "presentation/replay.h"
#include "resources/bitmaps.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/bmbutton.h"
#include "shell/carpaintset.h"
#include "shell/closing.h"
#include "shell/fileops.h"
#include "presentation/carset.h"
#include "sim/options.h"
#include "shell/gametrace.h"
#include "shell/intro.h"
#include "shell/picturepane.h"
#include "shell/printfile.h"
#include "shell/racewindow.h"
#include "shell/clipview.h"
#include "shell/replaywin.h"
#include "shell/sceneplay.h"
#include "shell/splash.h"
#include "sim/raceservices.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/racetick.h"
#include "sim/records.h"
#include "sim/savegame.h"
#include "sim/season.h"
#include "sim/setupfile.h"
#include "sim/trackload.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "multiplayer/session.h"
#include "multiplayer/chat.h"
#include "multiplayer/status.h"

#include <QApplication>
#include <functional>
#include <utility>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <cstring>
#include <fstream>
#include <string>

PictureOffset GetPictureOffset(int32_t clientHeight, int32_t pictureHeight) {
    if (clientHeight >= pictureHeight) return {0, pictureHeight};
    return {(pictureHeight - clientHeight) / 2, clientHeight};
}

std::array<TrackInfoLine, kTrackInfoLines> LayoutTrackInfo(int32_t w, int32_t h, int32_t t) {
    int32_t gap = (h - 3 * t) / 3;
    if (gap < 1) gap = 0;
    int32_t top[3];
    for (int i = 0; i < 3; ++i) top[i] = gap / 2 + i * (t + gap);
    const int32_t half = w / 2;
    auto left = [&](int row, int32_t from) { return TrackInfoLine{from, top[row], half - 3, top[row] + t, false}; };
    auto right = [&](int row) { return TrackInfoLine{half + 3, top[row], w - 4, top[row] + t, true}; };
    return {left(0, 0), right(0), left(1, 0), right(1), left(1, w / 4), left(2, 0), right(2)};
}

bool GameEnvironment::initDisplay(int32_t mode) { return gfxInitDisplay(mode) == 0; }
void GameEnvironment::shutdownDisplay() { gfxShutdownDisplay(); }
bool GameEnvironment::loadBackgroundRoll() {
    return fileChdir(libHomeDir()) == 0 && rollLoadBackgrounds() == 0;
}
void GameEnvironment::freeBackgroundRoll() { rollFreeBackgrounds(); }
bool GameEnvironment::loadFonts() { return fileChdir(libHomeDir()) == 0 && fontLoadAll() == 0; }
void GameEnvironment::freeFonts() { fontFreeAll(); }

int Environment::LoadEnvironment(int32_t mode) {
    errClear();
    if (environmentLoaded) FreeEnvironment();
    if (!steps_.initDisplay(mode)) {
        errBox(idsVideoFailed);
        return 0;
    }
    displayReady = true;
    if (!steps_.openSceneBuffers()) {
        errBox(idsSubwindowFailed);
        FreeEnvironment();
        return 0;
    }
    sceneBuffersOpen = true;
    if (!steps_.loadBackgroundRoll()) {
        errBox(idsBackgroundRollFailed);
        FreeEnvironment();
        return 0;
    }
    backgroundLoaded = true;
    if (!steps_.loadFonts()) {
        errBox(idsFontFailed);
        FreeEnvironment();
        return 0;
    }
    fontsLoaded = true;
    if (!steps_.loadStamps()) {
        errBox(idsStampsFailed);
        FreeEnvironment();
        return 0;
    }
    stampsLoaded = true;
    environmentLoaded = true;
    return 1;
}

void Environment::FreeEnvironment() {
    if (stampsLoaded) steps_.freeStamps();
    if (fontsLoaded) steps_.freeFonts();
    if (backgroundLoaded) steps_.freeBackgroundRoll();
    if (sceneBuffersOpen) steps_.closeSceneBuffers();
    if (displayReady) steps_.shutdownDisplay();
    stampsLoaded = fontsLoaded = backgroundLoaded = sceneBuffersOpen = displayReady = false;
    environmentLoaded = false;
}

namespace {

struct ButtonSpec {
    int id;
    const char* text;
};
constexpr ButtonSpec kButtons[5] = {{idGoButton, "Go Race!"},
                                    {idGarageButton, "Garage"},
                                    {idNextSessionButton, "Next Session"},
                                    {idReplayButton, "Replay"},
                                    {idStandingsButton, "Standings"}};
constexpr int kButtonTops[5] = {28, 100, 171, 241, 311};
constexpr int kTrackPopup = 3;
constexpr int kMaxTrackMenuItems = 30;

// Menu commands of the File, Race and Options popups.
enum : int {
    cmFileNew = 24331,
    cmFileOpen = 24332,
    cmFileSave = 24333,
    cmFileSaveAs = 24334,
    cmFilePrint = 24337,
    cmFilePrintSetup = 24338,
    cmGo = 110,
    cmGarage = 111,
    cmNextSession = 112,
    cmReplay = 113,
    cmShowClipboard = 1100,
    cmToggleChat = 1101,
    cmStandings = 114,
    cmDriverInfo = 151,
    cmPreseasonTesting = 152,
    cmSingleRace = 153,
    cmChampionship = 154,
    cmMultiplayerRace = 155,
    cmCarSets = 156,
    cmRealism = 157,
    cmGraphics = 158,
    cmSound = 159,
    cmSetControls = 160,
    cmCalibration = 161,
    cmBrowseTracks = 199,
    cmNoMenuType = 162, // the game type without an Options item
};

// The File and Options items the rules disable by giving them an id without
// a handler; switching back gives the real id again.
struct SwappedItem {
    int id, disabledId;
    bool FlowEnables::*rule;
};
constexpr SwappedItem kSwappedItems[] = {{cmFileNew, 24341, &FlowEnables::fileNew},
                                         {cmFileSave, 24342, &FlowEnables::save},
                                         {cmFileSaveAs, 24343, &FlowEnables::save},
                                         {163, 24344, &FlowEnables::communication}};

// The palette of the track folder's "sunny.pcx": 768 bytes of 6-bit components.
constexpr int kPaletteBytes = 768;

// The current circuit's palette; false when it cannot be read.
bool readTrackPalette(uint8_t* palette) {
    ImageBuffer size{};
    errClear();
    const bool read = trackEnterCurrentDir() == 0 && pcxLoad("sunny.pcx", size, palette) == 0;
    fileChdir(libHomeDir());
    errClear();
    return read;
}

// How often the chat transcript's new lines are taken into the chat window.
constexpr int kChatDrainMs = 100;

// The session thread's calls, carried over to the main window's thread;
// dropped once the window is gone.
class MainSessionView : public SessionView {
  public:
    MainSessionView(torvaWindow* window, std::function<void(bool, int32_t)> agreed,
                    std::function<void(int32_t)> phase, std::function<void()> ended,
                    std::function<void()> conditions)
        : window_(window), agreed_(std::move(agreed)), phase_(std::move(phase)), ended_(std::move(ended)),
          conditions_(std::move(conditions)) {}
    void sessionAgreed(bool host, int32_t track) override {
        QMetaObject::invokeMethod(window_, [this, host, track] { agreed_(host, track); }, Qt::QueuedConnection);
    }
    void sessionPhase(int32_t phase) override {
        QMetaObject::invokeMethod(window_, [this, phase] { phase_(phase); }, Qt::QueuedConnection);
    }
    void sessionEnded() override { QMetaObject::invokeMethod(window_, ended_, Qt::QueuedConnection); }
    void sessionConditions() override { QMetaObject::invokeMethod(window_, conditions_, Qt::QueuedConnection); }

  private:
    torvaWindow* window_;
    std::function<void(bool, int32_t)> agreed_;
    std::function<void(int32_t)> phase_;
    std::function<void()> ended_;
    std::function<void()> conditions_;
};

// The race screen mode option 50 chooses: 320x200, 320x200 doubled, 640x480.
int32_t raceScreenModeFor(int32_t option) {
    switch (option) {
    case 0: return RACE_MODE_LOW;
    case 1: return RACE_MODE_DOUBLED;
    default: return RACE_MODE_HIGH;
    }
}

} // namespace

torvaWindow::torvaWindow(const QString& title, EnvironmentSteps& steps)
    : TWindow(nullptr, title), env_(steps) {
    setFixedSize(kMainWidth, kMainHeight);
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = new BMButton(this, kButtons[i].id, kButtons[i].text, 29, kButtonTops[i],
                                   kButtonWidth, kButtonHeight, false);
        const int up = idbFirstButton + 3 * i;
        buttons_[i]->SetupBitmaps(up, up + 1, up + 2);
    }
    if (!env_.LoadEnvironment(257)) errBox(idsEnvironmentFailed);
    background_ = dibFromResource(idbBackground);
}

torvaWindow::~torvaWindow() {
    CloseConnection();
    env_.FreeEnvironment();
}

int32_t torvaWindow::GetPictureOffset() const {
    return ::GetPictureOffset(GetClientRect().height(), background_ ? background_->Height() : 0).offset;
}

void torvaWindow::SetupWindow() {
    // The application palette: the background's own colours, 10-50.
    QList<QRgb> colours;
    for (int i = 10; i <= 50; ++i) colours.push_back(background_->GetColor(i));
    appPalette_ = std::make_unique<TPalette>(colours, PC_NOCOLLAPSE);
    appPalette_->Realize(this);

    picture_ = new BitmapWindow(this, idPicturePane);
    info_ = new torvaTrackInfo(this, idTrackInfoPane);
    info_->MoveWindow(153, 386 - kCaptionHeight, 461, 60);
    if (introAtStart_) PlayIntro();
    // The intro plays at 640x480; the race screen from now on is option 50's.
    SetRaceScreenMode(raceScreenModeFor(getOption(0, OPT_SCREEN_MODE)));
    const ui::MenuTemplate* tmpl = resMenu(100);
    if (tmpl) {
        menu_ = new TMenu(*tmpl);
        AssignMenu(menu_);
    }
    LayoutTrackInfo();
    BindRange(idTrackMenuBase, idTrackMenuBase + kMaxTrackMenuItems - 1,
              [this](int id) { SelectTrack(id - idTrackMenuBase); });
    for (int id = idTrackMenuBase; id < idTrackMenuBase + kMaxTrackMenuItems; ++id)
        BindEnabler(id, [this](TCommandEnabler& ce) { ce.Enable(enables_.trackItems); });
    for (int id : {int(idGoButton), int(cmGo)}) Bind(id, [this] { CmGo(); });
    for (int id : {int(idNextSessionButton), int(cmNextSession)}) Bind(id, [this] { CmNextSession(); });
    Bind(cmPreseasonTesting, [this] { CmPreseasonTesting(); });
    Bind(cmSingleRace, [this] { CmSingleRace(); });
    Bind(cmChampionship, [this] { CmChampionship(); });
    Bind(cmMultiplayerRace, [this] { CmMultiplayerRace(); });
    Bind(163, [this] { pCommOptions(this).Execute(); }); // Options > Communication
    Bind(cmDriverInfo, [this] { CmDriverInfo(); });
    Bind(cmRealism, [this] { CmRealism(); });
    Bind(cmCarSets, [this] { CmCarSets(); });
    BindEnabler(cmRealism, [this](TCommandEnabler& ce) { ce.Enable(enables_.realism); });
    Bind(cmGraphics, [this] { CmGraphics(); });
    Bind(cmSound, [this] { CmSound(); });
    Bind(cmSetControls, [this] { CmSetControls(); });
    Bind(cmCalibration, [this] { CmCalibration(); });
    Bind(cmBrowseTracks, [this] { CmBrowseTracks(); });
    BindEnabler(cmBrowseTracks, [this](TCommandEnabler& ce) { ce.Enable(enables_.trackItems); });
    Bind(cmFileNew, [this] { CmFileNew(); });
    Bind(cmFileOpen, [this] { CmFileOpen(); });
    Bind(cmFileSave, [this] { CmFileSave(); });
    Bind(cmFileSaveAs, [this] { CmFileSaveAs(); });
    Bind(cmFilePrint, [this] { CmFilePrint(this, SavedFolder()); });
    Bind(cmFilePrintSetup, [this] { PrintSetup(this); });
    BindEnabler(cmGo, [this](TCommandEnabler& ce) { ce.Enable(enables_.goItem); });
    BindEnabler(cmNextSession, [this](TCommandEnabler& ce) { ce.Enable(enables_.nextItem); });
    for (int id : {int(idReplayButton), int(cmReplay)}) Bind(id, [this] { CmReplay(); });
    Bind(cmShowClipboard, [this] { CmShowClipboard(); });
    Bind(cmToggleChat, [this] { ToggleChatWindow(); });
    BindEnabler(cmToggleChat,
                [this](TCommandEnabler& ce) { ce.SetText(chat_ ? "Hide Chat Window" : "Show Chat Window"); });
    auto* chatDrain = new QTimer(this);
    connect(chatDrain, &QTimer::timeout, this, [this] {
        DrainChat();
        DrainStatus();
    });
    chatDrain->start(kChatDrainMs);
    for (int id : {int(idGarageButton), int(cmGarage)}) Bind(id, [this] { CmGarage(); });
    BindEnabler(cmGarage, [this](TCommandEnabler& ce) { ce.Enable(enables_.garage); });
    for (int id : {int(idStandingsButton), int(cmStandings)}) Bind(id, [this] { CmStandings(); });
    BindEnabler(cmStandings, [this](TCommandEnabler& ce) { ce.Enable(enables_.standings); });
    FillTrackMenu();
    if (tracksFound_ && !commandLineSetup_.empty()) ApplySetupFile(commandLineSetup_);
    // The controls the Set Controls dialog starts from (a missing or damaged
    // file gives the built-in default, reported when a race prepares) and the
    // joystick calibration (a missing or partial file leaves the built-in one).
    ctrlLoadConfig();
    calibReadFile();
    errClear();
    if (!commandLineControls_.empty()) ApplyControlsFile(commandLineControls_);
    checkGameType(flow_.GetGameType(), true);
    flow_.SetPhase(flow_.GetPhase());
    if (tracksFound_ && !commandLineSavedGame_.empty()) OpenSavedGame(commandLineSavedGame_);

    const int32_t offset = GetPictureOffset();
    for (int i = 0; i < 5; ++i) buttons_[i]->MoveWindow(29, kButtonTops[i] - offset, kButtonWidth, kButtonHeight);
    picture_->MoveWindow(159, 39 - offset, 447, 330);
    info_->MoveWindow(153, 386 - kCaptionHeight - offset, 461, 60);
    BuildTrackInfoBackground();
    for (BMButton* b : buttons_) b->show();
    picture_->show();
    info_->show();
    torvaCloseSplash();
}

void torvaWindow::PlayIntro() {
    errClear();
    if (!env_.environmentLoaded || trackScanDirs() != 0) {
        errClear();
        return;
    }
    int lakeview = -1;
    for (int n = 0; n < trackCount(); ++n)
        if (strcasecmp(trackDirName(n), kIntroTrack) == 0) lakeview = n;
    gameTrace("intro start");
    if (lakeview >= 0) {
        trackSetCurrent(lakeview);
        int32_t e = race_.loadTrack();
        bool windowOpen = false, artLoaded = false;
        if (e == 0) {
            e = PrepareRaceWindow();
            windowOpen = e == 0;
        }
        if (e == 0) e = LoadTrackPalette();
        if (e == 0) {
            e = loadRaceArt(0) == 0 ? 0 : idsDrivingInfoFailed;
            artLoaded = e == 0;
        }
        QApplication::setOverrideCursor(Qt::BlankCursor);
        if (e == 0) RunIntroSequence();
        QApplication::restoreOverrideCursor();
        if (artLoaded) freeRaceArt(0);
        if (windowOpen) CloseRaceWindow();
        if (race_.trackLoaded()) race_.unloadTrack();
        RestoreShellPalette();
    }
    gameTrace("intro over");
    trackSetCurrent(0);
    fileChdir(libHomeDir());
    errClear();
}

void torvaWindow::SetRaceScreenMode(int32_t mode) {
    const bool crossed = (mode == RACE_MODE_HIGH) != (raceScreenMode_ == RACE_MODE_HIGH);
    raceScreenMode_ = mode;
    gameTrace("race screen mode %d", mode);
    // The rolls and fonts of the environment are the 640x480 ones or the
    // others: only a change across 640x480 loads them again.
    if (crossed && !env_.LoadEnvironment(mode)) errBox(idsEnvironmentFailed);
}

void torvaWindow::CleanupWindow() {
    KillTimer(idFadeTimer);
    if (appPalette_ && appPalette_->IsRealized()) appPalette_->Unrealize();
}

void torvaWindow::LayoutTrackInfo() {
    const char* face = resStringLookup(idsTrackInfoFace);
    const char* height = resStringLookup(idsTrackInfoHeight);
    QFont font(QString::fromLatin1(face ? std::string(face).substr(0, 22).c_str() : ""));
    font.setWeight(QFont::Normal);
    // The height is the character cell's, as a positive height asks of the
    // Windows font call: the largest size whose line fits it.
    const int cell = height ? std::max(1, std::atoi(height)) : 16;
    int pixels = cell;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > cell) font.setPixelSize(--pixels);
    const QFontMetrics metrics(font);
    // The outline goes in the middle, between the two columns, since the
    // right-hand texts end at the pane's right edge.
    info_->SetLayout(font, ::LayoutTrackInfo(info_->width(), info_->height(), metrics.height()), 1, 5);
    info_->SetTextColour(QColor(226, 230, 238)); // the background under the pane is dark
}

void torvaWindow::BuildTrackInfoBackground() {
    const int w = (info_->width() + 3) & ~3, h = info_->height();
    auto dib = std::make_unique<TDib>(w, h);
    for (int i = 0; i < 236 && i < background_->NumColors(); ++i) dib->SetColor(i, background_->GetColor(i));
    const int top = info_->geometry().y() - (GetMenu() ? GetMenu()->Height() : 0) + GetPictureOffset();
    const int left = info_->geometry().x();
    for (int y = 0; y < h; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= background_->Height()) continue;
        for (int x = 0; x < w && left + x < background_->Width(); ++x)
            dib->ScanLine(y)[x] = background_->ScanLine(sy)[left + x];
    }
    infoBackground_ = std::move(dib);
    info_->SetPalette(appPalette_.get());
    RefreshTrackInfo(true);
}

void torvaWindow::FillTrackMenu() {
    if (trackScanDirs() != 0 || trackCount() == 0) {
        const std::string& why = trackScanProblem();
        if (!why.empty()) std::fprintf(stderr, "torva: %s\n", why.c_str());
        // The scan stops at the folder beyond the catalogue's limit: say so
        // rather than that there were none.
        torvaCloseSplash();
        errFatalBox(trackCount() >= kTrackListMax ? idsTooManyTrackDirs : idsNoTrackDirs);
        return;
    }
    tracksFound_ = true;
    for (int n = 0; n < trackCount() && n < kMaxTrackMenuItems; ++n)
        if (menu_) menu_->AppendItem(kTrackPopup, idTrackMenuBase + n, QString::fromLatin1(trackDisplayName(n)));
    SelectTrack(0);
    TrackChangeDone();
}

void torvaWindow::SelectTrack(int n, bool fade) {
    if (n < 0 || n >= trackCount()) return;
    if (tracksFound_ && n != trackCurrent()) {
        // Another circuit: the weekend starts again there, and the records
        // of the old one go back to its folder.
        if (flow_.GetGameType() != kGameChampionship && !flow_.Restoring() && !querySaveGame()) return;
        gameUnsaved = false;
        if (trackEnterCurrentDir() == 0) trackWriteRecords();
        errClear();
        fileChdir(libHomeDir());
        flow_.ResetWeekend();
    }
    if (menu_) menu_->CheckItem(idTrackMenuBase + trackCurrent(), false);
    trackSetCurrent(n);
    if (menu_) menu_->CheckItem(idTrackMenuBase + n, true);
    // The records are read with the circuit so that closing writes back what was there.
    if (trackEnterCurrentDir() == 0) trackReadRecords();
    errClear();
    if (trackEnterCurrentDir() != 0 || trackReadInfo((std::string(trackDirName(n)) + ".txt").c_str()) != 0) {
        trackInfoDefaults(); // no other circuit's facts under this one's name
        errBox(idsTrackInfoFailed);
    }
    fileChdir(libHomeDir());
    // The weekend's weather is drawn with the circuit's climate at the
    // choice, so the pane shows what the race will run in; a loaded weekend
    // and a restore keep theirs.
    if (!race_.trackLoaded() && !flow_.Restoring()) race_.rollWeather();
    RefreshTrackInfo(true);
    // A change the user asked for fades the old picture out and the new
    // one in on the fade timer; any other shows the new picture at once.
    const bool fading = fade && pictureReady_ && !flow_.Restoring() && picture_->StartFadeOut(kPaneFadeSteps);
    if (!fading) {
        LoadTrackPicture();
        picture_->StopFade();
    }
    fileChdir(libHomeDir());
    if (fading) {
        pictureReady_ = false;
        SetTimer(idFadeTimer, 100);
    }
}

void torvaWindow::ApplyControlsFile(const std::string& path) {
    // Bytes past the 124th are not read, as the game's own file.
    std::ifstream in(path, std::ios::binary);
    uint8_t bytes[kControlsFileSize];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const size_t size = size_t(in.gcount());
    ControlsRecord record{};
    if (!ctrlRecordFromBytes(bytes, size, record)) {
        errFlag = 1;
        WinMessageBox box;
        box.text = path + " is not a control settings file: " +
                   (in.is_open() ? ctrlRecordProblem(bytes, size) : "it could not be opened") + ".";
        box.caption = "Command Line";
        box.icon = WinIcon::warning;
        winMessageBox(box);
        return;
    }
    ctrlCopyRecordIn(record);
    fileChdir(libHomeDir());
    if (ctrlSaveConfig() != 0) {
        WinMessageBox box;
        box.text = resStringLookup(idsControlsNotSaved);
        box.caption = resStringLookup(idsGameTitle);
        box.icon = WinIcon::error;
        winMessageBox(box);
    }
}

void torvaWindow::ApplySetupFile(const std::string& path) {
    const std::string game = GamePathOf(path);
    const int read = game.empty() ? kSetupNoFile : setupReadFile(game.c_str());
    fileChdir(libHomeDir());
    errClear();
    if (read != kSetupRead) {
        // The reader's own message, and the file as the user named it.
        const std::string text =
            std::string(setupReadMessage(read)) + "\n" + path +
            (read == kSetupBadSize ? ": not a setup of 128, 256 or 307 bytes" : "");
        errorBox(text.c_str());
        return;
    }
    const SetupRecord kept = setupRecordCurrent();
    const auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    // A setup without a circuit's name is known by the circuit folder it
    // lies in: home\TRACKS\<folder>.
    const std::string folder = game.substr(0, game.rfind('\\'));
    const size_t up = folder.rfind('\\');
    std::string home = libHomeDir();
    if (!home.empty() && home.back() == '\\') home.pop_back();
    const bool inTracks = up != std::string::npos && same(folder.substr(0, up), home + "\\TRACKS");
    const std::string folderName = up != std::string::npos ? folder.substr(up + 1) : std::string();
    int found = -1;
    for (int n = 0; n < trackCount() && found < 0; ++n) {
        if (kept.trackName[0] != '\0' ? same(kept.trackName, trackDisplayName(n))
                                      : inTracks && same(folderName, trackDirName(n)))
            found = n;
    }
    if (found < 0) {
        WinMessageBox box;
        box.text = "Track for garage settings file " + path + " is unknown.\nAssuming track " +
                   trackDisplayName(trackCurrent());
        box.caption = "Unknown Track";
        box.icon = WinIcon::information;
        winMessageBox(box);
    } else if (found != trackCurrent()) {
        // Chosen by the program: no fade.
        pictureReady_ = false;
        SelectTrack(found);
        TrackChangeDone();
    }
    // The circuit's load puts its own default setup on the car: the file's
    // goes back over it.
    if (!race_.trackLoaded() && race_.loadTrack() != 0) return;
    uint8_t bytes[kSetupRecordBytes];
    setupRecordToBytes(kept, bytes);
    setupSaveModule(kSaveRestore, kSaveVersion, bytes);
    errClear();
}

void torvaWindow::LoadTrackPicture() {
    picture_->LoadTrackPicture(trackCurrent());
    fileChdir(libHomeDir());
}

void torvaWindow::EvTimer(int id) {
    if (id != idFadeTimer) return;
    picture_->FadeStep();
    switch (picture_->FadeState()) {
    case kFadingOut:
    case kFadingIn: return;
    case kFadedOut:
        LoadTrackPicture();
        picture_->StartFadeIn(kPaneFadeSteps);
        return;
    default:
        KillTimer(idFadeTimer);
        TrackChangeDone();
    }
}

void torvaWindow::FinishTrackChange() {
    KillTimer(idFadeTimer);
    picture_->StopFade();
    if (picture_->TrackIndex() != trackCurrent()) LoadTrackPicture();
    TrackChangeDone();
}

void torvaWindow::TrackChangeDone() {
    UpdateTitle();
    picture_->Invalidate();
    info_->Invalidate();
    pictureReady_ = true;
}

void torvaWindow::UpdateTitle() {
    std::string title = resStringLookup(idsGameTitle);
    auto part = [&](const char* text) {
        if (text) title += std::string(" - ") + text;
    };
    if (trackCount() > 0) part(trackDisplayName(trackCurrent()));
    part(resStringLookup(idsPhaseBase + flow_.GetPhase()));
    part(resStringLookup(idsGameTypeBase + flow_.GetGameType()));
    setWindowTitle(QString::fromLatin1(title.c_str()));
}

void torvaWindow::Paint(QPainter& painter, bool, const QRect&) {
    if (!background_) return;
    const PictureOffset at = ::GetPictureOffset(GetClientRect().height(), background_->Height());
    // In bands small enough that the image layer converts them on this thread.
    constexpr int kBand = 64;
    for (int y = 0; y < at.drawHeight; y += kBand)
        background_->Draw(painter, QPoint(0, y), appPalette_.get(),
                          QRect(0, at.offset + y, background_->Width(), std::min(kBand, at.drawHeight - y)));
}

// Nothing of the multiplayer session or the replay runs yet, so there is no
// idle work to ask for.
bool torvaWindow::IdleAction(long) { return false; }

void torvaWindow::EvPaletteChanged(TWindow* cause) {
    // The pane's own realising changes the screen's entries too.
    if (cause == this || cause == picture_) return;
    if (picture_) picture_->Rerealize();
}

void torvaWindow::setCaptions(const char* go, const char* nextSession) {
    // The pictures carry the lettering; the caption names the button.
    for (auto [button, text] : {std::pair{buttons_[0], go}, std::pair{buttons_[2], nextSession}}) {
        button->setWindowTitle(QString::fromLatin1(text));
        button->setAccessibleName(QString::fromLatin1(text));
    }
    if (!menu_) return;
    menu_->SetItemText(cmGo, QString::fromLatin1(go));
    menu_->SetItemText(cmNextSession, QString::fromLatin1(nextSession));
}

void torvaWindow::applyEnables(const FlowEnables& enables) {
    enables_ = enables;
    if (enables.goButton != ButtonState::keep) buttons_[0]->EnableWindow(enables.goButton == ButtonState::on);
    buttons_[2]->EnableWindow(enables.nextButton);
    buttons_[1]->EnableWindow(enables.garage);
    buttons_[4]->EnableWindow(enables.standings);
    if (!menu_) return;
    for (const SwappedItem& item : kSwappedItems) {
        const bool on = enables.*item.rule;
        if (on && menu_->FindItem(item.disabledId)) menu_->ChangeItemId(item.disabledId, item.id);
        if (!on && menu_->FindItem(item.id)) menu_->ChangeItemId(item.id, item.disabledId);
    }
    menu_->EnablePopup(kTrackPopup, enables.trackMenu);
}

void torvaWindow::checkGameType(int32_t type, bool on) {
    if (menu_) menu_->CheckItem(type == kGameNoMenu ? cmNoMenuType : cmPreseasonTesting + type, on);
}

void torvaWindow::redrawMenuBar() { UpdateCommandUI(); }

bool torvaWindow::querySaveGame() { return !closeSteps_ || QuerySaveGame(*closeSteps_) != 0; }

void torvaWindow::discardReplay() {
    HideReplayPane();
    replayFreeBuffer();
    replay_ = false;
}

void torvaWindow::shutdownSound() {
    if (!soundOn_) return;
    sndFreeEffects();
    sndShutdown();
    soundOn_ = false;
}

void torvaWindow::RefreshTrackInfo(bool diagram) {
    if (!info_) return;
    // Before the pane's background exists (the first circuit is chosen
    // during set-up) there is nothing to draw the outline on yet.
    if (diagram && infoBackground_) info_->SetTrackPicture(trackCurrent(), *infoBackground_);
    info_->UpdateText();
    info_->Invalidate();
}

void torvaWindow::CmBrowseTracks() {
    if (racing_ || !tracksFound_) return;
    HideReplayPane();
    // Each circuit shown is loaded with its own records: the current one's
    // go back to its folder first, and are read again afterwards, so that
    // the weekend's circuit keeps its own.
    const int kept = trackCurrent();
    if (trackEnterCurrentDir() == 0) trackWriteRecords();
    errClear();
    fileChdir(libHomeDir());
    struct Host : TrackBrowseHost {
        GameRaceControl& race;
        explicit Host(GameRaceControl& r) : race(r) {}
        void unloadTrack() override { race.unloadTrack(); }
        void loadTrack() override {
            trackLoadInfo(trackCurrent());
            race.loadTrack();
        }
    } host(race_);
    torvaTkBrowseDlg dlg(this, *resDialog(resDialogForLayout({22002, 22003}, uiScreenLayout())), host);
    const int result = dlg.Execute();
    trackSetCurrent(kept);
    if (trackEnterCurrentDir() == 0) trackReadRecords();
    errClear();
    fileChdir(libHomeDir());
    race_.unloadTrack();
    if (result == IDOK && dlg.GetTrack() >= 0 && dlg.GetTrack() != kept) {
        SelectTrack(dlg.GetTrack());
        if (trackCurrent() != dlg.GetTrack()) race_.loadTrack(); // the change was refused
    } else {
        // The current circuit's information and definition again.
        SelectTrack(kept, false);
        race_.loadTrack();
    }
}

void torvaWindow::showError(int32_t stringId) { errBox(stringId); }

void torvaWindow::CmPreseasonTesting() {
    if (!querySaveGame()) return;
    if (flow_.SetGameType(kGameTesting)) gameUnsaved = false;
}

void torvaWindow::CmSingleRace() {
    if (!querySaveGame()) return;
    if (flow_.SetGameType(kGameSingleRace)) gameUnsaved = true;
}

void torvaWindow::CmMultiplayerRace() {
    if (racing_ || !PMultiplayerMayOpen()) return;
    PMultiplayer dlg(this);
    if (dlg.Execute() != IDOK) return;
    if (flow_.GetGameType() != kGameMultiplayer && !flow_.SetGameType(kGameMultiplayer)) return;
    if (!sessionView_)
        sessionView_ = std::make_unique<MainSessionView>(
            this,
            [this](bool host, int32_t track) {
                DrainChat();
                flow_.SetRole(host ? NetRole::Host : NetRole::Joiner);
                flow_.SetConnecting(false);
                SelectTrack(track);
                flow_.SetSimulationRunning(true);
                gameTrace("multiplayer %s on %s", host ? "host" : "joiner", trackDirName(track));
                if (host) tellPeerPhase(flow_.GetPhase());
            },
            [this](int32_t phase) { TakePeerPhase(phase); },
            [this] {
                DrainChat();
                CloseConnection();
                gameTrace("multiplayer connection ended");
                peerPhase_ = -1;
                flow_.SetConnecting(false);
                flow_.SetSimulationRunning(false);
                flow_.SetRole(NetRole::Single);
                if (flow_.GetGameType() == kGameMultiplayer) flow_.SetGameType(kGameSingleRace);
            },
            // The host's weather has come: the track panel is drawn anew.
            [this] {
                const WeatherRecord& w = weatherCurrent();
                gameTrace("multiplayer weather %d %d %d from the host", static_cast<int>(w.temperature),
                          static_cast<int>(w.direction), static_cast<int>(w.speed));
                refreshTrackInfo();
            });
    // The login sends the player's names: the drivers file is read here, on
    // the main thread, since its folder is the whole process's working one.
    rosterLoadDrivers();
    fileChdir(libHomeDir());
    errClear();
    if (!mpStartConnection(dlg.Sponsor(), *sessionView_)) return;
    // The session thread's news comes queued, after this: Go and Next
    // Session stay off until it tells the role or the end.
    flow_.SetConnecting(true);
    if (chat_)
        chat_->Clear();
    else
        ToggleChatWindow();
}

bool torvaWindow::inMultiplayerSession() { return mpSessionThreadExists(); }

void torvaWindow::tellPeerPhase(int32_t phase) { mpTellPhase(phase); }

void torvaWindow::TakePeerPhase(int32_t phase) {
    if (flow_.Role() != NetRole::Joiner) return;
    if (racing_) {
        peerPhase_ = phase;
        return;
    }
    gameTrace("multiplayer phase %d from the host", static_cast<int>(phase));
    if (phase != flow_.GetPhase()) flow_.SetPhase(phase);
    flow_.SetHostPhaseIn();
}

bool torvaWindow::confirmStopMultiplayer() {
    return winMessageBox({true, false, "Are you sure you want to stop multiplayer?", "Kest2 Multiplayer",
                          WinButtons::yesNo, WinIcon::question}) == winIdYes;
}

// The peer is told this side logged off as the connection closes.
void torvaWindow::leaveMultiplayer() {
    discardReplay();
    CloseConnection();
}

void torvaWindow::CmDriverInfo() {
    if (racing_) return;
    HideReplayPane();
    torvaDriverInfoDlg(this, resDialogForLayout({22009, 22010}, uiScreenLayout()),
                       driverInfoReadOnly(flow_.GetPhase(), inMultiplayerSession()), &carPaintDriverCars())
        .Execute();
    fileChdir(libHomeDir());
}

void torvaWindow::CmCarSets() {
    if (racing_) return;
    errClear();
    const CarSetChange change{inMultiplayerSession(), [this] { return flow_.GetPhase(); },
                              [this] { return querySaveGame(); }, [this] { flow_.ResetWeekend(); }};
    if (PCarSetsDialog(this, change).Execute() != IDOK) return;
    // The new set must load: until one does, the dialog comes back. The
    // circuit loads again with the next session.
    for (;;) {
        if (race_.trackLoaded()) race_.unloadTrack();
        errClear();
        const bool loaded = rosterLoadCarSet() == 0;
        fileChdir(libHomeDir());
        errClear();
        if (loaded) {
            rosterFreeCarSet();
            break;
        }
        gameTrace("car set %s did not load", getOptionText(0, OPT_CAR_SET));
        PCarSetsDialog(this, change).Execute();
    }
    gameTrace("car set %s", getOptionText(0, OPT_CAR_SET));
    gameUnsaved = true;
}

void torvaWindow::CmRealism() {
    const int32_t phase = flow_.GetPhase();
    const bool locked = realismLocked(flow_.Role() == NetRole::Joiner, phase,
                                      flow_.GetGameType() == kGameChampionship);
    torvaRealismDlg dlg(this, resDialogForLayout({22012, 22013}, uiScreenLayout()), locked);
    if (dlg.Execute() == IDOK) refreshTrackInfo();
    if (phase == 0 || phase == 9)
        flow_.ResetWeekend();
    else
        gameUnsaved = true;
}

void torvaWindow::CmGraphics() {
    // The resolution stays while a race is on or in a two-player session;
    // the dialog asks for the save offer before a change across 640x480,
    // which throws the weekend away. The advanced dialog may resize the
    // replay buffer under the pane.
    HideReplayPane();
    const int32_t phase = flow_.GetPhase();
    const bool locked = phase == 6 || phase == 7 || inMultiplayerSession();
    const int32_t before = raceScreenMode_;
    torvaGraphicsDlg dlg(this, resDialogForLayout({22006, 22007}, uiScreenLayout()), flow_.GetGameType() == kGameTesting,
                         locked, [this] { return querySaveGame(); });
    if (dlg.Execute() == IDOK) {
        SetRaceScreenMode(raceScreenModeFor(getOption(0, OPT_SCREEN_MODE)));
        if ((before == RACE_MODE_HIGH) != (raceScreenMode_ == RACE_MODE_HIGH)) {
            errClear();
            discardReplay();
            if (race_.trackLoaded()) race_.unloadTrack();
            flow_.ResetWeekend();
        }
    }
    gameUnsaved = true;
    ShowReplayPane();
}

void torvaWindow::CmSound() {
    if (SoundDialog(this, resDialogForLayout({22011, 22050}, uiScreenLayout())).Execute() == IDOK) gameUnsaved = true;
}

void torvaWindow::CmSetControls() {
    PSetControlsDialog(this).Execute();
    gameUnsaved = true;
}

void torvaWindow::CmCalibration() {
    const uint32_t count = std::min(joyGetNumDevs(), kJoyMaxDevices);
    for (uint32_t j = 0; j < count; ++j) {
        JoyInfoEx at;
        if (joyGetPosEx(j, at) == JOYERR_NOERROR && (at.xpos != 0 || at.ypos != 0))
            CalibratDialog(this, j).Execute();
    }
    errClear();
    calibWriteFile();
}

void torvaWindow::CmNextSession() {
    // A race under way runs to its end first: a moment's work.
    HideReplayPane();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    flow_.CmNextSession();
    QApplication::restoreOverrideCursor();
    ShowReplayPane();
}

void torvaWindow::CmGo() {
    if (flow_.ChildOpen() || flow_.HostPhaseAwaited() || flow_.Connecting()) return;
    // A track change waiting for its fade ends now.
    if (!pictureReady_) FinishTrackChange();
    errClear();
    // The race runs once this command has been handled.
    QTimer::singleShot(0, this, [this] { CmGoRace(); });
}

int32_t torvaWindow::PrepareSession() {
    if (flow_.NoSessionStarted() && !race_.trackLoaded()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int32_t e = race_.loadTrack();
        QApplication::restoreOverrideCursor();
        if (e != 0) return e;
    }
    if (replay_) return 0;
    errClear();
    if (replayCreateBuffer(0) != 0) {
        errClear();
        return idsReplayFailed;
    }
    replay_ = true;
    return 0;
}

int32_t torvaWindow::PrepareRaceWindow() {
    fileChdir(libHomeDir());
    if (ctrlLoadConfig() != 0) {
        WinMessageBox box;
        box.text = "The control settings could not be loaded.\nUsing defaults.";
        box.caption = resStringLookup(idsGameTitle);
        winMessageBox(box);
        if (ctrlSaveConfig() != 0) {
            box.text = resStringLookup(idsControlsNotSaved);
            winMessageBox(box);
        }
    }
    errClear();
    std::string why;
    if (!raceviewOpenDisplayIn(raceScreenMode_, gfxGetDisplayMode(), &why)) return idsDrivingWindowFailed;
    // The race window takes the keys: the controls read them from the input state.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && dynamic_cast<TWindow*>(w)) {
            new KeyEventFilter(w);
            w->activateWindow();
            w->setFocus();
        }
    return 0;
}

int32_t torvaWindow::LoadTrackPalette() {
    uint8_t palette[kPaletteBytes];
    uint32_t windowColours[kWindowColourCount];
    for (int32_t i = 0; i < kWindowColourCount; ++i)
        windowColours[i] = appPalette_->GetEntry(i).rgb() & 0xFFFFFFu;
    errClear();
    const bool loaded = palLoadTrackPalette(palette, windowColours) == 0;
    fileChdir(libHomeDir());
    errClear();
    if (!loaded) return idsTrackPaletteFailed;
    // The race window opens black and fades in on its first frame.
    palSetBlack();
    // Colours 25-245 onto the grey ramp 13-24, and their shades at 82 %.
    palBuildGreyRemap(remapGreyTable, palette, 25, 221, 13, 12);
    palBuildShadeRemap(remapShadeTable, palette, 25, 221, 82);
    return 0;
}

void torvaWindow::CloseRaceWindow() {
    raceviewCloseDisplay();
    // The display again for the main window's panes (the replay, the garage).
    if (env_.displayReady) gfxInitDisplay(raceScreenMode_);
}

// After a race the scene shows in the race window; a race run on without
// the player (Next Session) opens one for it.
void torvaWindow::playEndOfRaceScene(int32_t kind) {
    const bool open = racing_;
    if (!open) {
        const int32_t e = PrepareRaceWindow();
        if (e != 0 || LoadTrackPalette() != 0) {
            if (e == 0) CloseRaceWindow();
            RestoreShellPalette();
            return;
        }
    }
    gameTrace("end-of-race scene %d", static_cast<int>(kind));
    QApplication::setOverrideCursor(Qt::BlankCursor);
    gamePlayEndScene(kind, race_.PlayerSlot());
    QApplication::restoreOverrideCursor();
    gameTrace("end-of-race scene over");
    if (!open) {
        CloseRaceWindow();
        RestoreShellPalette();
    }
}

void torvaWindow::showRaceResult() {
    // A season's race is read back from the season file, then the
    // championship table follows.
    if (flow_.GetGameType() == kGameChampionship) {
        const std::string season = GamePathOf(flow_.SavedGamePath());
        torvaSeasonRaceResult(this, *resDialog(resDialogForLayout({22032, 22052}, uiScreenLayout())), season,
                              seasonRacesDone() - 1)
            .Execute();
        torvaSeasonStandings(this, *resDialog(resDialogForLayout({22033, 22053}, uiScreenLayout()))).Execute();
        return;
    }
    const DialogPair pair{22031, 22051};
    const ui::DialogTemplate* tmpl = resDialog(resDialogForLayout(pair, uiScreenLayout()));
    if (!tmpl) return;
    torvaRaceResult result(this, *tmpl);
    gameTrace("race result");
    result.Execute();
    gameTrace("race result closed");
}

void torvaWindow::RestoreShellPalette() {
    if (appPalette_) appPalette_->Realize(this);
    picture_->Rerealize();
    update();
}

void torvaWindow::CmGarage() {
    if (racing_ || !enables_.garage) return;
    HideReplayPane();
    // The circuit's load puts its default setup on the car and the car's
    // physics from it: the garage edits what the session drives.
    if (!race_.trackLoaded()) race_.loadTrack();
    torvaGarageDlg(this).Execute();
    fileChdir(libHomeDir());
    race_.garageClosed(flow_.GetPhase(), replayHasFrames());
    gameUnsaved = true;
}

void torvaWindow::CmStandings() {
    if (racing_ || flow_.ChildOpen() || !enables_.standings) return;
    const int32_t phase = flow_.GetPhase();
    if (phase == 7 || phase == kShellPhaseRaceOver) {
        HideReplayPane();
        standings_ = new PRaceStandingsWindow(this, *this);
    } else if (phase >= 2 && phase <= 6) {
        standings_ = new PQualifyStandingsWindow(this, *this);
    } else {
        return;
    }
    flow_.SetChildOpen(true);
    gameTrace("standings window phase %d", static_cast<int>(phase));
    standings_->Create();
}

void torvaWindow::accelerateStart() {
    gameUnsaved = true;
    buttons_[0]->EnableWindow(false);
    gameTrace("time accelerated");
    race_.startAccelerated();
}

QString torvaWindow::savedFolder() { return SavedFolder(); }

void torvaWindow::standingsCloseRequested() {
    // Destroyed once the command that asked has been handled.
    QTimer::singleShot(0, this, [this] {
        if (!standings_) return;
        standings_->Destroy();
        standings_->deleteLater();
        standings_ = nullptr;
        flow_.SetChildOpen(false);
        activateWindow();
        gameTrace("standings window closed");
        flow_.AcceleratedRaceOver();
        ShowReplayPane();
    });
}

void torvaWindow::CmReplay() {
    if (racing_) return;
    if (replayWindow_) {
        replayWindow_->raise();
        replayWindow_->activateWindow();
        return;
    }
    uint8_t palette[kPaletteBytes] = {};
    // The circuit's colours, for the recording held or a file opened there.
    if (!readTrackPalette(palette) && replayHasFrames()) {
        showError(idsTrackPaletteFailed);
        return;
    }
    HideReplayPane();
    replayWindow_ = new PReplayWindow(this, palette, !soundFailed_);
    // Once it has gone the pane plays again (the window's viewer holds the
    // replay's playback and the stamps until then).
    connect(replayWindow_, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { ShowReplayPane(); }); });
    replayWindow_->Create();
}

void torvaWindow::ToggleChatWindow() {
    if (chat_) {
        chat_->CmCancel();
        return;
    }
    chat_ = new torvaChatDlg(this, [this] { return rosterCarNumber(race_.PlayerSlot()); });
    chat_->Create();
}

void torvaWindow::DrainChat() {
    for (const std::string& line : chatTakeLines()) {
        std::fprintf(stderr, "transcript: %s\n", line.c_str());
        if (chat_)
            chat_->Append(line);
        else
            chatPendingAppend(line);
    }
}

void torvaWindow::DrainStatus() {
    StatusChange change;
    if (!mpStatusTake(change)) return;
    if (status_) status_->Dismiss();
    status_ = nullptr;
    if (!change.open) return;
    status_ = new wErrmsg(this, change.text);
    status_->Create();
}

void torvaWindow::CmShowClipboard() {
    if (!clipboard_) {
        clipboard_ = new ClipboardViewer(this);
        clipboard_->Create();
    }
    clipboard_->raise();
    clipboard_->activateWindow();
}

// The pane starts 300 frames before the newest.
constexpr int32_t kPaneStartFrames = 300;

void torvaWindow::ShowReplayPane() {
    if (racing_ || replayWindow_ || flow_.ChildOpen() || flow_.NoSessionStarted() || !replayHasFrames()) return;
    uint8_t palette[kPaletteBytes] = {};
    if (!readTrackPalette(palette)) return;
    HideReplayPane();
    pane_ = new PReplayViewer(this, palette, false);
    pane_->SetAutoRestart(true);
    pane_->MoveWindow(159, 39 - GetPictureOffset(), 447, 330);
    pane_->Create();
    pane_->PlayFromNewest(kPaneStartFrames);
    picture_->hide();
    gameTrace("replay pane shown");
}

void torvaWindow::HideReplayPane() {
    if (!pane_) return;
    pane_->Destroy();
    delete pane_;
    pane_ = nullptr;
    picture_->show();
}

void torvaWindow::CmGoRace() {
    gameUnsaved = true;
    if (racing_) return;
    // The session records into the replay the window reads; the window and
    // its viewer go now, not in the frames' event processing (the viewer
    // lets the stamp rolls go, which the race loads).
    if (replayWindow_) {
        replayWindow_->close();
        delete replayWindow_;
    }
    HideReplayPane();
    racing_ = true;
    errClear();
    const bool started = !flow_.NoSessionStarted();
    int32_t e = 0;
    if (!env_.environmentLoaded && !env_.LoadEnvironment(raceScreenMode_)) e = idsEnvironmentFailed;
    if (e == 0) e = PrepareSession();
    bool windowOpen = false;
    if (e == 0) {
        e = PrepareRaceWindow();
        windowOpen = e == 0;
    }
    if (e == 0) e = LoadTrackPalette();
    bool artLoaded = false;
    if (e == 0) {
        e = loadRaceArt(0) == 0 ? 0 : idsDrivingInfoFailed;
        artLoaded = e == 0;
    }
    if (e == 0) {
        // Without a sound device the game runs silent; its box is shown once.
        if (!soundFailed_) {
            sndInit();
            soundFailed_ = !sndIsReady();
        }
        soundOn_ = true;
        if (sndIsReady() && sndLoadEffects() != 0) e = idsSoundEffectsFailed;
        errClear();
    }
    if (e != 0) {
        if (artLoaded) freeRaceArt(0);
        if (windowOpen) CloseRaceWindow();
        RestoreShellPalette();
        if (!started) {
            discardReplay();
            shutdownSound();
            env_.FreeEnvironment();
        }
        showError(e);
        racing_ = false;
        return;
    }
    GameRaceWindow display(race_.PlayerSlot());
    GameRaceWindowCameras cameras;
    const RaceServices game = raceServices();
    RaceServices services = game;
    services.display = &display;
    services.cameras = &cameras;
    raceSetServices(services);
    QApplication::setOverrideCursor(Qt::BlankCursor);
    // The frames pump the events: nothing of this window may change the
    // weekend under the running session.
    setEnabled(false);
    gameTrace("session start phase %d", static_cast<int>(flow_.GetPhase()));
    const bool ran = flow_.RunSession();
    chatSetClock(-1);
    gameTrace("session end phase %d travelled %lld", static_cast<int>(flow_.GetPhase()),
              static_cast<long long>(display.Travelled()));
    if (gameTraceOn()) {
        std::string drivers;
        for (int slot = 1; slot < raceCarCount(); ++slot)
            drivers += " " + rosterCarNumberText(slot) + " " + rosterDriverName(slot) + ";";
        gameTrace("drivers%s", drivers.c_str());
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    raceSetServices(game);
    shutdownSound();
    palFadeOut();
    freeRaceArt(0);
    CloseRaceWindow();
    RestoreShellPalette();
    if (ran) flow_.SessionLeft();
    if (const int32_t peer = std::exchange(peerPhase_, -1); peer >= 0) TakePeerPhase(peer);
    gameTrace("phase %d", static_cast<int>(flow_.GetPhase()));
    racing_ = false;
    ShowReplayPane();
}
