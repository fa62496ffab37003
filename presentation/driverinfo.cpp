// DRIVERINFO - the chase view's driver information (see driverinfo.h).
#include "presentation/driverinfo.h"

#include "graphics/display.h"
#include "graphics/font.h"
#include "presentation/cockpit.h"
#include "presentation/msgline.h"
#include "sim/car.h"
#include "sim/ringorder.h"
#include "sim/session.h"

#include <cstdio>

namespace {

constexpr int32_t kFont = 2;
constexpr uint8_t kText = 35, kSecond = 36, kRedline = 62, kRedlineSecond = 72;
constexpr int32_t kRedlineRpm = 13100;

// posX, gearX are left edges, while rpmRight and speedRight are right edges; row is the y shared
// by the rpm, gear and speed.
struct InfoLayout {
    int32_t posX, posY, rpmRight, gearX, speedRight, row;
};
constexpr InfoLayout kLow{2, 2, 93, 237, 198, 182};
constexpr InfoLayout kHigh{3, 3, 186, 477, 396, 437};

// layout points at one of the two constants above, so it is never null, even before loading or
// after a reset.
struct InfoState {
    bool enabled = false;
    const InfoLayout* layout = &kLow;
};
InfoState d;

// The start x is right minus the text's width, so extra digits grow to the left and the unit stays
// put.
void rightAligned(const char* text, int32_t right, int32_t y, uint8_t colour) {
    fontDrawText(text, right - fontTextWidth(text, kFont), y, colour, kFont);
}

} // namespace

int hudLoadDriverInfo() {
    d.enabled = true;
    d.layout = gfxRaceScreenMode() == RACE_MODE_HIGH ? &kHigh : &kLow;
    return 0;
}

void hudFreeDriverInfo() { d = InfoState{}; }

bool hudDriverInfoEnabled() { return d.enabled; }

std::string driverInfoGearName(int32_t gear) {
    if (gear < 1 || gear > 6) return "";
    return std::to_string(gear) + ordinalSuffix(gear) + " gear";
}

// The limit itself counts as red: 13099 gives 35 and 36, 13100 gives 62 and 72.
void driverInfoRpmColours(int32_t rpm, uint8_t& colour, uint8_t& second) {
    const bool red = rpm >= kRedlineRpm;
    colour = red ? kRedline : kText;
    second = red ? kRedlineSecond : kSecond;
}

void hudDrawDriverInfo() {
    if (!d.enabled || !fontLoaded()) return;
    const InfoLayout& l = *d.layout;
    const GaugeRecord& g = cockpitDrawGauges();
    char text[32];
    const CarRecord* player = raceRoots().player;
    const int32_t type = sessionType();
    // The null and range tests come first because the index subscripts the position map below.
    if (player && type >= kSessionTimedQual && player->index >= 0 && player->index < kCarSlots) {
        // The map counts from 0, so an entry of 0 is shown as place 1.
        const int32_t place = racePositionMap()[size_t(player->index)] + 1;
        std::snprintf(text, sizeof text, "%d%s", int(place), ordinalSuffix(place));
        fontSetSecondColour(kSecond);
        fontDrawText(text, l.posX, l.posY, kText, kFont);
    }
    const int32_t rpm = dashValue(g, 1);
    uint8_t colour = kText, second = kSecond;
    driverInfoRpmColours(rpm, colour, second);
    // The second colour is font state rather than an argument, so it must be set before the text
    // is drawn.
    fontSetSecondColour(second);
    std::snprintf(text, sizeof text, "%d %s", int(rpm), "rpm");
    rightAligned(text, l.rpmRight, l.row, colour);
    // Back to the normal second colour, or the gear and speed would keep 72 after a redline rpm.
    fontSetSecondColour(kSecond);
    const std::string gear = driverInfoGearName(dashValue(g, 6));
    fontDrawText(gear.c_str(), l.gearX, l.row, kText, kFont);
    std::snprintf(text, sizeof text, "%d %s", int(dashValue(g, 5)), "mph");
    rightAligned(text, l.speedRight, l.row, kText);
}
