// COCKPIT - the cockpit art, the gauge record and the instrument pass (see
// cockpit.h).
//
// Each display buffer keeps what it showed: with two buffers the frame being
// drawn last showed the copy before the previous one, so the items compare
// the draw copy with that one. Until every buffer has been drawn once since
// an invalidation, everything is drawn.
#include "presentation/cockpit.h"

#include "presentation/flaglight.h"

#include "graphics/display.h"
#include "graphics/fbprim.h"
#include "graphics/objload.h"
#include "graphics/remap.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/racelink.h"
#include "sim/raceservices.h"
#include "sim/setup.h"
#include "sim/physics.h"
#include "sim/track.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int32_t kMaxBuffers = 3;
constexpr int32_t kShownRunningAfterMs = 5000;
// Used as a divisor, not as a bit count.
constexpr int32_t kSmoothingShift = 512;
// Both the scale of the ratio and the smallest fuel sum it is divided by, so an empty sum cannot
// divide by zero.
constexpr int32_t kRatioFloor = 776;

struct CockpitState {
    std::unique_ptr<SpriteRoll> roll;
    std::vector<uint8_t> pictureBytes;
    ImageBuffer picture{};
    bool high = false;
    GaugeRecord live{}, drawn{};
    std::array<GaugeRecord, kMaxBuffers> previous{};
    int32_t buffers = 2, buffersDrawn = 0;
    int32_t speedSum = 0, speedAvg = 0, fuelSum = 0, fuelAvg = 0, ratio = 0;
    // The first three entries are fixed; cockpitSetBodyColour replaces the other five.
    std::array<uint8_t, 8> colours{48, 49, 50, 0, 1, 2, 3, 4};
    Viewport* full = nullptr;
    Viewport* upper = nullptr;
    std::optional<std::array<int32_t, 4>> restoredFuel; // taken by the next art load
};
CockpitState c;

// Needs a loaded roll; the drawing entry points return early without one.
const PackedSprite& sprite(int32_t k) { return c.roll->sprites[size_t(k)]; }

// The instruments draw into the frame: stamps through the sprite draw,
// restores from the dashboard picture.
class FrameCanvas : public DashCanvas {
public:
    void restore(const GfxRect& rect) override { gfxCopyBackdropRect(rect); }
    void stamp(int32_t k, int32_t x, int32_t y) override {
        gfxDrawSpriteClipped(sprite(k), viewDrawTarget(), x, y, clip());
    }
    int32_t spriteWidth(int32_t k) override { return sprite(k).width; }
    int32_t spriteHeight(int32_t k) override { return sprite(k).height; }
    static GfxRect clip() {
        const DashLayout& l = dashCurrentLayout();
        return {0, 0, l.width, l.dashTop + l.dashHeight};
    }
};

void drawColoured(int32_t k, int32_t x, int32_t y) {
    gfxDrawSpriteMapped(sprite(k), viewDrawTarget(), x, y, FrameCanvas::clip(), c.colours);
}

// With n buffers, the one being drawn was last filled n frames ago, and that frame's copy is
// previous[n - 1].
const GaugeRecord& previousForBuffer() {
    return c.previous[size_t(std::clamp(c.buffers, 1, kMaxBuffers) - 1)];
}

// Works with nothing loaded too. The pushed viewport is selected before the pop, and the backdrop
// is unset before the picture bytes it points to are released.
void freeArt() {
    if (c.upper) {
        viewSelectViewport(c.upper);
        viewPopViewport();
    }
    c.upper = c.full = nullptr;
    gfxSetBackdrop(nullptr, 0);
    c.roll.reset();
    c.pictureBytes.clear();
    c.picture = {};
}

} // namespace

int cockpitLoadArt() {
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    std::unique_ptr<SpriteRoll> roll;
    std::unique_ptr<PackedSprite> dash;
    // The order of the tests matters: the dashboard is read only after the roll loaded, and both
    // pointers are dereferenced only once they are known to be set.
    if (fileChdir(libHomeDir()) != 0 || !(roll = rollLoad(high ? "ROL\\HCPIT.ROL" : "ROL\\CPIT.ROL")) ||
        !(dash = rollLoadSprite(high ? "ROL\\HDASH.STP" : "ROL\\DASH.STP")) || cockpitUseArt(std::move(*roll), *dash) != 0) {
        freeArt();
        errFlag = 1;
        return 1;
    }
    return 0;
}

int cockpitUseArt(SpriteRoll roll, const PackedSprite& dashboard) {
    // The old art goes first, so a roll that is too short leaves nothing loaded.
    freeArt();
    if (roll.sprites.size() < size_t(kCockpitSprites)) return 1;
    c.high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    c.buffersDrawn = 0;
    dashSetup(c.high);
    hudSetFlagLightPosition(c.high);
    // Restored words serve one load only; the reset below makes the next load start from zeros
    // again.
    cockpitSetFuelWords(c.restoredFuel.value_or(std::array<int32_t, 4>{}));
    c.restoredFuel.reset();
    c.buffers = std::clamp(raceServices().display->displayBufferCount(), 1, kMaxBuffers);
    const DashLayout& l = dashCurrentLayout();
    c.roll = std::make_unique<SpriteRoll>(std::move(roll));
    c.pictureBytes.assign(size_t(l.width) * size_t(l.dashHeight), 0);
    c.picture = {l.width, l.dashHeight, l.width, 0, c.pictureBytes.data()};
    // The dashboard is unpacked once into a plain picture whose row 0 is screen row dashTop, so
    // restores can copy rectangles from it.
    gfxDrawSpriteClipped(dashboard, c.picture, 0, 0, {0, 0, l.width, l.dashHeight});
    gfxSetBackdrop(&c.picture, l.dashTop);
    c.full = viewCurrentViewport();
    c.upper = c.full ? viewPushViewport(0, 0, l.width, l.dashTop) : nullptr;
    // Leaves the full screen selected, whatever the push made current.
    if (c.full) viewSelectViewport(c.full);
    return 0;
}

void cockpitSelectUpperViewport() {
    if (c.upper) viewSelectViewport(c.upper);
}

void cockpitSelectFullScreenViewport() {
    if (c.full) viewSelectViewport(c.full);
}

void cockpitFreeArt() {
    // The roll test keeps a second call, or one after a failed load, from saving the options.
    if (c.roll && dashOptionsChanged() && !raceTwoPlayer()) optSaveFile();
    freeArt();
}

const SpriteRoll* cockpitRoll() { return c.roll.get(); }

// A running average in whole numbers: each tick adds the input and takes off the old average. A
// steady speed of 1024 from zero gives sums 1024 and 2046, averages 2 and 3, and creeps on until
// the average equals the input.
void cockpitSmoothFuel(int32_t speed, int32_t fuelUsed) {
    c.speedSum += speed - c.speedAvg;
    c.speedAvg = c.speedSum / kSmoothingShift;
    c.fuelSum += fuelUsed - c.fuelAvg;
    c.fuelAvg = c.fuelSum / kSmoothingShift;
    // The product is formed in 64 bits. Once settled at speed 1000 and fuel 500 the sums are 512
    // times those, and the ratio is 776 * 1000 / 500 = 1552.
    c.ratio = int32_t(int64_t{kRatioFloor} * c.speedSum / std::max(c.fuelSum, kRatioFloor));
}

std::array<int32_t, 4> cockpitFuelWords() { return {c.speedSum, c.speedAvg, c.fuelSum, c.fuelAvg}; }

void cockpitSetFuelWords(const std::array<int32_t, 4>& w) {
    c.speedSum = w[0];
    c.speedAvg = w[1];
    c.fuelSum = w[2];
    c.fuelAvg = w[3];
    // The ratio is not among the saved words, so it is derived again here.
    c.ratio = int32_t(int64_t{kRatioFloor} * c.speedSum / std::max(c.fuelSum, kRatioFloor));
}

void cockpitRestoreFuelWords(const std::array<int32_t, 4>& words) {
    cockpitSetFuelWords(words);
    // With art loaded the words are already in force, so a set still waiting is dropped lest it
    // overwrite the smoothing at the next load.
    if (c.roll) c.restoredFuel.reset();
    else c.restoredFuel = words;
}

int32_t fuelLapsLeft(int32_t fuel) {
    const int64_t lap = int64_t{trackLapLength()} * 10000 / 6000;
    if (lap == 0) return 0;
    // For a lap length of 6000, lap is 10000; a ratio of 100 and fuel of 1 then give 528000 /
    // 10000 = 52 laps. The result is clamped before it is narrowed.
    const int64_t laps = int64_t{c.ratio} * (int64_t{fuel} * 5280) / lap;
    return int32_t(std::clamp<int64_t>(laps, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t fuelMileage() { return c.ratio; }

int32_t cockpitLapTimeShown(int32_t running, int32_t last) {
    // With a last lap of 80000, a running time of 5000 still shows 80000 and 5001 shows itself.
    return running > kShownRunningAfterMs || last < 0 ? running : last;
}

void dashGather() {
    const PlayerCarPhysics& p = physCar();
    // Comes first because the laps of fuel below are counted with the ratio this updates.
    cockpitSmoothFuel(std::abs(viewLive().speedReading), p.fuelUse);
    GaugeRecord& g = c.live;
    g.fuelLow = physFuelLow();
    g.engineHot = physEngineHot();
    g.alarm = g.fuelLow || g.engineHot || physRpmOverLimit();
    g.frontBar = int16_t(setupGetAntiRollBar(0));
    g.rearBar = int16_t(setupGetAntiRollBar(1));
    g.brakeBias = int16_t(setupGetBrakeBias());
    g.temperature = physEngineTemp();
    g.boost = std::max(physBoostInHg(), 0);
    g.speed = physSpeedReading() / 10;
    g.fuel = physFuelNow();
    g.gear = int16_t(physGearNumber());
    g.boostSetting = int16_t(setupGetBoost());
    g.rpm = physRpm();
    g.tachIndex = int16_t(dashTachIndex(dashCurrentLayout(), g.rpm));
    g.mode = int16_t(getOption(0, OPT_DASH_PAGE));
    // Worked out on this page only; on the others the field keeps its earlier value.
    if (g.mode == 2) g.fuelLaps = fuelLapsLeft(g.fuel);
    const CarRecord* player = raceRoots().player;
    if (player) {
        const bool crossed = player->lineTime != kNoCrossing;
        // Before the first crossing the running time is the race clock itself, and last stays -1
        // until two crossings are known. Crossings at 10000 and 90000 with the clock at 92000 give
        // 2000 running and 80000 last, so 80000 is shown.
        const int32_t running = crossed ? raceClockMs() - player->lineTime : raceClockMs();
        const int32_t last =
            crossed && player->prevLineTime != kNoCrossing ? player->lineTime - player->prevLineTime : -1;
        g.lapTime = cockpitLapTimeShown(running, last);
    }
    dashHandleKeys();
}

void cockpitCopyGauges() { c.drawn = c.live; }
const GaugeRecord& cockpitDrawGauges() { return c.drawn; }

void cockpitDrawBitmap() {
    if (!c.roll) return;
    const DashLayout& l = dashCurrentLayout();
    gfxCopyBackdropRect({0, l.dashTop, l.width, l.dashTop + l.dashHeight});
    drawColoured(kSprDashOverlay, 0, l.dashTop);
    raceServices().pitBoard->pitBoardInvalidate();
}

void cockpitDraw() {
    if (!c.roll) return;
    const DashLayout& l = dashCurrentLayout();
    // Bodywork first, then the optional shade, then the instruments, so that later pieces lie on
    // top.
    drawColoured(kSprBodywork, 0, l.bodyworkY);
    if (getOption(0, OPT_COCKPIT_EXTRA))
        gfxDrawSpriteRemapped(sprite(kSprShade), viewDrawTarget(), l.shadeX, l.shadeY, remapShadeTable);
    FrameCanvas canvas;
    cockpitInstrumentPass(canvas);
}

int32_t cockpitInstrumentPass(DashCanvas& canvas) {
    // Must run before the copies move on. With two buffers, frames 1 and 2 after an invalidation
    // are drawn whole, and frame 3 is compared with frame 1, by then in previous[1].
    const int32_t listed = dashDrawInstruments(c.drawn, previousForBuffer(), c.buffersDrawn < c.buffers, canvas);
    if (c.buffers > 1) {
        // The oldest copy moves first; the other way round one frame would fill two slots.
        if (c.buffers > 2) c.previous[2] = c.previous[1];
        c.previous[1] = c.previous[0];
    }
    c.previous[0] = c.drawn;
    // Stops at the buffer count, which ends the full redraws until the next invalidation.
    c.buffersDrawn = std::min(c.buffersDrawn + 1, c.buffers);
    return listed;
}

void dashDrawEdgePieces() {
    if (!c.roll) return;
    const DashLayout& l = dashCurrentLayout();
    drawColoured(kSprEdgeLeft, l.edgeLeftX, l.dashTop + l.edgeDy);
    drawColoured(kSprEdgeRight, l.edgeRightX, l.dashTop + l.edgeDy);
}

// The previous copies stay as they are; the count alone forces the full redraws.
void cockpitInvalidate() { c.buffersDrawn = 0; }

std::array<uint8_t, 5> cockpitCarColours(int32_t body) {
    body = std::clamp(body, 0, 255);
    // Finds the first colour of the band: bands start at multiples of 5 below 50 and one above
    // them from there on. So 37 gives 35 and 93 gives 91, while 255 gives 251, whose band ends
    // exactly at 255.
    const int32_t b = body < 50 ? body / 5 * 5 : (body - 1) / 5 * 5 + 1;
    switch (b) {
    case 35: return {35, 37, 40, 39, 42};
    case 91: return {91, 92, 93, 109, 110};
    case 156: return {151, 152, 153, 154, 155};
    default: return {uint8_t(b), uint8_t(b + 1), uint8_t(b + 2), uint8_t(b + 3), uint8_t(b + 4)};
    }
}

void cockpitSetBodyColour(int32_t body) {
    const auto band = cockpitCarColours(body);
    std::copy(band.begin(), band.end(), c.colours.begin() + 3);
}

void cockpitReset() {
    // Must come before the state is replaced, while the pushed viewport is still known and can be
    // popped.
    freeArt();
    c = CockpitState{};
    dashReset();
}
