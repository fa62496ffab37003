// frontend-gallery - one of each of the front end's controls in a dialog.
#include "tools/frontend-gallery/gallery.h"

#include "platform/fs/dosfs.h"
#include "platform/ui/app.h"
#include "platform/ui/grab.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "support/cmdline.h"
#include "support/lib.h"
#include "support/os.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shows the gallery dialog on screen, or writes its picture to a PNG and exits. main sets things
// up in stages that build on each other: the command line, the home tree as the current drive, the
// library, the display, then the Qt application and its look, and last the dialog. A bad command
// line returns 2, and a failure in a later stage returns 1 with the reason on standard error.
constexpr int kHomeDrive = 2; // C:

void usage(std::FILE* out) {
    std::fputs(
        "usage: frontend-gallery [--home DIR] [--screenshot FILE.png]\n"
        "  --home DIR             the game's home tree, for the controls' pictures\n"
        "                         (default: the current folder)\n"
        "  --screenshot FILE.png  write the dialog's picture once shown, then exit\n"
        "  --help                 show this text\n",
        out);
}

} // namespace

int main(int argc, char** argv) {
    std::string home = ".", screenshot;
    std::vector<std::string> rest;
    const CmdOption options[] = {
        cmdText("--home", &home),
        cmdText("--screenshot", &screenshot),
    };
    const CmdResult parsed = cmdParse("frontend-gallery", argc, argv, options, &rest, stderr);
    if (parsed == CmdResult::Help) {
        usage(stdout);
        return cmdFinish("frontend-gallery", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    if (!rest.empty()) {
        std::fprintf(stderr, "frontend-gallery: unexpected argument %s (see --help)\n", cmdPrintable(rest[0]).c_str());
        return 2;
    }
    std::string why;
    // The drive has to be mapped before it is made current, and both come before libInit, whose
    // failure is reported as an unusable home tree.
    if (!fsMapUserFolder(kHomeDrive, home, &why)) {
        std::fprintf(stderr, "frontend-gallery: home tree %s: %s\n", cmdPrintable(home).c_str(), why.c_str());
        return 1;
    }
    fsSetCurrentDrive(kHomeDrive);
    osResetDriveSlots();
    if (libInit() != 0) {
        std::fprintf(stderr, "frontend-gallery: %s: the home tree cannot be used\n", cmdPrintable(home).c_str());
        return 1;
    }
    // Asked before uiQtApp, because Qt ends the process itself when it cannot start a platform
    // plugin.
    if (!uiHasDisplay()) {
        std::fprintf(stderr, "frontend-gallery: no display (set QT_QPA_PLATFORM=offscreen for --screenshot)\n");
        return 1;
    }
    winRegisterStringTable(resStringLookup);
    uiQtApp();
    galleryUseClassicLook();
    TApplication app("frontend-gallery");
    // Declared after app and so destroyed before it: the dialog's destructor still finds the
    // application whose palette it has to clear.
    GalleryDialog dialog;
    if (screenshot.empty()) {
        dialog.Execute();
        return 0;
    }
    // Create rather than Execute, so the picture is taken and the program ends without anyone
    // closing the dialog.
    dialog.Create();
    if (!uiGrabToPng(&dialog, QString::fromStdString(screenshot))) {
        std::fprintf(stderr, "frontend-gallery: %s: cannot be written\n", cmdPrintable(screenshot).c_str());
        return 1;
    }
    return 0;
}
