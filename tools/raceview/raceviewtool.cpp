// raceview - draws the race view of a generated circuit with a field of cars
// on its grid: once into a PNG file (headless), or live in a window with the
// cars moving, printing the frame rate.
#include "tools/raceview/raceviewtool.h"

#include "presentation/camera.h"
#include "presentation/carset.h"
#include "presentation/cockpit.h"
#include "presentation/flaglight.h"
#include "presentation/lapbox.h"
#include "presentation/mirrors.h"
#include "presentation/particles.h"
#include "presentation/pitboard.h"
#include "presentation/pitboarddraw.h"
#include "presentation/raceview.h"
#include "presentation/replay.h"
#include "presentation/replayfile.h"
#include "presentation/replayplay.h"
#include "presentation/replayscene.h"
#include "presentation/stamps.h"

#include "graphics/detail.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/present.h"
#include "graphics/remap.h"
#include "platform/display/screen.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/app.h"
#include "platform/win/clock.h"
#include "shell/startup.h"
#include "sim/lines.h"
#include "sim/damage.h"
#include "sim/options.h"
#include "sim/plainfield_testing.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/racetick.h"
#include "sim/track.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "support/fgmem.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/outfile.h"
#include "support/packing.h"
#include "support/shellsvc.h"
#include "support/wrap.h"

#include <QApplication>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
        "       raceview [--home DIR] [--track NAME] --replay FILE.rpy --frame K [--view V]\n"
        "                [--follow N] --out FILE.png\n"
        "  --home DIR       the game's home tree (default: the current folder)\n"
        "  --track NAME     the circuit under TRACKS (default: LAKEVIEW)\n"
        "  --out FILE.png   draw one frame and write it as a PNG file\n"
        "  --live           run a session of plain-driven cars and show it in a window\n"
        "  --distance FT    (--out) eye position along the lap in feet (default: the line)\n"
        "  --lateral FT     (--out) eye position across the track in feet (default: 0)\n"
        "  --heading DEG    look this many degrees left of the track direction\n"
        "  --car N          the eye in the cockpit of car N (0 = pole; live: 0 = the leader,\n"
        "                   default the last car); N = --cars is the pace car ahead of the\n"
        "                   pole (--out)\n"
        "  --view V         cockpit, chase, tv1 or tv2: the view that follows the car\n"
        "                   of --follow (default: cockpit; tv1 with --replay)\n"
        "  --follow N       the car the view follows, numbered as for --car\n"
        "                   (default: --car, else as --car's default)\n"
        "  --cars N         cars in the field, 0-39 (default: 12)\n"
        "  --replay FILE    draw a frame of this replay file (recorded on --track) with the\n"
        "                   view of --view (tv1, tv2, chase or cockpit) on the car of\n"
        "                   --follow, counted from the leader of that frame (default 0)\n"
        "  --frame K        the frame of --replay to draw, numbered from the start of its\n"
        "                   recording, 15 a second (default: the oldest held)\n"
        "  --low            (--out) draw at the low resolution, 320x200\n"
        "  --pit-board N    (--out) draw page N of the pit board (1-9, F1-F9) over the view\n"
        "  --crash-at N     the followed car crashes N world steps (15 a second) before\n"
        "                   the frame (--live: into the session): sparks, a wheel and its\n"
        "                   nose thrown off\n"
        "  --smoke-dirt M   on or off: the Smoke/Dirt detail, sparks, smoke and dust\n"
        "                   (default: as the options file has it)\n"
        "  --skids-paint M  on or off: the Skids/Paint detail, the tyre marks and the\n"
        "                   painted lines on the road (default: as the options file has it)\n"
        "  --damage LEVELS  (--out) the followed car damaged: a level 0-3 for each part from\n"
        "                   part 0 (left front wheel, right front, left rear, right rear,\n"
        "                   the wing halves, the nose, ...), e.g. 2 knocks the left front\n"
        "                   wheel askew, 0000001 dents the nose\n"
        "  --steer DEG      (--out) the followed car's front wheels steered DEG degrees left\n"
        "  --seconds S      how long --live runs (default: until the window closes)\n"
        "  --full-screen    --live in the full-screen display\n"
        "  --help           show this text\n",
        out);
}

struct Args {
    std::string home = ".";
    std::string track = "LAKEVIEW";
    std::string out;
    bool live = false, fullScreen = false, low = false;
    double distanceFt = 0, lateralFt = 0, headingDeg = 0;
    int32_t car = -1, cars = 12;
    std::string viewName; // cockpit, or tv1 with --replay
    RaceViewKind view = kRaceViewCockpit;
    int32_t follow = -1;
    double seconds = 0;
    std::string replay;
    int32_t frame = -1;
    int32_t pitBoard = 0;
    int32_t crashAt = -1;
    std::string smokeDirt, skidsPaint;
    std::string damage;
    double steerDeg = 0;
};

// The damage word of --damage's levels, one digit a part from part 0; false
// for anything else.
bool damageWord(const std::string& levels, uint32_t* word) {
    if (levels.empty() || levels.size() > 16) return false;
    *word = 0;
    for (size_t part = 0; part < levels.size(); ++part) {
        if (levels[part] < '0' || levels[part] > '3') return false;
        *word |= uint32_t(levels[part] - '0') << (2 * part);
    }
    return true;
}

// The detail rows the command line switches, each "on" or "off".
struct DetailSwitch {
    const char* name;
    std::string Args::*value;
    int32_t option;
};
constexpr DetailSwitch kDetailSwitches[] = {{"--smoke-dirt", &Args::smokeDirt, OPT_SMOKE_DIRT},
                                            {"--skids-paint", &Args::skidsPaint, OPT_SKIDS_PAINT}};

// Positions in feet stay well inside the track units' 32 bits.
constexpr double kMaxFeet = 300000;

// 0 to go on, -1 after --help, else the exit status.
int parse(int argc, char** argv, Args& a) {
    const CmdOption options[] = {
        cmdText("--home", &a.home),
        cmdText("--track", &a.track),
        cmdText("--out", &a.out),
        cmdFlag("--live", &a.live),
        cmdFlag("--full-screen", &a.fullScreen),
        cmdFlag("--low", &a.low),
        cmdReal("--distance", &a.distanceFt, -kMaxFeet, kMaxFeet),
        cmdReal("--lateral", &a.lateralFt, -kMaxFeet, kMaxFeet),
        cmdReal("--heading", &a.headingDeg, -360, 360),
        cmdReal("--seconds", &a.seconds, 0, 86400),
        cmdWhole("--car", &a.car, 0, 38),
        cmdText("--view", &a.viewName),
        cmdWhole("--follow", &a.follow, 0, 38),
        cmdWhole("--cars", &a.cars, 0, 39),
        cmdText("--replay", &a.replay),
        cmdWhole("--frame", &a.frame, 0, INT32_MAX),
        cmdWhole("--pit-board", &a.pitBoard, 1, 9),
        cmdWhole("--crash-at", &a.crashAt, 0, kParticleLooseLife),
        cmdText("--smoke-dirt", &a.smokeDirt),
        cmdText("--skids-paint", &a.skidsPaint),
        cmdText("--damage", &a.damage),
        cmdReal("--steer", &a.steerDeg, -45, 45),
    };
    switch (cmdParse("raceview", argc, argv, options, nullptr, stderr)) {
    case CmdResult::Help:
        usage(stdout);
        return -1;
    case CmdResult::Bad:
        return 2;
    case CmdResult::Go:
        break;
    }
    if (a.out.empty() == !a.live) {
        std::fprintf(stderr, "raceview: give either --out FILE.png or --live (see --help)\n");
        return 2;
    }
    if (a.viewName.empty()) a.viewName = a.replay.empty() ? "cockpit" : "tv1";
    const struct {
        const char* name;
        RaceViewKind view;
    } views[] = {{"cockpit", kRaceViewCockpit}, {"chase", kRaceViewChase}, {"tv1", kRaceViewTv1},
                 {"tv2", kRaceViewTv2}};
    const auto named = std::find_if(std::begin(views), std::end(views),
                                     [&](const auto& v) { return a.viewName == v.name; });
    if (named == std::end(views)) {
        std::fprintf(stderr, "raceview: --view takes cockpit, chase, tv1 or tv2, not %s\n",
                     cmdPrintable(a.viewName).c_str());
        return 2;
    }
    a.view = named->view;
    for (const DetailSwitch& d : kDetailSwitches) {
        const std::string& v = a.*d.value;
        if (!v.empty() && v != "on" && v != "off") {
            std::fprintf(stderr, "raceview: %s takes on or off, not %s\n", d.name, cmdPrintable(v).c_str());
            return 2;
        }
    }
    uint32_t word = 0;
    if (!a.damage.empty() && !damageWord(a.damage, &word)) {
        std::fprintf(stderr,
                     "raceview: --damage takes a level 0-3 for each of up to 16 parts, not %s\n",
                     cmdPrintable(a.damage).c_str());
        return 2;
    }
    if ((!a.damage.empty() || a.steerDeg != 0) && (a.live || !a.replay.empty())) {
        std::fprintf(stderr,
                     "raceview: --damage and --steer go with --out on the grid (see --help)\n");
        return 2;
    }
    if (a.frame >= 0 && a.replay.empty()) {
        std::fprintf(stderr, "raceview: --frame goes with --replay (see --help)\n");
        return 2;
    }
    if (!a.replay.empty()) {
        if (a.live) {
            std::fprintf(stderr, "raceview: --replay draws into --out FILE.png, not --live\n");
            return 2;
        }
        return 0; // --follow counts the cars of the replay's frame
    }
    if (a.follow >= 0) a.car = a.follow;
    const bool paceCar = !a.live && a.cars > 0 && a.car == a.cars; // the grid's pace car
    if (a.car >= a.cars && !paceCar) {
        std::fprintf(stderr, "raceview: there is no car %d in a field of %d\n", a.car, a.cars);
        return 2;
    }
    return 0;
}

// The headless display a picture is drawn into.
bool openPictureDisplay(bool low) {
    displayDesktop() = {640, 480}; // the window shows the frame exactly (320x200: centred)
    std::string error;
    if (raceviewOpenDisplayIn(low ? RACE_MODE_LOW : RACE_MODE_HIGH, DISPLAY_WINDOW, &error)) return true;
    std::fprintf(stderr, "raceview: %s\n", error.c_str());
    return false;
}

// Shows the frame drawn, closes the display and saves the picture as --out.
bool savePicture(const Args& a) {
    const PresentResult shown = gfxPresentFrame();
    raceviewCloseDisplay();
    std::vector<uint8_t> png;
    if (shown != PRESENT_SHOWN || !displayEncodePng(displayHeadlessScreen().lastPicture(), &png)) {
        std::fprintf(stderr, "raceview: %s: the picture could not be made\n", a.out.c_str());
        return false;
    }
    std::string error;
    if (!outFileSave(a.out, png, &error)) {
        std::fprintf(stderr, "raceview: %s: %s\n", a.out.c_str(), error.c_str());
        return false;
    }
    return true;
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

int32_t binaryAngle(double degrees) {
    return int32_t(int64_t(degrees / 360.0 * 4294967296.0));
}

int32_t headingAngle(const Args& a) {
    return binaryAngle(a.headingDeg);
}

// The cockpit of a car standing on the grid, drawn as the race frame draws
// it: the view above the dashboard with the mirrors filled on the way, then
// the dashboard and its instruments.
bool drawCockpitFrame(const Args& a) {
    if (cockpitLoadArt() != 0 || mirrorLoadArt() != 0 || hudLoadLapInfo() != 0) {
        std::fprintf(stderr, "raceview: the cockpit art under ROL could not be loaded\n");
        cockpitFreeArt();
        return false;
    }
    const int32_t paint = raceviewCars()[size_t(a.car)].paint;
    cockpitSetBodyColour(carSetPaintColour(paint));
    dashGather();
    cockpitCopyGauges();
    hudLapInfoSnapshot();
    hudFlagLightSnapshot();
    mirrorClear();
    cockpitSelectUpperViewport();
    raceviewDrawCockpit(a.car, headingAngle(a));
    cockpitSelectFullScreenViewport();
    cockpitDrawBitmap();
    mirrorBlit();
    cockpitDraw();
    hudDrawFlagLight();
    hudDrawLapInfo();
    dashDrawEdgePieces();
    hudFreeLapInfo();
    mirrorFreeArt();
    cockpitFreeArt();
    return true;
}

// A pit board page over the frame, as the race frame draws it once the page
// is opened: its values gathered from the car as set up, then drawn.
bool drawPitBoard(int32_t page) {
    if (fontLoadAll() != 0 || initPitBoard() != 0 || pitBoardLoadArt() != 0) {
        std::fprintf(stderr, "raceview: the fonts or the pit board's art under ROL could not be loaded\n");
        fontFreeAll();
        return false;
    }
    // The board's colour table from the circuit's palette, as the game builds
    // it when a race starts.
    palBuildGreyRemap(remapGreyTable, raceviewPalette(), 25, 221, 13, 12);
    pitBoardResetInstructions();
    pitBoardOpenPage(page);
    pitBoardGather();
    pitBoardSnapshot();
    pitBoardDraw();
    pitBoardFreeArt();
    fontFreeAll();
    return true;
}

// A crash of car `car` of the field where it stands, scripted: what the
// collision throws (sparks at the impact, the left front wheel and the nose
// flying off to the left and up) handed to the race's effects as the
// collision hands it.
void throwCrash(int32_t car, int32_t distance, int32_t lateral) {
    constexpr int32_t kAhead = 2 * 6000, kSide = 5 * 6000, kThrow = 9000, kLift = 6000;
    const int32_t at = trackWrap(wrapAdd(distance, kAhead));
    RaceCameras& effects = *raceServices().cameras;
    const int32_t side = wrapAdd(lateral, kSide);
    effects.effectSpawnSparks(at, side);
    LoosePart wheel{};
    wheel.carIndex = car;
    wheel.part = kPartWheelLeftFront;
    wheel.distance = at;
    wheel.lateral = side;
    wheel.vx = kThrow / 3;
    wheel.vy = kThrow;
    wheel.vz = kLift;
    effects.effectSpawnLoosePart(wheel);
    LoosePart nose = wheel;
    nose.part = kPartNose;
    nose.lateral = lateral;
    nose.vy = kThrow / 2;
    effects.effectSpawnLoosePart(nose);
}

// The followed car's crash `steps` world steps before the frame, the
// particles copied for it.
void stageCrash(int32_t car, int32_t steps) {
    const RaceViewCar& c = raceviewCars()[size_t(car)];
    throwCrash(car, c.distance, c.lateral);
    RaceCameras& effects = *raceServices().cameras;
    for (int32_t k = 0; k < steps; ++k) effects.updateParticles();
    effectSnapshot();
    raceviewParticles() = effectDrawn();
}

int writeFrame(const Args& a) {
    if (!openPictureDisplay(a.low)) return 1;
    if (a.crashAt >= 0) stageCrash(std::max(a.car, 0), a.crashAt);
    if (!raceviewCars().empty()) {
        RaceViewCar& followed = raceviewCars()[size_t(std::max(a.car, 0))];
        if (!a.damage.empty()) damageWord(a.damage, &followed.damage);
        followed.steerAngle = binaryAngle(a.steerDeg);
    }
    int32_t distance, lateral;
    eye(a, &distance, &lateral);
    if (a.view != kRaceViewCockpit)
        raceviewDrawView(a.view, std::max(a.car, 0), headingAngle(a));
    else if (a.car >= 0 && !drawCockpitFrame(a))
        return 1;
    else if (a.car < 0)
        raceviewDrawFrame(distance, lateral, headingAngle(a));
    if (a.pitBoard && !drawPitBoard(a.pitBoard)) return 1;
    if (!savePicture(a)) return 1;
    std::printf("%s: %s, %s from %.0f ft\n", a.out.c_str(), a.low ? "320x200 in 640x480" : "640x480", a.track.c_str(),
                distance / kUnitsPerFoot);
    return 0;
}

// The replay file on a host path, read whole.
constexpr off_t kMaxReplayFile = off_t{1} << 28;
bool readReplay(const std::string& path, std::vector<uint8_t>* bytes) {
    const int fd = fsOpenRegular(path, O_RDONLY);
    struct stat st {};
    const char* why = nullptr;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = fsErrorText(errno);
    } else if (st.st_size > kMaxReplayFile) {
        why = "too large for a replay file";
    } else {
        bytes->resize(size_t(st.st_size));
        size_t got = 0;
        for (ssize_t n; got < bytes->size(); got += size_t(n))
            if ((n = ::read(fd, bytes->data() + got, bytes->size() - got)) <= 0) break;
        if (got != bytes->size()) why = "the replay file could not be read";
    }
    if (fd >= 0) ::close(fd);
    if (!why) return true;
    std::fprintf(stderr, "raceview: %s: %s\n", cmdPrintable(path).c_str(), why);
    return false;
}

// The slot of the car `place` places behind the leader in the frame at the
// play cursor, -1 when the frame holds fewer cars.
int32_t replayCarInPlace(int32_t place) {
    const ReplayFrameView frame = replayDecode(replayPlayCursor());
    for (int32_t k = 0; k < frame.cars; ++k) {
        const ReplayCarPose car = replayDecodeCar(frame.carEntries() + size_t(k) * kReplayCarBytes);
        if (!car.empty && place-- == 0) return car.slot;
    }
    return -1;
}

// Frame K of the replay file through the replay scene, from the camera of
// the view on the car followed. The replay buffer is sized to the file.
int drawReplayFrame(const Args& a) {
    std::vector<uint8_t> bytes;
    if (!readReplay(a.replay, &bytes)) return 1;
    const std::string name = cmdPrintable(a.replay);
    memSetAvail(int32_t(std::max<size_t>(bytes.size() + 1, kReplayMinBytes)));
    errClear();
    if (replayCreateBuffer(0) != 0 || replayDecodeFile(bytes) != 0) {
        std::fprintf(stderr, "raceview: %s: not a replay file of this car set\n", name.c_str());
        return 1;
    }
    const int32_t oldest = replayOldestFrameNumber(), newest = replayNewestFrameNumber();
    if (packGetI32(replayBlock().data() + 4) < packGetI32(bytes.data() + 4))
        std::fprintf(stderr, "raceview: %s: the frames after frame %d are damaged or cut short and were not read\n",
                     name.c_str(), newest);
    const int32_t frame = a.frame < 0 ? oldest : a.frame;
    if (frame < oldest || frame > newest) {
        std::fprintf(stderr, "raceview: %s holds frames %d to %d, not %d\n", name.c_str(), oldest, newest, frame);
        return 1;
    }
    replaySeek(frame);
    const int32_t slot = replayCarInPlace(std::max(a.follow, 0));
    if (slot < 0) {
        std::fprintf(stderr, "raceview: frame %d of %s has no car %d\n", frame, name.c_str(), a.follow);
        return 1;
    }
    const struct {
        RaceViewKind view;
        int32_t camera, list;
    } cameras[] = {{kRaceViewCockpit, kCamInCar, 0}, {kRaceViewChase, kCamChase, 0},
                   {kRaceViewTv1, kCamTv1, 0}, {kRaceViewTv2, kCamTv2, 1}};
    const auto* camera = std::find_if(std::begin(cameras), std::end(cameras),
                                      [&](const auto& c) { return c.view == a.view; });
    camSelect(camera->camera, camera->list);
    replaySetCameraId(camera->camera);
    replaySetFollowedCar(slot);
    replayBuildFullFrame();
    replayPublishFrame();
    if (!openPictureDisplay(false)) return 1;
    replayDrawScene();
    // The frame's flags stamped over it, as the replay window shows them.
    if (stampLoadRolls() != 0) {
        std::fprintf(stderr, "raceview: the race stamps under ROL could not be loaded\n");
        raceviewCloseDisplay();
        return 1;
    }
    const DisplayGeometry& d = gfxDisplay();
    replayDrawFlagLight({d.width, d.height, d.stride, 0, d.framePixels});
    stampFreeRolls();
    if (!savePicture(a)) return 1;
    std::printf("%s: 640x480, %s replay frame %d of %d-%d, %s on car %d\n", a.out.c_str(), a.track.c_str(),
                frame, oldest, newest, a.viewName.c_str(), slot);
    return 0;
}

// The live view runs a real session: the race loop, its physics thread and
// the race tick on the timer, with a plain-driven field (each car holds the
// race line at its own speed). Each frame draws the view from the chosen
// car's snapshot with the other cars where their snapshots stand. The views
// are the tool's own; the particles are the race's (RaceEffects), moved by
// the world steps.
class LiveSession : public GameRaceDisplay, public RaceCameras {
  public:
    LiveSession(const Args& a, int32_t cars) : args_(a), cars_(cars), start_(winTimeGetTime()) {}

    // In the frame's held section: no step changes the snapshots meanwhile,
    // and the frame draws this copy even while steps run inside it. The
    // crash of --crash-at is thrown here, the world steps being held.
    void effectSnapshot() override {
        if (args_.crashAt >= 0 && !crashed_ && raceClockMs() >= int64_t{args_.crashAt} * 1000 / 15) {
            int32_t distance = 0, lateral = 0;
            if (raceviewFieldPosition(followedSlot(), &distance, &lateral)) {
                throwCrash(followedSlot(), distance, lateral);
                crashed_ = true;
            }
        }
        raceviewTakeFieldSnapshot();
    }
    void drawCockpitView(const ViewState&) override {
        raceviewDrawField(args_.view, followedSlot(), headingAngle(args_));
    }
    void updateParticles() override { effects_.updateParticles(); }
    void effectInterpolate() override { effects_.effectInterpolate(); }
    void effectSpawnSparks(int32_t distance, int32_t lateral) override { effects_.effectSpawnSparks(distance, lateral); }
    void effectSpawnFlame(int32_t distance, int32_t lateral) override { effects_.effectSpawnFlame(distance, lateral); }
    void effectSpawnLoosePart(const LoosePart& part) override { effects_.effectSpawnLoosePart(part); }
    void effectSpawnSmoke(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) override {
        effects_.effectSpawnSmoke(distance, lateral, vx, vy);
    }
    void effectSpawnDust(int32_t distance, int32_t lateral, int32_t vx, int32_t vy) override {
        effects_.effectSpawnDust(distance, lateral, vx, vy);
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
    // By default the last car of the field, with the field ahead of it.
    int32_t followedSlot() const { return args_.car >= 0 ? args_.car + 1 : cars_; }

    const Args& args_;
    int32_t cars_;
    uint32_t start_;
    std::string lastRate_;
    RaceEffects effects_;
    bool crashed_ = false;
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
    if (!uiHasDisplay()) {
        std::fprintf(stderr, "raceview: --live needs a display, and there is none (DISPLAY is not set)\n");
        return 1;
    }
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

int raceviewMain(int argc, char** argv) {
    Args args;
    if (int status = parse(argc, argv, args)) return status < 0 ? cmdFinish("raceview", 0) : status;
    std::string why;
    if (!fsMapUserFolder(kHomeDrive, args.home, &why)) {
        std::fprintf(stderr, "raceview: home tree %s: %s\n", args.home.c_str(), why.c_str());
        return 1;
    }
    fsSetCurrentDrive(kHomeDrive);
    osResetDriveSlots();
    if (libInit() != 0) {
        std::fprintf(stderr, "raceview: %s is not a home tree the support library can start on%s%s\n",
                     args.home.c_str(), libProblem().empty() ? "" : ": ",
                     cmdPrintable(libProblem()).c_str());
        return 1;
    }
    gameStartUp();
    // A missing or refused gameopts.cfg is a first start: the defaults, and
    // its error flag must not fail the loads that follow. Its detail ranks
    // reach the detail control.
    if (optLoadFile() != 0) errClear();
    bool switched = false;
    for (const DetailSwitch& d : kDetailSwitches) {
        const std::string& v = args.*d.value;
        if (v.empty()) continue;
        setOption(0, d.option, v == "on" ? 1 : 0);
        switched = true;
    }
    if (switched) detailApplySettings();
    std::string error;
    if (!raceviewLoad(args.track, args.replay.empty() ? args.cars : 0, &error)) {
        std::fprintf(stderr, "raceview: %s\n", error.c_str());
        return 1;
    }
    const int status = args.live ? runLive(args) : !args.replay.empty() ? drawReplayFrame(args) : writeFrame(args);
    replayFreeBuffer();
    raceviewUnload();
    return cmdFinish("raceview", status);
}
