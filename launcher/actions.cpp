/*
 * Carries out the launcher's buttons: launcherAction picks the action by id, using the
 * LauncherHost for the chooser, the desktop and programs, and the platform layer directly for
 * message boxes, profile files and DOS paths. The read-me, uninstall and web actions first ask for
 * a product, end quietly on Cancel, and then read that product's CORVAN.INF to decide what to open
 * or remove. Only the web and quit buttons can end the launcher; the others answer stay whether or
 * not their action succeeded.
 */
#include "launcher/actions.h"

#include "launcher/chooser.h"
#include "launcher/uninstall.h"
#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "updater/products.h"

#include <cctype>
#include <unistd.h>

namespace {

constexpr int kShellOpened = 33; // the shell's answers above 32 are success

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

void readme(LauncherHost& host) {
    const auto folder = host.chooseProduct(kChooseReadme);
    if (!folder) return;
    const std::string name =
        winGetPrivateProfileString("Ident", "Readme", "readme.txt", 255, *folder + "\\CORVAN.INF");
    std::string hostPath;
    // A name that leaves the folder or names a program is not opened; like a
    // read-me without a handler, nothing is reported.
    if (!launcherPlainFileName(name) || !fsResolve(*folder + "\\" + name, false, hostPath)) return;
    host.shellOpen(hostPath, false);
}

void box(const std::string& text, const char* caption = kLauncherCaption) {
    winMessageBox({true, false, text, caption, WinButtons::ok, WinIcon::none});
}

// While the program runs the launcher is hidden.
void runProgram(LauncherHost& host, const std::vector<std::string>& argv) {
    // Hiding comes after a successful start: a failed start returns here, where nothing would show
    // the window again.
    if (!host.startProgram(argv)) return;
    host.setWindowVisible(false);
    host.waitForProgram();
    host.setWindowVisible(true);
}

void uninstall(LauncherHost& host) {
    const auto folder = host.chooseProduct(kChooseUninstall);
    if (!folder) return;
    const std::string corvanInf = *folder + "\\CORVAN.INF";
    // A nonzero entry hands the removal to an outside program; without the entry the default 0
    // selects the scripted removal further down.
    if (winGetPrivateProfileInt("Setup", "InstallShield", 0, corvanInf) != 0) {
        // The outside uninstaller, with the log its installer left.
        const std::string log = *folder + "\\UNINST.ISU";
        // The log is opened only to learn that it can be, and closed at once. The uninstaller is
        // given its DOS path after -f, while the program itself is started by its resolved host
        // path.
        const int fd = fsOpen(log, true);
        if (fd < 0) {
            box("Uninstall is unable to find the UNINSTAL.LOG for this application.");
            return;
        }
        ::close(fd);
        const std::string program =
            winGetPrivateProfileString("Redirect", "UnInstall", "C:\\WINDOWS\\ISUNINST.EXE", 259, "CORVAN.INI");
        std::string programHost;
        if (fsResolve(program, false, programHost)) runProgram(host, {programHost, "-f" + log});
        return;
    }
    // Read before anything is removed, because the messages after the removal still need the
    // title.
    const std::string title = productLanguageTitle(*folder + "\\LANGUAGE.INF");
    // A non-empty answer is the reason for refusing, and ends the action before the scripted
    // removal has begun.
    if (const std::string why = uninstallRefusal(*folder); !why.empty()) {
        box(title + " cannot be removed from " + *folder + ": " + why + ".");
        return;
    }
    RemovalResult result;
    // Shared files are put to the user through the host while the removal runs. The count left
    // over then picks the message: 0 reports success, while 2 reports "2 of its files or folders
    // are still in" the folder.
    RemoveProductScripted(corvanInf, *folder + "\\LANGUAGE.INF",
                          [&host](const std::string& path) { return host.askRemoveSharedFile(path); }, result);
    if (result.left == 0)
        box(title + " has been removed from your system.", " ");
    else
        box(title + " could not be removed completely: " + std::to_string(result.left) +
                " of its files or folders are still in " + *folder + ".",
            " ");
}

LauncherOutcome web(LauncherHost& host, const LauncherPlaces& places) {
    const auto chosen = host.chooseProduct(kChooseWebPage);
    if (!chosen) return LauncherOutcome::stay;
    // The publisher's entry carries the address itself; a product names its own.
    const std::string address =
        *chosen == places.webAddress
            ? places.webAddress
            : winGetPrivateProfileString("Ident", "WebPage", places.webAddress, 255, *chosen + "\\corvan.inf");
    // The address is checked before the shell sees it, so a refused one never reaches the desktop;
    // it falls through to the same message as a failed open. A shell answer of 32 stays, 33
    // closes.
    if (launcherWebAddress(address) && host.shellOpen(address, true) >= kShellOpened) return LauncherOutcome::close;
    winMessageBox({true, false,
                   "Corvan Utilities was unable to locate an association for .HTML files on this system.\r\n"
                   "To access the Corvan Web Page, launch  your browser and open " +
                       address + ".",
                   kLauncherCaption, WinButtons::ok, WinIcon::none});
    return LauncherOutcome::stay;
}

} // namespace

// Any separator or colon is refused, which covers "..\x.exe", "docs/x.txt" and "C:x.exe". Dots are
// refused only as the whole name, so "a..b" passes.
bool launcherPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

bool launcherWebAddress(const std::string& address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

LauncherOutcome launcherAction(int id, LauncherHost& host, const LauncherPlaces& places) {
    switch (id) {
    case kButtonUpdate:
        // With no updater found the argument vector is empty and the button does nothing.
        if (!places.updater.empty()) runProgram(host, places.updater);
        return LauncherOutcome::stay;
    case kButtonUninstall: uninstall(host); return LauncherOutcome::stay;
    case kButtonSupport:
        if (!host.openHelp(places.helpFile, 1))
            winMessageBox({true, false, "Failed to launch help.", kLauncherCaption, WinButtons::ok, WinIcon::none});
        return LauncherOutcome::stay;
    case kButtonReadme: readme(host); return LauncherOutcome::stay;
    case kButtonWeb: return web(host, places);
    case kButtonQuit: return LauncherOutcome::close;
    default: return LauncherOutcome::stay;
    }
}
