// DASHLAYOUT - where the cockpit's pieces stand on the race screen in either
// resolution: the dashboard's top row, the 36 instrument items, the
// tachometer segments and the cockpit roll's entries. The game draws with
// these tables and the data generator sizes the cockpit art to them, so the
// art and the instruments cannot drift apart. Constant data only.
#pragma once

#include <array>
#include <cstdint>

// Entries of the cockpit roll ("CPIT.ROL", "HCPIT.ROL").
enum CockpitSprite : int32_t {
    kSprShade = 0,         // darkens the view under it (option 41)
    kSprBodywork = 1,      // the car-coloured cockpit sides, every frame
    kSprBigDigit = 2,      // big digits 0-9: 2-11
    kSprBlankDigit = 12,   // an unlit big digit cell (gear -1, neutral)
    kSprSmallDigitA = 13,  // small digits, set A: 13-22
    kSprSmallDigitB = 23,  // small digits, set B: 23-32
    kSprAlarmOn = 33,
    kSprAlarmOff = 34,
    kSprFuelLow = 35,
    kSprEngineHot = 36,
    kSprModeLaps = 37,     // dashboard mode 2
    kSprModeRpm = 38,      // mode 1
    kSprModeSpeed = 39,    // mode 0
    kSprBar = 40,
    kSprDashOverlay = 41,  // over the dashboard picture, car colours
    kSprEdgeLeft = 42,
    kSprEdgeRight = 43,
    kSprBoostDial = 44,    // 44 + boost setting 1..9: 45-53
    kSprTachometer = 54,   // segment i: 54 + i
    kSprLapDigit = 82,     // lap box glyphs and borders: 82-106
    kSprFlag = 107,        // flag light frames: 107-202
    kCockpitSprites = 203,
};

struct DashItemRect {
    int16_t left, top, right, bottom; // right and bottom exclusive
};
constexpr int32_t kDashItems = 36;

struct TachSegment {
    int16_t x, y;
    int32_t threshold; // rpm at which the segment is reached
    int16_t backStep;  // segments redrawn below it when the bar falls to it
};

struct DashLayout {
    int32_t width, dashTop, dashHeight;
    std::array<DashItemRect, kDashItems> items;
    const TachSegment* tach;
    int32_t tachCount;
    int32_t barStep;
    // Where the cockpit pieces go.
    int32_t bodyworkY, shadeX, shadeY;
    int32_t edgeLeftX, edgeRightX, edgeDy;
    // The mirrors: each picture's size and the columns of it shown at
    // (mirrorLeftX or mirrorRightX, mirrorTop); the rows of sky, the row scale.
    int32_t mirrorWidth, mirrorHeight, mirrorShown, mirrorLeftX, mirrorRightX, mirrorTop;
    int32_t mirrorSkyRows, mirrorRowScale;
};

// Item numbers of the instrument list.
enum DashItem : int32_t {
    kItemAlarm = 0, kItemFuelLow = 1, kItemEngineHot = 2, kItemMode = 3,
    kItemFrontBar = 4, kItemRearBar = 5, kItemBrakeBias = 6,
    kItemBig = 7,         // big digit cells 7-10, separator cell 11
    kItemSeparator = 11,
    kItemTemperature = 12, // cells 12-14
    kItemBoost = 15,       // label cell 15, digit cells 16-18
    kItemSpeed = 19,       // cells 19-21
    kItemFuel = 22,        // cells 22-25
    kItemLapTime = 26,     // cells 26-31
    kItemGear = 32, kItemFuelLaps = 33, kItemBoostSetting = 34, kItemTachometer = 35,
};

// false: the low resolution (320x200), true: 640x480.
const DashLayout& dashLayout(bool high);
