// MSGLINE - the race message line (see msgline.h).
#include "presentation/msgline.h"

#include "graphics/display.h"
#include "graphics/font.h"
#include "sim/car.h"
#include "sim/roster.h"
#include "sim/stand.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <mutex>

namespace {

// ticks is the time on show. threshold is the lowest message number that may replace this one
// while it is up.
struct Message {
    const char* text; // null: written when posted
    int32_t ticks, threshold;
};
// Indexed by message number, so row order is the priority order. A threshold equal to the row's
// own number lets a message renew itself and yield to later rows; 0 lets any message replace it.
constexpr Message kMessages[kMsgCount] = {
    {"Press ESC", 45, 0},
    {"Pit Radio Out", 45, 1},
    {"Waiting for field", 15, 2},
    {"Pit Closed", 15, 3},
    {"Stay Behind #__", 15, 4}, // the car number written over "__" when posted
    {"Stay Behind Pace Car", 15, 5},
    {nullptr, 15, 6}, // a toggle text
    {"Pit Open", 75, 7},
    {"One Lap Until Green", 75, 8},
    {"Exceeded 80 mph In Pit", 75, 9},
    {"Entered Closed Pit", 75, 10},
    {"Passed Under Yellow", 75, 11},
    {"BLACK FLAG - You Must Pit", 120, 12},
    {"No Fuel", 75, 13},
    {"Blown Tire", 75, 14},
    {"Damaged Wheel", 75, 15},
    {"Blown Engine", 75, 16},
    {"Damaged Engine", 75, 17},
    {nullptr, 75, 18}, // a failure text
    {"Race Over", 75, 19},
    {"You Won!", 75, 20},
    {"", 120, 21}, // the finishing text, "You finished <place> of <field>"
    {"Towing", 45, 22},
    {"You Are Disqualified", 120, 23},
    {"Pit Crew Is Stupid", 45, 0},
    {"Pit Crew Is Smart", 45, 0},
    {"Shields At Maximum!", 45, 0},
};
constexpr uint8_t kMessageColour = 158, kTextSecondColour = 36;

// text points at a table entry, at one of the two buffers here or at a caller's string. toggle and
// failure keep the pointer without copying, so those strings must outlive their time on show.
struct LineState {
    int32_t shown = -1;
    int32_t ticks = 0;
    const char* text = nullptr;
    const char* toggle = "";
    const char* failure = "";
    char stayBehind[24] = "Stay Behind #__";
    char finished[38] = ""; // the place and field fit 37 characters
};
LineState s;
// Posted and counted down by the simulation task, drawn by the frame.
std::mutex lock;

const char* textOf(int32_t n) {
    switch (n) {
    case kMsgToggle: return s.toggle;
    case kMsgFailure: return s.failure;
    case kMsgStayBehindCar: return s.stayBehind;
    case kMsgFinished: return s.finished;
    default: return kMessages[n].text;
    }
}

// Expects the lock to be held, as does clear(); the mutex is not recursive, so the public
// functions call these two and not each other. While "Pit Open" (7) is up, "Pit Closed" (3) is
// dropped, and posting 7 again restarts its 75 ticks.
void post(int32_t n) {
    if (n < 0 || n >= kMsgCount) return;
    if (s.shown >= 0 && n < kMessages[s.shown].threshold) return;
    s.shown = n;
    s.ticks = kMessages[n].ticks;
    s.text = textOf(n);
}

void clear() {
    s.shown = -1;
    s.ticks = 0;
    s.text = nullptr;
}

} // namespace

void msgLinePost(int32_t n) {
    const std::lock_guard hold(lock);
    post(n);
}

void msgLineShowToggle(const char* text) {
    const std::lock_guard hold(lock);
    s.toggle = text ? text : "";
    post(kMsgToggle);
}

void msgLineFailure(const char* text) {
    const std::lock_guard hold(lock);
    s.failure = text ? text : "";
    post(kMsgFailure);
}

void msgLineStayBehind(int32_t slot) {
    // The number is looked up before locking, which keeps the roster call out of the locked
    // section. A slot out of range leaves the number empty.
    const std::string number = slot >= 0 && slot < kCarSlots ? standCarNumberText(rosterCarNumber(slot)) : "";
    const std::lock_guard hold(lock);
    // Stricter than post(): the last rows have threshold 0 and would give way there, but here any
    // higher-numbered message on show stays.
    if (s.shown > kMsgStayBehindCar) return;
    std::snprintf(s.stayBehind, sizeof s.stayBehind, "Stay Behind #%.2s", number.c_str());
    post(kMsgStayBehindCar);
}

void msgLineFinished(int32_t place) {
    const int32_t cars = std::clamp(carSessionSetup().carCount, 1, int32_t{kCarSlots});
    int32_t field = 0;
    // Counts from slot 1 and leaves out cars that did not start: with carCount 20 and two such
    // cars the field is 17.
    for (int32_t slot = 1; slot < cars; ++slot) field += raceCar(slot)->reasonOut != kReasonDns;
    const std::lock_guard hold(lock);
    std::snprintf(s.finished, sizeof s.finished, "You finished %d%s of %d", int(place), ordinalSuffix(place), int(field));
    post(kMsgFinished);
}

void msgLineClear() {
    const std::lock_guard hold(lock);
    clear();
}

void msgLineTick() {
    const std::lock_guard hold(lock);
    // A message of 45 ticks is cleared by the 45th call after its posting.
    if (s.shown >= 0 && --s.ticks <= 0) clear();
}

void msgLineDraw() {
    if (!fontLoaded()) return;
    char text[kFontMaxText + 1];
    {
        const std::lock_guard hold(lock);
        if (s.shown < 0 || !s.text) return;
        // Copied under the lock because a post may rewrite the buffer behind s.text; the slower
        // drawing then runs without holding up the simulation.
        std::snprintf(text, sizeof text, "%s", s.text);
    }
    const DisplayGeometry& g = gfxDisplay();
    fontSetSecondColour(kMessageColour);
    fontDrawText(text, (g.width - fontTextWidth(text, 2)) / 2, fontHeight(2) / 2 + g.height / 4, kMessageColour, 2);
    // The second colour is font state that outlasts this call, so it is set to the value other
    // text expects.
    fontSetSecondColour(kTextSecondColour);
}

int32_t msgLineShown() {
    const std::lock_guard hold(lock);
    return s.shown;
}
int32_t msgLineTicksLeft() {
    const std::lock_guard hold(lock);
    return s.ticks;
}
// The pointer may lead into a buffer that a later post rewrites, so callers should use it at once.
const char* msgLineText() {
    const std::lock_guard hold(lock);
    return s.shown >= 0 ? s.text : nullptr;
}

const char* ordinalSuffix(int32_t n) {
    const int32_t v = n < 0 ? -n : n;
    // A tens digit of 1 overrides the last digit: 11, 12 and 113 take "th", while 21 takes "st".
    if (v / 10 % 10 == 1) return "th";
    switch (v % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

// The leading :: picks the free function; without it each method would call itself without end.
void RaceMessageLine::msgLineShowToggle(const char* text) { ::msgLineShowToggle(text); }
void RaceMessageLine::msgLinePost(int32_t messageId) { ::msgLinePost(messageId); }
void RaceMessageLine::msgLineStayBehind(int32_t slot) { ::msgLineStayBehind(slot); }
void RaceMessageLine::msgLineFinished(int32_t place) { ::msgLineFinished(place); }
void RaceMessageLine::msgLineTick() { ::msgLineTick(); }
void RaceMessageLine::msgLineClear() { ::msgLineClear(); }
void RaceMessageLine::msgLineDraw() { ::msgLineDraw(); }
