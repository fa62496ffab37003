// merkpat - the updater. Finds the installed products, asks the update
// server for their updates, downloads and applies them. Paths are DOS paths
// on mapped drives; the Windows folder is C:\WINDOWS (its registry and INI
// files there); the temporary folder is a private folder of this user.
#include "platform/fs/dosfs.h"
#include "platform/help/help.h"
#include "platform/help/viewer.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/spawn.h"
#include "updater/cmdline.h"
#include "updater/log.h"
#include "updater/patch.h"
#include "updater/products.h"
#include "updater/restart.h"
#include "updater/session.h"
#include "updater/settings.h"
#include "updater/wizard.h"
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last string has no newline because --help prints the path of the server settings right after
// it.
constexpr char kUsage[] =
    "usage: merkpat [--drive X=DIR]... [COMMAND LINE]\n"
    "Updates the installed products from the update server.\n"
    "  --drive X=DIR   maps drive X: to a host folder (C: is the current folder unless given)\n"
    "  --screenshot FILE.png  writes the wizard's first picture to FILE.png once shown, and exits\n"
    "The command line, as one text or several words:\n"
    "  (none)                 the wizard for every installed product\n"
    "  /i:FOLDER [-quiet]     the product installed in FOLDER (a DOS path ending in \\, in double\n"
    "                         quotes when it holds blanks); -quiet updates it without windows\n"
    "  xTitle/Class/Path/Cmd  applies an update unpacked in the temporary folder, then runs Cmd\n"
    "The server is set in " ;

// Drives are numbered from A: as 0, so C: is 2 and T: is 19. The letter in kTemporaryFolder must
// stay the one kDriveT stands for, since main maps the folder by number and the rest of the code
// reaches it by letter.
constexpr int kDriveC = 2;
constexpr int kDriveT = 19; // the temporary folder
constexpr char kTemporaryFolder[] = "T:\\";

// Local date as month/day/year, two digits each: 7 March 1999 gives "03/07/99", eight characters
// and the NUL in the 16 byte buffer. The function itself, not its result, is handed to the
// download page and the wizard.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%y", &local);
    return text;
}

// The user's own temporary folder, mode 0700; refused when someone else
// owns it or may enter it (files there are unpacked and run).
bool privateTemporaryFolder(std::string& folder, std::string& why) {
    // An empty TMPDIR counts as unset. The user id in the name keeps users who share /tmp apart:
    // user 1000 gets /tmp/merkpat-1000.
    const char* base = std::getenv("TMPDIR");
    folder = std::string(base && *base ? base : "/tmp") + "/merkpat-" + std::to_string(::getuid());
    // An existing folder is no error, as an earlier run leaves one behind; whether it may be used
    // is settled by the check below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR here where stat
    // would accept it. The mask 077 holds the group and other bits: 0700 & 077 is 0 and passes,
    // 0750 & 077 is 050 and is refused.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        why = folder + ": not a folder of this user alone";
        return false;
    }
    return true;
}

// What the download page shows, as lines on standard output.
class ConsoleView : public DownloadView {
  public:
    void showStatus(const std::string& text) override {
        if (text.find(" bytes copied out of ") != std::string::npos) return; // every 512 bytes: too many
        // Line breaks inside a status become blanks, so each status stays one line of output.
        std::printf("%s\n", oneLine(text).c_str());
    }
    void setRows(const std::vector<std::string>& titles) override { rows_ = titles; }
    void setCell(int row, const std::string& text) override {
        // The page names a row only by its index, so the titles from setRows supply the text.
        // Negative and too large rows are dropped; the sign is tested before the cast, which would
        // turn -1 into a huge index.
        if (row >= 0 && static_cast<size_t>(row) < rows_.size())
            std::printf("%s: %s\n", rows_[static_cast<size_t>(row)].c_str(), text.c_str());
    }
    void showProgress(bool, int) override {}
    void showAnimation(bool) override {}
    void setStartButton(const std::string& caption, bool visible, bool enabled) override {
        // Each call overwrites the flag, so it tells the state of the button after the latest
        // change. runQuiet reads it once OnStart has returned.
        continueOffered_ = caption == "&Continue" && visible && enabled;
    }
    void setWizardButtons(bool, bool, bool, const std::string&) override {}
    // Standard output is fully buffered when it goes to a file or pipe; the flush lets the lines
    // appear while the work goes on.
    void pump() override { std::fflush(stdout); }
    void pause(int) override {}
    bool showInformation(const std::string& textFile) override {
        std::string host;
        // A file that cannot be resolved prints nothing, yet is still passed to fsDelete and
        // answered with true, so the page goes on without anybody being asked.
        if (fsResolve(textFile, false, host)) {
            std::ifstream in(host, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // At most 65536 bytes are printed, and %s ends earlier at a NUL byte in the file.
            std::printf("%s\n", text.substr(0, 64 * 1024).c_str());
        }
        fsDelete(textFile);
        return true;
    }
    bool continueOffered() const { return continueOffered_; }

  private:
    static std::string oneLine(std::string text) {
        for (char& c : text)
            if (c == '\n') c = ' ';
        return text;
    }
    std::vector<std::string> rows_;
    bool continueOffered_ = false;
};

// Runs the download page without a window by calling its handlers in the order a dialog would:
// init, show, then the start button. The view stands in for the widgets, and the exit status is 0
// only when the page counts no failures.
int runQuiet() {
    FtpServer server;
    std::string why;
    if (!loadServerSettings(server, why)) {
        std::fprintf(stderr, "merkpat: %s\n", why.c_str());
        return 1;
    }
    ConsoleView view;
    CMERKDownLoadProgress page(view, server, {kTemporaryFolder, today});
    page.OnInitDialog();
    page.OnShow();
    page.OnStart();
    // This is the press on Continue, made at most once and only when the first OnStart left that
    // button visible and enabled.
    if (view.continueOffered()) page.OnStart();
    return page.failures() == 0 ? 0 : 1;
}

// The wizard for the products in the list (single: the one "/i:" found).
int runWizard(bool single, const std::string& screenshot, int argc, char** argv) {
    // The settings are read before QApplication is made, so a failure here is reported on standard
    // error without needing a display.
    FtpServer server;
    std::string why;
    if (!loadServerSettings(server, why)) {
        std::fprintf(stderr, "merkpat: %s\n", why.c_str());
        return 1;
    }
    // Widgets need a live QApplication, so it comes before the back ends and the wizard; the back
    // ends are removed again while it still exists.
    QApplication app(argc, argv);
    uiInstallWindowBackEnds();
    CMERKAutomatedUpdate wizard(server, {kTemporaryFolder, today}, single);
    if (!screenshot.empty()) {
        wizard.show();
        // The timer can fire only inside exec() below, which leaves the window 300 ms to be laid
        // out and painted. The captured references stay valid because exec() returns before these
        // locals go, and done() is what ends it.
        QTimer::singleShot(300, &wizard, [&] {
            const bool saved = wizard.grab().save(QString::fromStdString(screenshot), "PNG");
            if (!saved) std::fprintf(stderr, "merkpat: cannot write %s\n", screenshot.c_str());
            wizard.done(saved ? 0 : 1);
        });
    }
    const int result = wizard.exec();
    uiRemoveWindowBackEnds();
    // Only a screenshot run passes the dialog's result on, as 0 for saved or 1 for not written;
    // otherwise the way the wizard was closed does not affect the exit status.
    return screenshot.empty() ? 0 : result;
}

int singleProduct(const MerkPatCommand& command, const std::string& screenshot, int argc, char** argv) {
    const std::string& path = command.installPath;
    updaterLog("Installed Path: %s\n", path.c_str());
    if (!FindProductByPath(path + "CORVAN.INF", path + "LANGUAGE.INF") &&
        !FindProductByKey(std::string(kProductKey) + "\\" + productShortTitle(path + "CORVAN.INF"))) {
        winMessageBox({false, false,
                       "There was a problem locating the specified product.\nPlease verify that the product is "
                       "installed.",
                       "Autoupdate Failed", WinButtons::ok, WinIcon::warning});
        return 1;
    }
    if (command.quiet) return runQuiet();
    return runWizard(true, screenshot, argc, argv);
}

// The desktop of the start check and the restart form: the registered
// windows of this user's programs; the pauses keep the status dialog alive.
class ProgramDesktop : public UpdaterDesktop {
  public:
    std::vector<WinTopWindow> windows() override { return winTopWindows(); }
    bool exists(int id) override { return winTopWindowExists(id); }
    void bringToFront(int id) override { winBringTopWindowToFront(id); }
    void close(int id) override { winCloseTopWindow(id); }
    void pause(int ms) override {
        // Without a QApplication there is no event loop to run, so the thread just sleeps; usleep
        // takes microseconds, so 250 ms becomes 250000. main's check for a running game takes this
        // branch, as it comes before any QApplication.
        if (!qApp) {
            ::usleep(static_cast<useconds_t>(ms) * 1000);
            return;
        }
        // A nested loop waits for the time while still handling paint and other events; the timer
        // ends it.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void showStatus(bool shown) override {
        if (!status_) return;
        status_->setVisible(shown);
        if (shown) status_->raise();
        // The caller may go on working without returning to an event loop, so pending events are
        // handled now to get the change onto the screen.
        QApplication::processEvents();
    }
    // The dialog is borrowed, not owned: the caller must set null again before destroying it.
    // While it is null, showStatus does nothing.
    void setStatusDialog(QWidget* status) { status_ = status; }

  private:
    QWidget* status_ = nullptr;
};

// Handles each mode other than singleProduct and wizard. A path of at most one character means
// there is nothing to apply, and the help is shown instead.
int restartForm(const MerkPatCommand& command, ProgramDesktop& desktop, int argc, char** argv) {
    QApplication app(argc, argv);
    uiInstallWindowBackEnds();
    if (command.installPath.size() <= 1) {
        // Help at its contents; the program ends once its window is closed.
        if (merkPatHelp()) {
            // Entered only when the help did open, since the destruction of its window is what
            // ends this loop.
            QObject::connect(helpWindow(), &QObject::destroyed, &app, [] { QApplication::quit(); });
            app.exec();
        }
    } else {
        CMERKStatusDlg status("Please wait while we update the product...");
        desktop.setStatusDialog(&status);
        runRestartForm(command, kTemporaryFolder, desktop);
        // desktop belongs to main and outlives the local status dialog, so the pointer is cleared
        // before the dialog goes out of scope.
        desktop.setStatusDialog(nullptr);
    }
    uiRemoveWindowBackEnds();
    return 0;
}

void exitInstance() {
    updaterCloseLog();
    if (updaterRebootPending())
        winMessageBox({false, false, "Changes will not go into effect until system is rebooted.", "System Reboot",
                       WinButtons::ok, WinIcon::none});
    // The helper that replaces this program, when this run's own update
    // put it in the private temporary folder; it is told where we are.
    const std::string fix = std::string(kTemporaryFolder) + "MERKFix.exe";
    std::string fixHost;
    struct stat st {};
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so the string further down is built from the returned
    // length; -1 on failure is caught by the test for a length above 0.
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // The order matters: fsResolve fills fixHost, which stat then reads. With a reboot pending the
    // helper is not started. The program's own path goes in double quotes so that blanks in it do
    // not split the argument.
    if (updaterSelfUpdated() && !updaterRebootPending() && fsResolve(fix, false, fixHost) &&
        ::stat(fixHost.c_str(), &st) == 0 && S_ISREG(st.st_mode) && selfLength > 0)
        PatchRunner().RunProgram(fix + " \"" + std::string(self, static_cast<size_t>(selfLength)) + "\"", 0);
}

} // namespace

// Sets up the drives, then the system root, then the log, and only then looks at the products,
// because DOS paths mean nothing until their drives are mapped. Exit status 2 stands for a failed
// drive or temporary folder setup.
int main(int argc, char** argv) {
    std::string commandLine, screenshot;
    bool driveC = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options count only before the first word of the command line; from then on even "--help"
        // is taken as part of the command text.
        if (commandLine.empty() && arg == "--help") {
            std::printf("%s%s\n", kUsage, serverSettingsPath().c_str());
            return 0;
        }
        if (commandLine.empty() && arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
            continue;
        }
        if (commandLine.empty() && arg == "--drive" && i + 1 < argc) {
            const std::string map = argv[++i];
            std::string why;
            int drive = -1;
            if (!fsMapDriveSpec(map, &drive, &why)) {
                std::fprintf(stderr, "merkpat: --drive %s: %s\n", map.c_str(), why.c_str());
                return 2;
            }
            // Stays true once C: has been mapped, whatever drives follow, so that the current
            // folder does not replace the user's choice below.
            driveC = driveC || drive == kDriveC;
            continue;
        }
        commandLine += (commandLine.empty() ? "" : " ") + arg;
    }
    std::string why;
    if (!driveC && !fsMapUserFolder(kDriveC, ".", &why)) {
        std::fprintf(stderr, "merkpat: drive C: %s\n", why.c_str());
        return 2;
    }
    std::string temporary;
    if (!privateTemporaryFolder(temporary, why) || !fsMapUserFolder(kDriveT, temporary, &why)) {
        std::fprintf(stderr, "merkpat: the temporary folder %s\n", why.c_str());
        return 2;
    }
    fsSetCurrentDrive(kDriveC);
    std::string windows;
    // The system root is changed only when the Windows folder resolves on the mapped drives.
    if (fsResolve(winWindowsFolder(), false, windows)) winSetSystemRoot(windows);

    updaterOpenLog();
    ProgramDesktop desktop;
    // A running game ends the run before the pending renames and the command are carried out.
    if (const std::string game = gameStillRunning(desktop); !game.empty()) {
        winMessageBox({false, false, game + kStillRunningText, "MERK Internet Patch Utility", WinButtons::ok, WinIcon::none});
        // This return does not pass through exitInstance, so the log is closed here.
        updaterCloseLog();
        return 1;
    }
    carryOutPendingRenames();
    updaterLog("Command line: %s\n", commandLine.c_str());
    const MerkPatCommand command = parseMerkPatCommand(commandLine);
    int code = 2;
    if (command.mode == MerkPatCommand::singleProduct)
        code = singleProduct(command, screenshot, argc, argv);
    else if (command.mode == MerkPatCommand::wizard)
        code = runWizard(false, screenshot, argc, argv);
    else
        code = restartForm(command, desktop, argc, argv);
    // By now the QApplication of the chosen mode is gone, and the exit status is settled; nothing
    // done here changes it.
    exitInstance();
    return code;
}
