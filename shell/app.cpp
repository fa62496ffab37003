/*
 * Runs the application's life cycle: it sorts command-line files into saved game, setup and
 * controls paths, makes the main window with them, and watches two descriptors for requests from
 * outside. TakeCommandLine must run before InitMainWindow for its paths to reach the new window;
 * of a command line handed over later, just a saved game is passed on to an existing window.
 * Closing goes through CanClose, which gives the GameCloseSteps adapter to the close sequence.
 * window_ stays null until InitMainWindow, so handlers that may run earlier test it.
 */
#include "shell/app.h"

#include "frontend/gamehelp.h"
#include "graphics/palette.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "platform/win/msgbox.h"
#include "platform/win/topwin.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "shell/about.h"
#include "shell/closing.h"
#include "shell/contexthelp.h"
#include "shell/credits.h"
#include "shell/cmdwords.h"
#include "shell/splash.h"
#include "sim/options.h"
#include "sim/records.h"
#include "sim/tracklist.h"
#include "support/file.h"
#include "support/cmdline.h"
#include "support/lib.h"
#include "support/outfile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

// The close steps of the game as far as its modules exist: no multiplayer
// session or replay runs yet; a save is the main window's File Save; the
// credits roll over the main window (a key ends them).
class GameCloseSteps : public CloseSteps {
  public:
    // Just keeps the reference: this runs in torvaApp's initializer list, before window_ and the
    // other later members are initialized, so nothing may be read from the app here.
    explicit GameCloseSteps(torvaApp& app) : app_(app) {}
    int32_t gameType() override { return app_.MainWindow() ? app_.MainWindow()->GetGameType() : 1; }
    int32_t phase() override { return app_.MainWindow() ? app_.MainWindow()->GetPhase() : 0; }
    bool inMultiplayerSession() override { return false; }
    bool saveGame() override { return app_.MainWindow() && app_.MainWindow()->CmFileSave(); }
    // The qualified name bypasses torvaApp's override. A plain CanClose call would start the close
    // sequence again from within itself and recurse.
    bool windowsAllowClose() override { return app_.TApplication::CanClose(); }
    void writeRecordsAndOptions() override {
        if (trackCount() > 0) trackWriteRecords();
        // Makes the home directory current before the options are saved, whatever directory was
        // current until then.
        fileChdir(libHomeDir());
        optSaveFile();
    }
    void discardReplay() override {}
    void leaveMultiplayerSession() override {}
    void runCredits() override {
        if (app_.MainWindow()) torvaRunCredits(app_.MainWindow(), app_.ScreenLayout());
    }

  private:
    torvaApp& app_;
};

} // namespace

torvaApp::torvaApp(EnvironmentSteps& steps)
    : TApplication(QString::fromLatin1(resStringLookup(idsGameTitle))), steps_(steps),
      closeSteps_(std::make_unique<GameCloseSteps>(*this)) {
    // The race fades in and out.
    palSetDirectDrawFades(true);
    // File Exit closes the main window through the close sequence.
    Commands().Bind(CM_EXIT, [this] { CloseMainWindow(); });
    // Help > About: the version resource of the game.
    Commands().Bind(kCmHelpAbout, [this] {
        torvaAboutDlg about(window_, idAboutDialog, &resVersionInfo());
        about.Execute();
    });
    Commands().Bind(kCmHelpContents, [] { gameHelp(HelpCommand::contents); });
    Commands().Bind(kCmHelpUsing, [] { gameHelp(HelpCommand::helpOnHelp); });
    // The lambda reads window_ each time it is asked, so it can be handed over now, before the
    // window exists.
    help_ = std::make_unique<ContextHelp>([this] { return window_ && window_->Racing(); });
}

bool torvaApp::ProcessAppCommand(int id) { return help_->TakeCommand(id); }

bool torvaApp::CanClose() { return CanCloseGame(*closeSteps_) != 0; }

// The window is deleted in the body, while closeSteps_ and help_ are still alive, as members are
// destroyed after it. The window was given a raw pointer to the close steps, so this order
// matters.
torvaApp::~torvaApp() {
    helpQuit();
    delete handed_;
    delete requests_;
    delete window_;
}

namespace {

void commandLineBox(const std::string& text) {
    WinMessageBox box;
    box.text = text;
    box.caption = "Command Line";
    box.icon = WinIcon::warning;
    winMessageBox(box);
}

} // namespace

void torvaApp::TakeCommandLine(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Points at the member that this word's kind fills. Single races and seasons share
        // savedGamePath_.
        std::string* path = nullptr;
        switch (ClassifyFile(word)) {
        case FileKind::SingleRace:
        case FileKind::Season: path = &savedGamePath_; break;
        case FileKind::GarageSetup: path = &setupPath_; break;
        case FileKind::Controls: path = &controlsPath_; break;
        case FileKind::Unknown:
            commandLineBox(word + " is not a valid command-line parameter.");
            // Goes on to the next word, so path is not used while still null.
            continue;
        }
        char full[PATH_MAX];
        // Resolves the word to an absolute path while the directory it is relative to is still
        // current, and fails when the file does not exist.
        if (::realpath(word.c_str(), full)) {
            *path = full;
        } else {
            // Also drops an earlier file of the same kind: with two saved games of which the
            // second is missing, none is left.
            path->clear();
            commandLineBox(word + " not found.");
        }
    }
}

void torvaApp::ListenForHandedCommandLines(int fd, std::function<std::vector<std::string>()> receive) {
    delete handed_;
    handed_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(handed_, &QSocketNotifier::activated, [this, receive] {
        const std::vector<std::string> words = receive();
        if (words.empty()) return;
        // Forgets the saved game of an earlier command line, which would otherwise be opened again
        // when the new one names none. The setup and controls paths are kept.
        savedGamePath_.clear();
        TakeCommandLine(words);
        for (size_t i = 1; i < words.size(); ++i)
            std::printf("torva: command line of another copy: %s\n", words[i].c_str());
        std::fflush(stdout);
        if (window_) {
            window_->raise();
            window_->activateWindow();
            // A saved game handed over opens as File Open would open it.
            if (!savedGamePath_.empty()) window_->OpenWithSaveOffer(savedGamePath_);
        }
    });
}

void torvaApp::ServeWindowRequests(int fd) {
    delete requests_;
    requests_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(requests_, &QSocketNotifier::activated, [this] {
        // Read before window_ is tested, so that a request arriving without a window is taken off
        // the descriptor; the notifier would keep firing while input is pending.
        const WinWindowRequest request = winReadTopWindowRequest();
        if (!window_ || request == WinWindowRequest::none) return;
        if (request == WinWindowRequest::close) {
            CloseMainWindow();
            return;
        }
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    });
}

void torvaApp::InitMainWindow() {
    // The title picture stays up while the main window is made.
    torvaShowSplash();
    window_ = new torvaWindow(GetName(), steps_);
    // The window gets a plain pointer; closeSteps_ keeps the ownership.
    window_->SetCloseSteps(closeSteps_.get());
    window_->SetCommandLineControls(controlsPath_);
    window_->SetCommandLineSetup(setupPath_);
    window_->SetCommandLineSavedGame(savedGamePath_);
    window_->SetIntroAtStart(introAtStart_);
    screenLayout_ = uiScreenLayout();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window_->move((area.width() - kMainWidth) / 2, (area.height() - kMainHeight) / 2);
    }
    SetMainWindow(window_);
    if (!screenshot_.empty()) {
        // A zero timer fires from the event loop, after this method has returned, which gives the
        // window its chance to be shown first.
        QTimer::singleShot(0, [this] {
            if (!window_->TracksFound()) return; // the fatal box has ended the run
            // Encoded in memory and saved whole: a full disc or a killed
            // run leaves the old picture as it was.
            QByteArray png;
            QBuffer buffer(&png);
            // Set in advance for a failure in opening or encoding, where the && chain stops before
            // outFileSave can supply its own reason.
            std::string why = "the picture could not be encoded";
            const bool ok = buffer.open(QIODevice::WriteOnly) && uiGrab(window_).save(&buffer, "PNG") &&
                            outFileSave(screenshot_, std::span(reinterpret_cast<const uint8_t*>(png.constData()),
                                                               size_t(png.size())),
                                        &why);
            if (!ok) std::fprintf(stderr, "torva: %s: %s\n", cmdPrintable(screenshot_).c_str(), why.c_str());
            Quit(ok ? 0 : 1);
        });
    }
}
