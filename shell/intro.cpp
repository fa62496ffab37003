// The intro.
//
// A pass replays the intro's recording from its oldest frame on the game's
// tick, 30 a second, two ticks a replay frame (a half frame, then the full
// one), with the cameras of the schedule; after the last frame the screen
// goes black, the title picture ("hcopy.pcx" in the 640x480 race mode, else
// "copy.pcx") shows for half a second and the next pass begins. Each tick
// the window events are pumped and the keys, the mouse and the joystick
// buttons scanned; a press ends the intro (presses before it began do not
// count). The steps run on the main thread on a clock of their own, as the
// replay window's do: nothing else runs while the intro plays.
//
// State: none between calls; the pass is local to RunIntroSequence. The
// replay buffer is the intro's own (700000 bytes) and is freed at the end.
#include "shell/intro.h"

#include "graphics/display.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "graphics/present.h"
#include "graphics/view.h"
#include "graphics/viewport.h"
#include "input_sound/input.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/win/process.h"
#include "presentation/camera.h"
#include "presentation/cockpit.h"
#include "presentation/replay.h"
#include "presentation/replayfile.h"
#include "presentation/replayplay.h"
#include "presentation/replayscene.h"
#include "shell/splash.h"
#include "sim/options.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/lib.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr IntroCamera kSchedule[] = {
    {0, 8, 0},    {186, 13, 3},  {238, 15, 2},  {288, 15, 6},  {336, 4, 8},    {390, 18, 9},
    {488, 16, 4}, {538, 16, 10}, {690, 16, 11}, {740, 16, 10}, {792, 16, 8},   {850, 13, 0},
    {954, 4, 3},  {1304, 4, 5},  {1508, 13, 9}, {1704, 6, 0},
};

constexpr auto kTick = std::chrono::microseconds(1000000 / 30);

// The game's stage: the replay player and the replay camera.
class GameIntroStage : public IntroStage {
  public:
    void selectCamera(int32_t car, int32_t mode) override {
        // The recording may hold fewer cars than the schedule names: the
        // camera changes all the same, on the car followed so far.
        if (car < replayCarsPerFrame()) replaySetFollowedCar(car);
        replaySetCameraId(mode);
        replayCameraChanged();
    }
    void halfFrame() override {
        replaySavePrevFrame();
        replayStep();
        replayBuildHalfFrame();
    }
    void fullFrame() override { replayBuildFullFrame(); }
    void feedMusic() override {
        sndTick(); // the back end's service first: what it played frees a buffer
        musicFeed();
    }
    void startMusic() override { musicStart(); }
    bool musicPlaying() override { return ::musicPlaying(); }
};

// The music on the sound driver, opened without a box when it is not open
// (the race tells of a missing device); true when the intro opened the driver.
bool openMusic() {
    const bool opened = !sndIsReady();
    if (opened) sndInitQuietly();
    sndApplyVolumes();
    const int32_t volume = fxMulDiv(sndGroupVolume(kGroupMusic), 127, 100) << 8;
    if (sndIsReady()) musicOpen(sndDriverHandle(), volume);
    return opened && sndIsReady();
}

// Whether a key, a mouse button or a joystick button went down since the last test.
bool skipPressed() {
    keyScan();
    const bool key = keyAnyPressed() != 0;
    const bool mouse = mouseAnyPressed() != 0;
    joyButtonEdges();
    const bool joy = joyButtonsPressed() != 0;
    return key || mouse || joy;
}

// The events of one tick; true when the intro is to end.
bool tickOver(std::chrono::steady_clock::time_point& next) {
    next += kTick;
    std::this_thread::sleep_until(next);
    QApplication::processEvents();
    return skipPressed() || winQuitPosted(nullptr) || QCoreApplication::closingDown();
}

void drawFrame() {
    replayPublishFrame();
    replayDrawScene();
    gfxPresentFrame();
}

void blankFrame() {
    viewRefreshDrawTarget();
    const ImageBuffer frame = viewDrawTarget();
    for (int32_t y = 0; y < frame.height; ++y)
        std::fill_n(frame.pixels + size_t(y) * size_t(frame.stride), frame.width, uint8_t{0});
    gfxPresentFrame();
}

// The title picture in the frame with its palette; false when it does not load.
bool showTitle() {
    palSetBlack();
    blankFrame();
    blankFrame();
    fileChdir(libHomeDir());
    viewRefreshDrawTarget();
    ImageBuffer frame = viewDrawTarget();
    uint8_t palette[768];
    const char* name = gfxRaceScreenMode() == RACE_MODE_HIGH ? kTitlePicture : kLowTitlePicture;
    const bool read = pcxLoadIntoBuffer(name, frame, palette) == 0;
    if (!read) return false;
    palSetEntries(0, 256, palette);
    gfxPresentFrame();
    return true;
}

bool readIntroReplay() {
    if (trackEnterCurrentDir() != 0) return false;
    const FileHandle f = fileOpen(kIntroReplay);
    if (f < 0) return false;
    std::vector<uint8_t> bytes(size_t(std::max(fileSize(f), 0)));
    const bool read = !bytes.empty() && fileRead(f, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
    fileClose(f);
    fileChdir(libHomeDir());
    return read && replayDecodeFile(bytes) == 0;
}

} // namespace

std::span<const IntroCamera> introCameraSchedule() { return kSchedule; }

void introStep(IntroPass& pass, IntroStage& stage) {
    if (pass.music) {
        stage.feedMusic();
        if (pass.musicStarted) pass.musicPlaying = stage.musicPlaying();
    }
    for (const IntroCamera& c : kSchedule)
        if (c.frame == pass.frame) stage.selectCamera(c.car, c.mode);
    if (pass.half) {
        stage.halfFrame();
    } else {
        stage.fullFrame();
    }
    pass.half = !pass.half;
    ++pass.frame;
    if (pass.frame == kIntroMusicFrame) {
        pass.musicStarted = pass.musicPlaying = true;
        if (pass.music) stage.startMusic();
    }
    if (pass.frame == kIntroLastFrame && !pass.music) {
        pass.musicPlaying = false;
        pass.musicStarted = true;
    }
}

bool introPassOver(const IntroPass& pass) { return pass.musicStarted && !pass.musicPlaying; }

int RunIntroSequence() {
    errClear();
    if (replayCreateBuffer(1) != 0 || !readIntroReplay()) {
        replayFreeBuffer();
        fileChdir(libHomeDir());
        errFlag = 1;
        return 1;
    }
    // The circuit's colours, for each pass after the title's.
    const std::vector<DdColour> race(palRaceEntries(), palRaceEntries() + 256);
    GameIntroStage stage;
    const bool soundOpened = openMusic();
    cockpitSelectFullScreenViewport();
    spanBuildClipTables();
    auto next = std::chrono::steady_clock::now();
    skipPressed(); // what was pressed before the intro does not end it
    bool skipped = false;
    bool first = true;
    while (!skipped) {
        camReset();
        replayResetPlayback(-1);
        IntroPass pass;
        pass.music = musicIsOpen();
        while (!skipped && !introPassOver(pass)) {
            introStep(pass, stage);
            drawFrame();
            if (first) {
                palFadeIn(race.data()); // the race window opens black
                first = false;
            }
            skipped = tickOver(next);
        }
        musicRewind();
        if (skipped) break;
        if (!showTitle()) {
            errFlag = 1;
            break;
        }
        for (int i = 0; i < 15 && !skipped; ++i) skipped = tickOver(next);
        palSetBlack();
        first = true;
    }
    musicClose();
    if (soundOpened) sndShutdown();
    palFadeOut();
    replayFreeBuffer();
    fileChdir(libHomeDir());
    const int failed = errFlag;
    errClear();
    return failed;
}
