// pintora - the car paint program: one car at a time, painted on the car's
// flat sheet over the template from the data folder. Its home folder (the
// current one unless --home says otherwise) holds pintorad/CARSHEET.BMP and
// the pit crew window's pictures.
// The words after the options are the car file to open and, when the game
// started the program, the game's marker word: the program then tells the
// game, its parent, at close which car file to take back (or that it has
// none) over the paint link.
#include "paint/crewart.h"
#include "paint/frame.h"
#include "paint/preview.h"
#include "paint/startup.h"
#include "paint/template.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/msgbox.h"
#include "platform/win/paintlink.h"
#include "platform/win/registry.h"
#include "support/lib.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: pintora [--home DIR] [--screenshot FILE.png] [CAR [MARKER]]\n"
    "The car paint program: opens CAR (a .car file) or starts with a new car.\n"
    "  --home DIR             the folder that holds pintorad/ (the current folder unless given)\n"
    "  --screenshot FILE.png  writes the main frame's picture with the 3D preview at its right\n"
    "                         to FILE.png once shown, and exits\n";

} // namespace

int main(int argc, char** argv) {
    std::string home = ".", screenshot;
    std::vector<std::string> words = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        if ((arg == "--home" || arg == "--screenshot") && i + 1 < argc) {
            (arg == "--home" ? home : screenshot) = argv[++i];
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "pintora: %s: unknown option\n%s", arg.c_str(), kUsage);
            return 2;
        }
        words.push_back(arg);
    }

    QApplication app(argc, argv);
    uiInstallWindowBackEnds();
    const PaintStart start = paintParseCommandLine(words);
    // The registry stand-in's values live under TORVA_SYSTEM_ROOT; without
    // one there is no display setting to ask about.
    if (const char* root = std::getenv("TORVA_SYSTEM_ROOT"); root && *root) {
        winSetSystemRoot(root);
        if (!paintCheckColorDepth()) {
            std::string why;
            if (start.startedByGame && !paintLinkNotify(::getppid(), kNoCarFileText, &why))
                std::fprintf(stderr, "pintora: the game was not told: %s\n", why.c_str());
            uiRemoveWindowBackEnds();
            return -1;
        }
    }
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    std::string why;
    const std::string templatePath = home + "/" + kTemplateFile;
    if (!paintLoadTemplate(templatePath, pixels, palette, &why)) {
        std::fprintf(stderr, "pintora: %s %s\n", templatePath.c_str(), why.c_str());
        winMessageBox({false, false, "The car template " + templatePath + " " + why + ".", kPintoraTitle,
                       WinButtons::ok, WinIcon::error});
        uiRemoveWindowBackEnds();
        return 1;
    }

    // The home folder is drive C: of the game's file layer, from which the
    // preview's car is loaded (pintorad/).
    constexpr int kHomeDrive = 2;
    fsMapDrive(kHomeDrive, home);
    fsSetCurrentDrive(kHomeDrive);
    if (libInit() != 0) std::fprintf(stderr, "pintora: the 3D preview has no car: %s\n", libProblem().c_str());
    CrewPictures crew;
    if (!paintLoadCrewPictures(home, crew, &why)) {
        std::fprintf(stderr, "pintora: %s\n", why.c_str());
        winMessageBox({false, false, "The pit crew picture " + why + ".", kPintoraTitle, WinButtons::ok, WinIcon::error});
        uiRemoveWindowBackEnds();
        return 1;
    }

    PintoraFrame frame(std::move(pixels), palette);
    frame.setCrewPictures(crew);
    frame.setHelpFile(home + "/" + PaintHelp::kFileName);
    frame.show();
    if (!start.invalidFile.empty())
        winMessageBox({true, false, start.invalidFile + " is not a valid .CAR file.", "Invalid .CAR file",
                       WinButtons::ok, WinIcon::warning});
    if (!start.gameCarPath.empty()) frame.OpenCar(start.gameCarPath);

    int code = 0;
    if (!screenshot.empty()) {
        PreviewFrame& preview = frame.previewWindow();
        preview.show();
        QTimer::singleShot(300, &frame, [&] {
            // The frame, and the preview window beside it at its top.
            const QPixmap main = frame.grab(), side = preview.grab();
            QPixmap shot(main.width() + side.width(), std::max(main.height(), side.height()));
            shot.fill(Qt::black);
            QPainter painter(&shot);
            painter.drawPixmap(0, 0, main);
            painter.drawPixmap(main.width(), 0, side);
            painter.end();
            const bool saved = shot.save(QString::fromStdString(screenshot), "PNG");
            if (!saved) std::fprintf(stderr, "pintora: cannot write %s\n", screenshot.c_str());
            code = saved ? 0 : 1;
            app.exit(code);
        });
        app.exec();
    } else {
        code = app.exec();
    }
    if (start.startedByGame) {
        const std::string car = frame.CarForGame();
        if (!paintLinkNotify(::getppid(), car.empty() ? kNoCarFileText : car, &why))
            std::fprintf(stderr, "pintora: the game was not told of the car: %s\n", why.c_str());
    }
    uiRemoveWindowBackEnds();
    return code;
}
