// CLOCKPANEL - the race clock panel of the race overlay: the race clock as
// minutes and seconds, and the link indicator (race stamp 61) that shows
// while a two-player session's link is up, blinking when a login arrives
// (see clockpanel.cpp).
//
// State: the indicator's blink count, phase and visibility. Drawn by the
// overlay every frame on the main thread; the values of the link come from
// the two-player session's caller.
#pragma once

#include <cstdint>
#include <string>

// What the panel shows of the two-player session.
struct ClockPanelLink {
    bool clockShown; // the race clock runs
    int32_t clock;   // counting 30 a second
    bool up;         // the link is up
    int32_t errors;  // the link's error count
};

// Flags of the overlay layout: the panel at the left (else the right), and
// no background erased.
constexpr int32_t kClockPanelLeft = 1, kClockPanelKeep = 2;
// Above this many link errors the indicator is not shown.
constexpr int32_t kClockPanelMaxErrors = 6;

// "%02d:%02d" below an hour, else "%01d:%02d:%02d", of a clock counting 30
// a second.
std::string standClockText(int32_t clock);
// Places and draws the clock (hidden while the pit-stop timer shows) and the
// indicator into the current drawing target, then takes the blink step.
// While a two-player race runs nothing is erased and the left panel sits
// further in.
void standDrawClockPanel(int32_t flags, const ClockPanelLink& link);
// One more blink: the count up, the indicator toggled, a 3-frame phase.
void standBlinkIndicator();
// The indicator's visibility as the blink step left it.
bool standIndicatorVisible();
// Not blinking, visible (tests, session start).
void standResetClockPanel();
