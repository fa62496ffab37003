// DASHBOARD - the instrument items (see dashboard.h).
//
// Every item compares the frame's gauge copy with the copy the display
// buffer being drawn last showed, so a value that changes once is drawn into
// each buffer once. Digit cells are drawn one by one: a cell is restored from
// the dashboard picture and stamped only when its digit changed.
#include "presentation/dashboard.h"

#include "sim/options.h"
#include "sim/raceservices.h"
#include "sim/setup.h"

#include <algorithm>
#include <array>

namespace {

struct DashState {
    const DashLayout* layout = &dashLayout(false);
    int32_t blink = 1; // the warning lights' counter, shared by both
    int32_t cockpitExtra = 0, dashMode = 0; // options 41 and 42 when the art was loaded
};
DashState d;

GfxRect rectOf(int32_t item) {
    const DashItemRect& r = d.layout->items[size_t(item)];
    return {r.left, r.top, r.right, r.bottom};
}

void restoreItem(DashCanvas& canvas, int32_t item) { canvas.restore(rectOf(item)); }
void stampItem(DashCanvas& canvas, int32_t item, int32_t sprite) {
    const DashItemRect& r = d.layout->items[size_t(item)];
    canvas.stamp(sprite, r.left, r.top);
}

// The sprites a group of count cells shows for value: the digit sets' first
// sprite + digit, or -1 for a blank (restored only) cell. Leading zeros are
// blank up to `blankable` cells; the last digit always shows; a first digit
// above 9 shows as 0.
constexpr int32_t kBlank = -1;
std::array<int32_t, 4> groupSprites(int32_t value, int32_t count, int32_t blankable, int32_t firstSprite) {
    std::array<int32_t, 4> digits{};
    int32_t v = std::max(value, 0);
    for (int32_t i = count - 1; i > 0; --i) {
        digits[size_t(i)] = v % 10;
        v /= 10;
    }
    digits[0] = v > 9 ? 0 : v;
    std::array<int32_t, 4> sprites{};
    bool leading = true;
    for (int32_t i = 0; i < count; ++i) {
        leading = leading && digits[size_t(i)] == 0 && i < blankable && i < count - 1;
        sprites[size_t(i)] = leading ? kBlank : firstSprite + digits[size_t(i)];
    }
    return sprites;
}

// Draws the cells whose sprite changed (all of them when forced).
void drawGroup(DashCanvas& canvas, int32_t firstCell, int32_t count, int32_t blankable, int32_t firstSprite,
               int32_t value, int32_t previous, bool force) {
    const auto now = groupSprites(value, count, blankable, firstSprite);
    const auto before = groupSprites(previous, count, blankable, firstSprite);
    for (int32_t i = 0; i < count; ++i) {
        if (!force && now[size_t(i)] == before[size_t(i)]) continue;
        restoreItem(canvas, firstCell + i);
        if (now[size_t(i)] != kBlank) stampItem(canvas, firstCell + i, now[size_t(i)]);
    }
}

// Blanking: first digit of 3, first two of 3 or 4; the third of four too
// except in the fuel group.
constexpr int32_t kBlankThree = 2, kBlankFour = 3, kBlankFuel = 2;

void drawLight(DashCanvas& canvas, int32_t item, bool on, int32_t sprite) {
    if (on) {
        if (++d.blink > 14) d.blink = 1;
        if (d.blink > 7) {
            stampItem(canvas, item, sprite);
            return;
        }
    }
    restoreItem(canvas, item);
}

void drawBar(DashCanvas& canvas, int32_t item, int32_t setting) {
    stampItem(canvas, item, kSprBar);
    GfxRect rest = rectOf(item);
    rest.left += d.layout->barStep * setting;
    if (rest.left < rest.right) canvas.restore(rest);
}

// The tachometer: falling, the segments above the new one are restored and
// the new one's back-step below it stamped again; rising, the segments from
// the old one up are stamped; on a redraw everything from segment 0.
void drawTachometer(DashCanvas& canvas, int32_t old, int32_t now) {
    const TachSegment* seg = d.layout->tach;
    int32_t start = old;
    if (now < old) {
        for (int32_t i = old; i > now; --i) {
            const int32_t sprite = kSprTachometer + i;
            canvas.restore({seg[i].x, seg[i].y, seg[i].x + canvas.spriteWidth(sprite),
                            seg[i].y + canvas.spriteHeight(sprite)});
        }
        start = now >= 0 ? std::max(now - seg[now].backStep, -1) : old;
    }
    for (int32_t i = start + 1; i <= now; ++i) canvas.stamp(kSprTachometer + i, seg[i].x, seg[i].y);
}

struct Frame {
    const GaugeRecord& now;
    const GaugeRecord& prev;
    bool redraw;
    bool modeChanged() const { return now.mode != prev.mode; }
};

bool changed(int32_t item, const Frame& f) {
    const GaugeRecord &n = f.now, &p = f.prev;
    if (item == kItemFuelLaps && n.mode != 2) return false;
    if (f.redraw) return true;
    switch (item) {
    case kItemAlarm: return n.alarm || n.alarm != p.alarm;
    case kItemFuelLow: return n.fuelLow || n.fuelLow != p.fuelLow;
    case kItemEngineHot: return n.engineHot || n.engineHot != p.engineHot;
    case kItemMode: return f.modeChanged();
    case kItemFrontBar: return n.frontBar != p.frontBar;
    case kItemRearBar: return n.rearBar != p.rearBar;
    case kItemBrakeBias: return n.brakeBias != p.brakeBias;
    case kItemTemperature: return n.temperature != p.temperature;
    case kItemBoost: return f.modeChanged() || n.boost != p.boost;
    case kItemSpeed: return f.modeChanged() || n.speed != p.speed;
    case kItemFuel: return n.fuel != p.fuel;
    case kItemLapTime: return n.lapTime != p.lapTime;
    case kItemGear: return n.gear != p.gear;
    case kItemFuelLaps: return f.modeChanged() || n.fuelLaps != p.fuelLaps;
    case kItemBoostSetting: return n.boostSetting != p.boostSetting;
    case kItemTachometer: return n.tachIndex != p.tachIndex;
    default: return true; // items without a test: item 7 runs every frame, cells draw nothing
    }
}

// Clears the big display's other cells before it shows another value.
void clearBigDisplay(DashCanvas& canvas) {
    restoreItem(canvas, kItemSeparator);
    restoreItem(canvas, kItemBig);
}

void draw(int32_t item, const Frame& f, DashCanvas& canvas) {
    const GaugeRecord &n = f.now, &p = f.prev;
    const bool high = d.layout->width > 320;
    const bool force = f.redraw || f.modeChanged();
    switch (item) {
    case kItemAlarm: stampItem(canvas, item, n.alarm ? kSprAlarmOn : kSprAlarmOff); break;
    case kItemFuelLow: drawLight(canvas, item, n.fuelLow != 0, kSprFuelLow); break;
    case kItemEngineHot: drawLight(canvas, item, n.engineHot != 0, kSprEngineHot); break;
    case kItemMode:
        restoreItem(canvas, item);
        stampItem(canvas, item, n.mode == 0 ? kSprModeSpeed : n.mode == 1 ? kSprModeRpm : kSprModeLaps);
        break;
    case kItemFrontBar: drawBar(canvas, item, n.frontBar); break;
    case kItemRearBar: drawBar(canvas, item, n.rearBar); break;
    case kItemBrakeBias: drawBar(canvas, item, n.brakeBias); break;
    case kItemBig:
        if (n.mode != 1 || !(force || n.rpm != p.rpm)) break;
        if (force) restoreItem(canvas, kItemSeparator);
        drawGroup(canvas, kItemBig, 4, kBlankFour, kSprBigDigit, n.rpm / 10, p.rpm / 10, force);
        break;
    case kItemTemperature:
        drawGroup(canvas, kItemTemperature, 3, kBlankThree, high ? kSprSmallDigitB : kSprSmallDigitA,
                  n.temperature, p.temperature, f.redraw);
        break;
    case kItemBoost:
        drawGroup(canvas, kItemBoost + 1, 3, kBlankThree, kSprSmallDigitA, n.boost * 10, p.boost * 10, force);
        break;
    case kItemSpeed:
        drawGroup(canvas, kItemSpeed, 3, kBlankThree, kSprSmallDigitB, n.speed, p.speed, f.redraw);
        if (n.mode != 0) break;
        if (force) clearBigDisplay(canvas);
        drawGroup(canvas, kItemBig + 1, 3, kBlankThree, kSprBigDigit, n.speed, p.speed, force);
        break;
    case kItemFuel:
        drawGroup(canvas, kItemFuel, 4, kBlankFuel, kSprSmallDigitA, n.fuel, p.fuel, f.redraw);
        break;
    case kItemLapTime: {
        const auto clock = [](int32_t ms) { return (ms / 60000 % 10) * 100 + ms / 1000 % 60; };
        drawGroup(canvas, kItemLapTime, 3, 0, kSprSmallDigitB, clock(n.lapTime), clock(p.lapTime), f.redraw);
        drawGroup(canvas, kItemLapTime + 3, 3, 0, kSprSmallDigitB, n.lapTime % 1000, 0, true);
        break;
    }
    case kItemGear:
        restoreItem(canvas, item);
        stampItem(canvas, item, n.gear >= 0 && n.gear <= 9 ? kSprBigDigit + n.gear : kSprBlankDigit);
        break;
    case kItemFuelLaps:
        if (force) clearBigDisplay(canvas);
        drawGroup(canvas, kItemBig + 1, 3, kBlankThree, kSprBigDigit, n.fuelLaps, p.fuelLaps, force);
        break;
    case kItemBoostSetting: stampItem(canvas, item, kSprBoostDial + std::clamp<int32_t>(n.boostSetting, 0, 9)); break;
    case kItemTachometer: drawTachometer(canvas, f.redraw ? -1 : p.tachIndex, n.tachIndex); break;
    default: break; // cells that other items draw into
    }
}

} // namespace

void dashSetup(bool high) {
    d.layout = &dashLayout(high);
    d.blink = 1;
    d.cockpitExtra = getOption(0, OPT_COCKPIT_EXTRA);
    d.dashMode = getOption(0, OPT_DASH_PAGE);
}

const DashLayout& dashCurrentLayout() { return *d.layout; }

bool dashOptionsChanged() {
    return getOption(0, OPT_COCKPIT_EXTRA) != d.cockpitExtra || getOption(0, OPT_DASH_PAGE) != d.dashMode;
}

int32_t dashTachIndex(const DashLayout& layout, int32_t rpm) {
    int32_t i = 0;
    while (i < layout.tachCount && layout.tach[i].threshold < rpm) ++i;
    if (i == layout.tachCount) return layout.tachCount - 1;
    const int32_t p = i > 0 ? layout.tach[i - 1].threshold : 0;
    return rpm >= p + (layout.tach[i].threshold - p) / 2 ? i : i - 1;
}

int32_t dashDrawInstruments(const GaugeRecord& now, const GaugeRecord& prev, bool redraw, DashCanvas& canvas) {
    const Frame f{now, prev, redraw};
    std::array<int32_t, kDashItems> list{};
    int32_t count = 0;
    for (int32_t item = 0; item < kDashItems; ++item)
        if (changed(item, f)) list[size_t(count++)] = item;
    for (int32_t i = 0; i < count; ++i) draw(list[size_t(i)], f, canvas);
    return count;
}

void dashHandleKeys() {
    const RaceServices& s = raceServices();
    if (s.chat->chatEntryOpen()) return;
    RaceKeys& keys = *s.keys;
    // Scan codes of each pair, the lower key first.
    struct Pair {
        int32_t down, up;
        void (*step)(int32_t by);
    };
    static constexpr Pair kPairs[] = {
        {37, 38, [](int32_t by) { setupSetBoost(setupGetBoost() + by); }},               // K, L
        {12, 13, [](int32_t by) { setupSetAntiRollBar(0, setupGetAntiRollBar(0) + by); }}, // -, =
        {26, 27, [](int32_t by) { setupSetAntiRollBar(1, setupGetAntiRollBar(1) + by); }}, // [, ]
        {39, 40, [](int32_t by) { setupSetBrakeBias(setupGetBrakeBias() + by); }},       // ;, '
    };
    for (const Pair& pair : kPairs) {
        for (const int32_t by : {-1, 1}) {
            if (!keys.keyPressed(by < 0 ? pair.down : pair.up)) continue;
            keys.keyFlush();
            pair.step(by);
            break;
        }
    }
    constexpr int32_t kKeyD = 32, kKeyW = 17;
    if (keys.keyPressed(kKeyD)) {
        keys.keyFlush();
        setOption(0, OPT_DASH_PAGE, (getOption(0, OPT_DASH_PAGE) + 1) % 3);
    }
    if (keys.keyPressed(kKeyW)) {
        keys.keyFlush();
        setOption(0, OPT_COCKPIT_EXTRA, getOption(0, OPT_COCKPIT_EXTRA) ? 0 : 1);
    }
}

int32_t dashValue(const GaugeRecord& r, int32_t kind) {
    switch (kind) {
    case 0: return r.fuel;
    case 1: return r.rpm;
    case 4: return r.temperature;
    case 5: return r.speed;
    case 6: return r.gear;
    case 8: return r.boostSetting;
    case 9: return r.boost;
    default: return 0;
    }
}

void dashReset() {
    d = DashState{};
}
