// raceview - draws the race view of a generated circuit with a field of cars
// on its grid: once into a PNG file (headless), or live in a window with the
// cars moving, printing the frame rate.
#include "tools/raceview/raceview.h"

#include "graphics/display.h"
#include "graphics/present.h"
#include "platform/display/screen.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/app.h"
#include "platform/win/clock.h"
#include "shell/startup.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/snapshots.h"
#include "sim/world.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/shellsvc.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kHomeDrive = 2; // C:
constexpr double kUnitsPerFoot = 6000.0;
// The live field: single file behind the line, about 85 mph, the cars behind
// a little faster.
constexpr int32_t kLiveSpacing = 40 * 6000;
constexpr int32_t kLiveSpeed = 50000;
constexpr int32_t kLiveSpeedSpread = 300;

void usage(FILE* out) {
    std::fputs(
        "usage: raceview [--home DIR] [--track NAME] [--out FILE.png | --live] [options]\n"
        "  --home DIR       the game's home tree (default: the current folder)\n"
        "  --track NAME     the circuit under TRACKS (default: LAKEVIEW)\n"
        "  --out FILE.png   draw one frame and write it as a PNG file\n"
        "  --live           run a session of plain-driven cars and show it in a window\n"
        "  --distance FT    (--out) eye position along the lap in feet (default: the line)\n"
        "  --lateral FT     (--out) eye position across the track in feet (default: 0)\n"
        "  --heading DEG    look this many degrees left of the track direction\n"
        "  --car N          the eye in the cockpit of car N (0 = pole; live: 0 = the leader,\n"
        "                   default the last car)\n"
        "  --cars N         cars in the field, 0-39 (default: 12)\n"
        "  --seconds S      how long --live runs (default: until the window closes)\n"
        "  --full-screen    --live in the full-screen display\n"
        "  --help           show this text\n",
        out);
}

struct Args {
    std::string home = ".";
    std::string track = "LAKEVIEW";
    std::string out;
    bool live = false, fullScreen = false;
    double distanceFt = 0, lateralFt = 0, headingDeg = 0;
    int car = -1, cars = 12;
    double seconds = 0;
};

bool number(const char* text, double* out) {
    char* end = nullptr;
    errno = 0;
    *out = std::strtod(text, &end);
    return errno == 0 && end != text && *end == 0;
}

// 0 to go on, -1 after --help, else the exit status.
int parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage(stdout);
            return -1;
        }
        if (arg == "--live") {
            a.live = true;
            continue;
        }
        if (arg == "--full-screen") {
            a.fullScreen = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "raceview: %s needs a value (see --help)\n", arg.c_str());
            return 2;
        }
        const char* value = argv[++i];
        double n = 0;
        const bool isNumber = number(value, &n);
        if (arg == "--home")
            a.home = value;
        else if (arg == "--track")
            a.track = value;
        else if (arg == "--out")
            a.out = value;
        else if (arg == "--distance" && isNumber)
            a.distanceFt = n;
        else if (arg == "--lateral" && isNumber)
            a.lateralFt = n;
        else if (arg == "--heading" && isNumber)
            a.headingDeg = n;
        else if (arg == "--seconds" && isNumber && n >= 0)
            a.seconds = n;
        else if (arg == "--car" && isNumber && n >= 0 && n < 39)
            a.car = int(n);
        else if (arg == "--cars" && isNumber && n >= 0 && n <= 39)
            a.cars = int(n);
        else {
            std::fprintf(stderr, "raceview: bad option %s %s (see --help)\n", arg.c_str(), value);
            return 2;
        }
    }
    if (a.out.empty() == !a.live) {
        std::fprintf(stderr, "raceview: give either --out FILE.png or --live (see --help)\n");
        return 2;
    }
    if (a.car >= a.cars) {
        std::fprintf(stderr, "raceview: there is no car %d in a field of %d\n", a.car, a.cars);
        return 2;
    }
    return 0;
}

int32_t feet(double f) {
    return int32_t(f * kUnitsPerFoot);
}

void eye(const Args& a, int32_t* distance, int32_t* lateral) {
    if (a.car >= 0) {
        raceviewCarEye(a.car, distance, lateral);
    } else {
        *distance = feet(a.distanceFt);
        *lateral = feet(a.lateralFt);
    }
}

int32_t headingAngle(const Args& a) {
    return int32_t(int64_t(a.headingDeg / 360.0 * 4294967296.0));
}

int writeFrame(const Args& a) {
    displayDesktop() = {640, 480}; // the window shows the frame exactly
    std::string error;
    if (!raceviewOpenDisplay(DISPLAY_WINDOW, &error)) {
        std::fprintf(stderr, "raceview: %s\n", error.c_str());
        return 1;
    }
    int32_t distance, lateral;
    eye(a, &distance, &lateral);
    raceviewDrawFrame(distance, lateral, headingAngle(a));
    const PresentResult shown = gfxPresentFrame();
    raceviewCloseDisplay();
    if (shown != PRESENT_SHOWN || !displayWritePng(displayHeadlessScreen().lastPicture(), a.out)) {
        std::fprintf(stderr, "raceview: %s: the picture could not be written\n", a.out.c_str());
        return 1;
    }
    std::printf("%s: 640x480, %s from %.0f ft\n", a.out.c_str(), a.track.c_str(),
                distance / kUnitsPerFoot);
    return 0;
}

// The live view runs a real session: the race loop, its physics thread and
// the race tick on the timer, with a plain-driven field (each car holds the
// race line at its own speed). Each frame draws the view from the chosen
// car's snapshot with the other cars where their snapshots stand.
class LiveSession : public GameRaceDisplay, public RaceCameras {
  public:
    LiveSession(const Args& a, int32_t cars) : args_(a), cars_(cars), start_(winTimeGetTime()) {}

    // In the frame's held section: no step changes the snapshots meanwhile,
    // and the frame draws this copy even while steps run inside it.
    void effectSnapshot() override {
        frameCars_.clear();
        for (int32_t slot = 1; slot <= cars_; ++slot) {
            const CarSnapshot& snap = snapBankB(slot);
            if (snap.car) frameCars_.push_back({slot, snap.distance, snap.lateral});
        }
    }
    void drawCockpitView(const ViewState&) override {
        std::vector<RaceViewCar>& field = raceviewCars();
        field.clear();
        // By default the last car of the file, with the field ahead of it.
        const int32_t eyeSlot = args_.car >= 0 ? args_.car + 1 : cars_;
        int32_t distance = 0, lateral = 0;
        for (const FrameCar& car : frameCars_) {
            if (car.slot == eyeSlot) {
                distance = car.distance;
                lateral = car.lateral;
            } else {
                field.push_back({car.distance, car.lateral, 0});
            }
        }
        raceviewDrawFrame(distance, lateral, headingAngle(args_));
    }
    void gfxPresentFrame() override {
        GameRaceDisplay::gfxPresentFrame();
        QApplication::processEvents();
        if (lastRate_ != gfxFrameRateText()) {
            lastRate_ = gfxFrameRateText();
            std::printf("%s frames per second\n", lastRate_.c_str());
            std::fflush(stdout);
        }
        bool open = false;
        for (QWidget* w : QApplication::topLevelWidgets()) open = open || w->isVisible();
        if (!open ||
            (args_.seconds > 0 && winTimeGetTime() - start_ >= uint32_t(args_.seconds * 1000)))
            raceLoopRequestEnd(1);
    }

  private:
    struct FrameCar {
        int32_t slot, distance, lateral;
    };
    const Args& args_;
    int32_t cars_;
    std::vector<FrameCar> frameCars_;
    uint32_t start_;
    std::string lastRate_;
};

class Racing : public ShellServices {
  public:
    int isRacing() override { return 1; }
};

int runLive(const Args& a) {
    // Driving lines for the field, from the circuit's folder.
    if (fileChdir(libHomeDir()) != 0 || fileChdir(("TRACKS\\" + a.track).c_str()) != 0 ||
        lineLoadAll() != 0) {
        std::fprintf(stderr, "raceview: the driving lines of %s could not be loaded\n",
                     a.track.c_str());
        return 1;
    }
    fileChdir(libHomeDir());
    uiQtApp();
    auto screen = displayMakeQtScreen();
    displaySetScreen(screen.get());
    std::string error;
    if (!raceviewOpenDisplay(a.fullScreen ? DISPLAY_FULL_SCREEN : DISPLAY_WINDOW, &error)) {
        std::fprintf(stderr, "raceview: %s\n", error.c_str());
        return 1;
    }
    const int32_t cars = std::max({a.cars, a.car + 1, 1});
    PlainField field;
    LiveSession session(a, cars);
    Racing shell;
    const RaceServices game = raceServices();
    RaceServices services = game;
    services.display = &session;
    services.cameras = &session;
    worldSetParts(&field);
    raceSetServices(services);
    shellSetServices(&shell);
    plainPlaceField(cars, 1000, kLiveSpacing, kLiveSpeed, kLiveSpeedSpread);
    raceLoopSyncTickPhase(0);
    const int failed = RunDrivingSession();
    shellSetServices(nullptr);
    raceSetServices(game);
    worldSetParts(nullptr);
    raceviewCloseDisplay();
    displaySetScreen(nullptr);
    if (failed) {
        std::fprintf(stderr, "raceview: the session could not be started\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Args args;
    if (int status = parse(argc, argv, args)) return status < 0 ? 0 : status;
    char real[PATH_MAX];
    if (!::realpath(args.home.c_str(), real)) {
        std::fprintf(stderr, "raceview: home folder %s: %s\n", args.home.c_str(),
                     std::strerror(errno));
        return 1;
    }
    fsMapDrive(kHomeDrive, real);
    fsSetCurrentDrive(kHomeDrive);
    osResetDriveSlots();
    if (libInit() != 0) {
        std::fprintf(stderr, "raceview: %s is not a home tree the support library can start on\n",
                     real);
        return 1;
    }
    gameStartUp();
    optLoadFile(); // the defaults when there is none; its detail ranks reach the detail control
    std::string error;
    if (!raceviewLoad(args.track, args.cars, &error)) {
        std::fprintf(stderr, "raceview: %s\n", error.c_str());
        return 1;
    }
    const int status = args.live ? runLive(args) : writeFrame(args);
    raceviewUnload();
    return status;
}
