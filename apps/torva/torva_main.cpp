// torva - the race game. It starts the support library on the home tree,
// reports what it found (drives, LIB.CFG, DAT archives), refuses damaged
// archives, and opens the main window.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/fs/dosfs.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/win/instance.h"
#include "platform/win/topwin.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "resources/version.h"
#include "shell/app.h"
#include "shell/backends.h"
#include "shell/colordepth.h"
#include "shell/printfile.h"
#include "sim/tracklist.h"
#include "graphics/present.h"
#include "platform/display/screen.h"
#include "shell/gametrace.h"
#include "platform/win/registry.h"
#include "sim/options.h"
#include "shell/startup.h"
#include "support/cmdline.h"
#include "support/outfile.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

namespace {

// Runs the game's start in a fixed order: parse the command line, test the given files, map the
// drives, start the library, and scan the home tree's archives two folder levels deep. Then it
// either prints one report to PDF or claims the single instance and runs the window. A stage that
// fails ends the program, with 2 for wrong usage and 1 for other failures. reportArchive and main
// share the archive counters, and a refused archive stops the start before a report or window.
// Drive numbers count from A = 0, so C: is 2.
constexpr int kHomeDrive = 2; // C:

void usage(FILE* out) {
    std::fputs("usage: torva [--home DIR] [--drive X=DIR]... [--scale N] [--screenshot FILE.png] [--trace FILE]\n"
               "             [FILE...]\n"
               "  --home DIR     the game's home tree, drive C: (default: the current folder)\n"
               "  --drive X=DIR  maps drive letter X to a folder (the data disc, usually D:)\n"
               "  --scale N      draws the game's windows N times their size (1 or 2;\n"
               "                 default 1)\n"
               "  FILE           a saved race (.rac), season (.cmp), garage setup (.stg)\n"
               "                 or control settings (.cf1) to open\n"
               "  --screenshot FILE.png\n"
               "                 (for tests) write the main window's picture once it is\n"
               "                 shown, then exit\n"
               "  --trace FILE   (for tests) write a line to FILE for each session started\n"
               "                 and ended and each phase entered, and the player's car\n"
               "                 once a second while a session runs\n"
               "  --print-to FILE.pdf\n"
               "                 print the report of the one saved race (.rac), season\n"
               "                 (.cmp) or control settings (.cf1) given to a PDF file,\n"
               "                 then exit\n"
               "  --version      show the game's version\n"
               "  --help         show this text\n",
               out);
}

struct Options {
    std::string home = ".";
    // Drive number and host folder, in command-line order.
    std::vector<std::pair<int, std::string>> drives;
    std::vector<std::string> files;
    std::string screenshot;
    int32_t scale = 1;
    std::string trace;
    std::string printTo;
    bool version = false;
};

// 0 to go on, -1 after --help, else the exit status.
int parse(int argc, char** argv, Options& options) {
    // The raw X=DIR texts; they are checked and split only after cmdParse has accepted the whole
    // line.
    std::vector<std::string> drives;
    const CmdOption table[] = {cmdText("--home", &options.home), cmdList("--drive", &drives),
                               cmdText("--screenshot", &options.screenshot), cmdText("--trace", &options.trace),
                               cmdWhole("--scale", &options.scale, 1, 2), cmdText("--print-to", &options.printTo),
                               cmdFlag("--version", &options.version)};
    switch (cmdParse("torva", argc, argv, table, &options.files, stderr)) {
    case CmdResult::Help:
        usage(stdout);
        return -1;
    case CmdResult::Bad:
        return 2;
    case CmdResult::Go:
        break;
    }
    // Shares the -1 of --help: what was asked for is printed, and main has nothing left to do.
    if (options.version) {
        const char* v = resVersionString(resVersionInfo(), "ProductVersion");
        std::printf("torva %s\n", v ? v : "");
        return -1;
    }
    for (const std::string& value : drives) {
        // At least three characters are needed, so "D=" without a folder is refused. "d=/disc"
        // passes and becomes drive 3 with the folder "/disc". The casts matter because isalpha and
        // toupper are undefined for negative char values.
        if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) ||
            value[1] != '=') {
            std::fprintf(stderr, "torva: --drive wants X=DIR, not \"%s\"\n",
                         cmdPrintable(value).c_str());
            return 2;
        }
        options.drives.emplace_back(std::toupper(static_cast<unsigned char>(value[0])) - 'A',
                                    value.substr(2));
    }
    return 0;
}

// False means that the reason is already on standard error, so the caller only has to end.
bool mapDrive(int drive, const std::string& folder) {
    std::string why;
    if (!fsMapUserFolder(drive, folder, &why)) {
        std::fprintf(stderr, "torva: %c: folder %s: %s\n", 'A' + drive, folder.c_str(),
                     why.c_str());
        return false;
    }
    // The drive's root is resolved back through the file layer, so the report prints where the
    // drive leads, not the text the user typed.
    std::string real;
    fsResolve(std::string(1, char('A' + drive)) + ":\\", false, real);
    std::printf("drive %c: %s\n", 'A' + drive, real.c_str());
    return true;
}

// A refused archive counts as seen too, so "none" is printed only when no scanned folder had an
// archive, damaged or not.
int archivesSeen = 0;
int archivesRefused = 0;

// The archive of the current folder, if it has one.
void reportArchive(const char* where) {
    // Works on the current folder, so the caller must change to it first; where is only the name
    // to print.
    errClear();
    if (libSyncDir() != 0) {
        std::printf("  %s: damaged archive, refused\n", where);
        std::fprintf(stderr, "torva: %s\n", cmdPrintable(libProblem()).c_str());
        ++archivesSeen;
        ++archivesRefused;
    } else if (libArchiveCount() >= 0) {
        // An archive with zero members is still reported. A negative count means that the folder
        // has none, and nothing is printed.
        std::printf("  %s: archive with %d members\n", where, libArchiveCount());
        ++archivesSeen;
    }
}

// --print-to: the one file's report on a PDF file; the exit status.
int printTo(const Options& options) {
    if (options.files.size() != 1) {
        std::fprintf(stderr, "torva: --print-to prints one file: give exactly one\n");
        return 2;
    }
    std::string why;
    // Tested before the report is prepared, so that a bad target ends the run early.
    if (!outFileTargetOk(options.printTo, &why)) {
        std::fprintf(stderr, "torva: --print-to %s: %s\n", cmdPrintable(options.printTo).c_str(), why.c_str());
        return 1;
    }
    // The circuits' names; the page is drawn without a window.
    errClear();
    // A failed scan does not stop the printing; its error is cleared so that it is not taken for a
    // later one.
    if (trackScanDirs() != 0) errClear();
    // Qt chooses its platform when the application object is made, so the variable has to be set
    // before uiQtApp.
    if (!uiHasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
    uiQtApp();
    // A file of the home tree may also be named as the game names it
    // ("SAVED\race.rac", against the home folder).
    std::string file = options.files.front();
    std::string inHome;
    // A file found under the name as typed wins. If the home tree does not have it either, file
    // keeps the user's own text for the message below.
    if (::access(file.c_str(), F_OK) != 0 && fileChdir(libHomeDir()) == 0 && fsResolve(file, false, inHome))
        file = inHome;
    std::optional<APXPrintOut> printout = PrintoutOfFile(file, &why);
    if (!printout) {
        std::fprintf(stderr, "torva: %s: %s\n", cmdPrintable(file).c_str(), why.c_str());
        return 1;
    }
    if (!PrintToPdf(*printout, options.printTo)) {
        std::fprintf(stderr, "torva: --print-to %s: the report could not be written\n",
                     cmdPrintable(options.printTo).c_str());
        return 1;
    }
    std::printf("printed %s to %s\n", cmdPrintable(file).c_str(), cmdPrintable(options.printTo).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // A negative status means a finished request such as --help and ends with 0, unless cmdFinish
    // reports a failure. A positive one is returned as it is.
    if (int status = parse(argc, argv, options)) return status < 0 ? cmdFinish("torva", 0) : status;
    uiSetScale(options.scale);
    for (const std::string& file : options.files) {
        // Opened only as a test and closed at once: a file that exists but cannot be opened for
        // reading ends the program before the library starts.
        const int fd = fsOpenRegular(file, O_RDONLY);
        // A missing file is the game's own "not found." box, and the game goes on.
        if (fd < 0 && errno == ENOENT) continue;
        if (fd < 0) {
            std::fprintf(stderr, "torva: %s: %s\n", file.c_str(), fsErrorText(errno));
            return 1;
        }
        ::close(fd);
    }

    winRegisterStringTable(resStringLookup);
    gameStartUp();
    if (!mapDrive(kHomeDrive, options.home)) return 1;
    for (const auto& [drive, folder] : options.drives) {
        // C: was mapped from --home just above, and a --drive for the same letter would contradict
        // it.
        if (drive == kHomeDrive) {
            std::fprintf(stderr, "torva: drive C: is the home tree; give it with --home\n");
            return 2;
        }
        if (!mapDrive(drive, folder)) return 1;
    }
    fsSetCurrentDrive(kHomeDrive);

    // The library comes up only after the drives are mapped and C: is current, because it starts
    // on the home tree.
    osResetDriveSlots();
    if (libInit() != 0) {
        if (!libProblem().empty())
            std::fprintf(stderr, "torva: %s\n", cmdPrintable(libProblem()).c_str());
        errFatalBox(idsLibraryInitFailed);
        return EXIT_FAILURE;
    }
    const LibPlaces& places = libPlaces();
    std::printf("home: %s\n", places.homeDir.c_str());
    if (!places.dataDisc)
        std::printf("LIB.CFG: none, or no data disc named; the home tree alone is used\n");
    else
        std::printf("LIB.CFG: data disc %s (%s)\n", places.dataDiscPath.c_str(),
                    places.dataDiscTreePresent ? "found" : "not found");

    std::printf("archives:\n");
    reportArchive("\\");
    // The names are copied into a list before any folder is entered. The find calls take no
    // handle, so a search started inside the loop would disturb the one still running.
    std::vector<std::string> folders;
    for (const char* d = fileFindFirstDir("*.*"); d; d = fileFindNextDir())
        if (std::strcmp(d, ".") != 0 && std::strcmp(d, "..") != 0) folders.push_back(d);
    for (const std::string& folder : folders) {
        std::vector<std::string> inner;
        // A folder that cannot be entered is passed over; the scan goes on with the next.
        if (fileChdir(folder.c_str()) != 0) continue;
        reportArchive(folder.c_str());
        for (const char* d = fileFindFirstDir("*.*"); d; d = fileFindNextDir())
            if (std::strcmp(d, ".") != 0 && std::strcmp(d, "..") != 0) inner.push_back(d);
        for (const std::string& sub : inner) {
            if (fileChdir(sub.c_str()) != 0) continue;
            reportArchive((folder + "\\" + sub).c_str());
            // The names in inner are relative to folder, so the scan steps back up before it tries
            // the next one.
            fileChdir("..");
        }
        // Likewise the names in folders are relative to the home folder, which must be current
        // again for the next round.
        fileChdir(libHomeDir());
    }
    if (archivesSeen == 0) std::printf("  none\n");

    // Checked only after the whole scan, so one run lists each damaged archive it met instead of
    // stopping at the first.
    if (archivesRefused) return cmdFinish("torva", 1);
    // cmdFinish can turn a success into a failure, so it is asked before a report or window is
    // begun.
    if (cmdFinish("torva", 0) != 0) return 1;
    // Ends here, ahead of the display test and the instance claim, so printing works without a
    // display and while another copy is running.
    if (!options.printTo.empty()) return cmdFinish("torva", printTo(options));

    if (!uiHasDisplay()) {
        std::fprintf(stderr, "torva: no display to open the window on (set DISPLAY, or "
                             "QT_QPA_PLATFORM=offscreen with --screenshot)\n");
        return 1;
    }
    // Boxes stay headless (echoed to standard error) when nobody can answer them.
    const bool offscreen = qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
    // The same flag decides further down on the race screen, the colour depth box and the intro.
    const bool interactive = options.screenshot.empty() && !offscreen;
    if (interactive) uiInstallWindowBackEnds();
    // The race window is a window of the display; headless it stays in memory.
    std::unique_ptr<DisplayScreen> raceScreen;
    if (interactive) {
        raceScreen = displayMakeQtScreen();
        displaySetScreen(raceScreen.get());
    }
    std::string outWhy;
    // The picture is written only once the window is shown, so a bad path is reported now and not
    // after the start.
    if (!options.screenshot.empty() && !outFileTargetOk(options.screenshot, &outWhy)) {
        std::fprintf(stderr, "torva: --screenshot %s: %s\n", cmdPrintable(options.screenshot).c_str(), outWhy.c_str());
        return 1;
    }
    if (!options.trace.empty() && !gameTraceOpen(options.trace, &outWhy)) {
        std::fprintf(stderr, "torva: --trace %s: %s\n", cmdPrintable(options.trace).c_str(), outWhy.c_str());
        return 1;
    }

    // One copy per home tree: a later one hands its files (as full paths) to
    // the running copy and ends.
    std::vector<std::string> words = {argv[0]};
    for (const std::string& file : options.files) {
        char full[PATH_MAX];
        // The running copy may have another current folder, which is why the path is made
        // absolute. A file that does not exist has no real path and is passed as typed.
        words.push_back(::realpath(file.c_str(), full) ? full : file);
    }
    WinInstance instance;
    std::string why;
    // Only the first copy goes on. It holds the claim in instance until winReleaseInstance after
    // the run.
    switch (winClaimInstance(options.home, words, instance, &why)) {
    case WinClaim::Handed:
        return 0;
    case WinClaim::Failed:
        std::fprintf(stderr, "torva: %s\n", cmdPrintable(why).c_str());
        return 1;
    case WinClaim::First:
        break;
    }

    // The display and sound back ends from the probes and the option file.
    fileChdir(libHomeDir());
    errClear();
    // A file that cannot be read is no failure: the start goes on, ApplyBackEnds is told, and the
    // error is cleared so that later code does not meet it.
    const bool optionsRead = optLoadFile() == 0;
    errClear();
    ApplyBackEnds(ProbeBackEnds(), optionsRead);
    // The registry stand-in's values live under TORVA_SYSTEM_ROOT.
    if (const char* root = std::getenv("TORVA_SYSTEM_ROOT")) winSetSystemRoot(root);
    // Its Retry/Cancel box needs someone to answer it (headless boxes take
    // the first button, which would ask for ever).
    if (interactive && gfxGetDisplayMode() == DISPLAY_WINDOW) CheckColorDepth();

    // Declared before app, which is built on it, so it is destroyed after app.
    GameEnvironment environment;
    torvaApp app(environment);
    app.TakeCommandLine(words);
    // The lambda holds instance by reference, so instance must stay valid and claimed until Run
    // has returned.
    app.ListenForHandedCommandLines(instance.listenFd, [&instance] { return winReceiveHandedWords(instance); });
    // Other programs (the updater) see the game's window and may ask it to close.
    if (winRegisterTopWindow(kGameWindowClass, resStringLookup(idsGameTitle), &why))
        app.ServeWindowRequests(winTopWindowRequests());
    else
        std::fprintf(stderr, "torva: %s\n", cmdPrintable(why).c_str());
    if (!options.screenshot.empty()) app.ScreenshotOnShow(options.screenshot);
    // A first start (no option file yet) plays the intro, when someone is there to end it.
    app.PlayIntroAtStart(!optionsRead && interactive);
    const int status = app.Run();
    winUnregisterTopWindow();
    winReleaseInstance(instance);
    // The screen was lent as a bare pointer, and raceScreen destroys it when main returns, so the
    // pointer is withdrawn first.
    displaySetScreen(nullptr);
    // A trace that cannot be closed properly fails the run, even if the game itself ended with 0.
    if (!gameTraceClose(&outWhy)) {
        std::fprintf(stderr, "torva: --trace %s: %s\n", cmdPrintable(options.trace).c_str(), outWhy.c_str());
        return 1;
    }
    return status == 0 ? 0 : 1;
}
