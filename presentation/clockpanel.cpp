// CLOCKPANEL - the race clock panel (see clockpanel.h).
//
// The panel stands at the top left (x 12, 32 while a two-player race runs;
// y 1) or the top right (x 308 less the icon's width, y 3) of the 320x200
// layout, both doubled in the 640x480 one. At the left the clock follows
// the icon; at the right it ends where the icon begins.
#include "presentation/clockpanel.h"

#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/viewport.h"
#include "presentation/stamps.h"
#include "sim/pits.h"
#include "sim/racelink.h"

#include <cstdio>

namespace {

constexpr int32_t kFont = 3;
constexpr uint8_t kColour = 35;
constexpr int32_t kBlinkPhase = 3;

struct Blink {
    uint8_t count = 0;
    uint8_t phase = 0;
    bool visible = true;
} blink;

void step() {
    if (blink.count == 0) {
        blink.visible = true;
        return;
    }
    if (blink.phase > 0) --blink.phase;
    if (blink.phase > 0) return;
    --blink.count;
    if (blink.count > 4) blink.count = 3;
    blink.phase = kBlinkPhase;
    blink.visible = !blink.visible;
}

} // namespace

std::string standClockText(int32_t clock) {
    const int32_t seconds = clock < 0 ? 0 : clock / 30;
    char text[24];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%02d:%02d", int(seconds / 60), int(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%01d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                      int(seconds % 60));
    return text;
}

void standDrawClockPanel(int32_t flags, const ClockPanelLink& link) {
    const bool high = gfxRaceScreenMode() == RACE_MODE_HIGH;
    const int32_t scale = high ? 2 : 1;
    const bool twoPlayer = raceTwoPlayer();
    const bool erase = !(flags & kClockPanelKeep) && !twoPlayer;
    const SpriteRoll* roll = stampRaceRoll();
    const PackedSprite* icon =
        roll && size_t(kStampLinkIndicator) < roll->sprites.size() ? &roll->sprites[size_t(kStampLinkIndicator)] : nullptr;
    const int32_t iconWidth = icon ? icon->width : 0, iconHeight = icon ? icon->height : 0;
    const bool left = flags & kClockPanelLeft;
    const int32_t x = left ? (twoPlayer ? 32 : 12) * scale : 308 * scale - iconWidth;
    const int32_t y = (left ? 1 : 3) * scale;
    if (link.clockShown && !pitTimerShown()) {
        const std::string text = standClockText(link.clock);
        const int32_t width = fontTextWidth(text.c_str(), kFont);
        const int32_t tx = left ? x + iconWidth : x - width;
        if (erase) hudRestoreRect(tx, y, width, high ? 22 : 12);
        fontDrawText(text.c_str(), tx, y, kColour, kFont);
    }
    if (icon && link.up && link.errors <= kClockPanelMaxErrors && blink.visible)
        stampDraw(viewDrawTarget(), x, y, *roll, kStampLinkIndicator);
    else if (erase && icon)
        hudRestoreRect(x, y, iconWidth, iconHeight);
    step();
}

void standBlinkIndicator() {
    ++blink.count;
    blink.visible = !blink.visible;
    blink.phase = kBlinkPhase;
}

bool standIndicatorVisible() { return blink.visible; }

void standResetClockPanel() { blink = Blink{}; }
