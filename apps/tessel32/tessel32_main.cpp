// tessel32 - the launcher: one window of picture buttons that open a
// product's read-me or web page, start the updater, show the support help
// or end. Paths are DOS paths on mapped drives; the launcher's pictures and
// help file are in C:\CORVAN\UTILS, the Windows folder is C:\WINDOWS. The
// publisher's address and the updater's path are settings of this user.
#include "launcher/launcherdlg.h"
#include "updater/patch.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

#include <QApplication>
#include <QTimer>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr char kUsage[] =
    "usage: tessel32 [--drive X=DIR]... [--screenshot FILE.png]\n"
    "The Corvan Utilities: read-me files, web pages and updates of the installed products.\n"
    "  --drive X=DIR          maps drive X: to a host folder (C: is the current folder unless given)\n"
    "  --screenshot FILE.png  writes the window's picture to FILE.png once shown, and exits\n"
    "Settings: [Launcher] WebAddress (the publisher's site) and Updater (the merkpat program;\n"
    "else the one beside tessel32) in ";
constexpr int kDriveC = 2;
constexpr char kDefaultAddress[] = "https://www.corvan-works.example/";

std::string settingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
    return base + "/tessel32/tessel32.ini";
}

std::string besideThisProgram(const std::string& name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

} // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    std::vector<std::string> drives; // passed on to the updater, which must see the same drives
    bool driveC = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s%s\n", kUsage, settingsPath().c_str());
            return 0;
        }
        if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
            continue;
        }
        if (arg == "--drive" && i + 1 < argc) {
            const std::string map = argv[++i];
            std::string why;
            int drive = -1;
            if (!fsMapDriveSpec(map, &drive, &why)) {
                std::fprintf(stderr, "tessel32: --drive %s: %s\n", map.c_str(), why.c_str());
                return 2;
            }
            driveC = driveC || drive == kDriveC;
            drives.insert(drives.end(), {"--drive", map});
            continue;
        }
        std::fprintf(stderr, "tessel32: %s: unknown argument\n%s%s\n", arg.c_str(), kUsage, settingsPath().c_str());
        return 2;
    }
    std::string why;
    if (!driveC && !fsMapUserFolder(kDriveC, ".", &why)) {
        std::fprintf(stderr, "tessel32: drive C: %s\n", why.c_str());
        return 2;
    }
    fsSetCurrentDrive(kDriveC);
    std::string windows;
    if (fsResolve(winWindowsFolder(), false, windows)) winSetSystemRoot(windows);
    // What an uninstall left for the next start (files in use, marked read-only).
    carryOutPendingRenames();

    std::ifstream file(settingsPath(), std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LauncherSetup setup;
    setup.artFolder = "C:\\CORVAN\\UTILS";
    setup.places = {winProfileString(settings, "Launcher", "WebAddress", kDefaultAddress, 1024),
                    setup.artFolder + "\\TESSEL32.HLP", {}};
    // The updater is never looked for in the current folder.
    const std::string updater = winProfileString(settings, "Launcher", "Updater", besideThisProgram("merkpat"), 4096);
    if (!updater.empty() && updater[0] == '/' && ::access(updater.c_str(), X_OK) == 0) {
        setup.places.updater = {updater};
        setup.places.updater.insert(setup.places.updater.end(), drives.begin(), drives.end());
    }

    QApplication app(argc, argv);
    uiInstallWindowBackEnds();
    CLauncherDlg window(std::move(setup));
    QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
    window.show();
    int code = 0;
    if (!screenshot.empty()) {
        QTimer::singleShot(300, &window, [&] {
            const bool saved = window.grab().save(QString::fromStdString(screenshot), "PNG");
            if (!saved) std::fprintf(stderr, "tessel32: cannot write %s\n", screenshot.c_str());
            code = saved ? 0 : 1;
            window.done(0);
        });
    }
    app.exec();
    uiRemoveWindowBackEnds();
    return code;
}
