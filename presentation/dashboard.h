// DASHBOARD - the 36 items of the cockpit's instrument list: warning lights,
// setting bars, digit groups, the gear, the boost dial and the tachometer,
// each with the test that says whether it changed since the display buffer
// being drawn last showed it and the routine that redraws it; the keys that
// change car settings during the race; the values the chase view's overlay
// reads (see dashboard.cpp).
//
// State: the layout of the resolution, the warning lights' blink counter and
// the snapshot of options 41 and 42 taken when the art was loaded. The items
// are drawn on the main thread; the keys are read on the simulation tick.
#pragma once

#include "graphics/fbprim.h"
#include "presentation/dashlayout.h"

#include <cstdint>

// What the instruments show, gathered on the simulation tick (fields in the
// order of the saved copies).
struct GaugeRecord {
    int32_t alarm, fuelLow, engineHot;
    int32_t fuel, rpm;
    int32_t speed;    // speed reading / 10
    int32_t lapTime;  // ms
    int32_t fuelLaps; // dashboard mode 2 only
    int32_t temperature;
    int32_t boost; // at least 0
    int16_t mode;  // option 42: 0 speed, 1 rpm, 2 laps of fuel in the big display
    int16_t gear, frontBar, rearBar, brakeBias;
    int16_t tachIndex; // -1 none lit
    int16_t boostSetting;
    bool operator==(const GaugeRecord&) const = default;
};

// The two drawing operations of every item: restore a rectangle from the
// dashboard picture, stamp a cockpit-roll sprite with its top-left at (x, y).
class DashCanvas {
public:
    virtual ~DashCanvas() = default;
    virtual void restore(const GfxRect& rect) = 0;
    virtual void stamp(int32_t sprite, int32_t x, int32_t y) = 0;
    // The sprite's size (the tachometer restores its segments by it).
    virtual int32_t spriteWidth(int32_t sprite) = 0;
    virtual int32_t spriteHeight(int32_t sprite) = 0;
};

// Picks the layout (false low resolution, true 640x480), restarts the
// blink counter and snapshots options 41 and 42.
void dashSetup(bool high);
const DashLayout& dashCurrentLayout();
// Options 41 or 42 differ from the snapshot.
bool dashOptionsChanged();

// The tachometer segment of an rpm: -1 below half the first threshold.
int32_t dashTachIndex(const DashLayout& layout, int32_t rpm);

// One frame of the instrument list: every item whose test reports a change
// (every item on a redraw: the buffer does not hold the static art's
// instruments yet) is drawn in table order. prev is the copy the buffer
// being drawn last showed. Returns the number of items listed.
int32_t dashDrawInstruments(const GaugeRecord& now, const GaugeRecord& prev, bool redraw, DashCanvas& canvas);

// The dashboard keys of a simulation tick: boost setting, anti-roll bars,
// brake bias, dashboard mode (D) and option 41 (W); none while the race
// chat's entry is open.
void dashHandleKeys();

// A value of the frame's gauge copy for the chase view's overlay: 0 fuel,
// 1 rpm, 4 engine temperature, 5 speed / 10, 6 gear, 8 boost setting,
// 9 boost; others 0.
int32_t dashValue(const GaugeRecord& record, int32_t kind);

// Back to the low resolution and a fresh blink counter (tests).
void dashReset();
