// MSGLINE - the race message line: one short message at a time centred on
// the race screen (pit and flag instructions, penalties, failures, the
// placing at the end, toggle confirmations). A new message replaces the
// shown one when its number reaches the shown one's threshold; the shown one
// lives for its display time in simulation ticks (see msgline.cpp).
//
// State: the shown message (-1 none), its remaining ticks and its text. Posted and counted down on
// the simulation tick, drawn by the frame; the frame reads the text while
// the simulation is held.
#pragma once

#include "sim/raceservices.h"

#include <cstdint>

constexpr int32_t kMsgCount = 27;
constexpr int32_t kMsgToggle = 6, kMsgFailure = 18, kMsgFinished = 21;

void msgLinePost(int32_t message);
// Message 6 or 18 with a text of the caller's (kept, not copied: the callers
// pass their constant texts).
void msgLineShowToggle(const char* text);
void msgLineFailure(const char* text);
// "Stay Behind #" with the car number of the car in that slot (message 4),
// only while no message above 4 is shown.
void msgLineStayBehind(int32_t slot);
// "You finished <place> of <field>" (message 21), the field being the cars
// that started.
void msgLineFinished(int32_t place);
void msgLineClear();
void msgLineTick();
// Font 2, centred, a quarter down the screen.
void msgLineDraw();

// The shown message (-1 none), its remaining ticks and its text.
int32_t msgLineShown();
int32_t msgLineTicksLeft();
const char* msgLineText();

// "st", "nd", "rd" or "th" for a place.
const char* ordinalSuffix(int32_t n);

// The message line as the race's message service.
class RaceMessageLine : public RacePitBoard {
public:
    void msgLineShowToggle(const char* text) override;
    void msgLinePost(int32_t messageId) override;
    void msgLineStayBehind(int32_t slot) override;
    void msgLineFinished(int32_t place) override;
    void msgLineTick() override;
    void msgLineClear() override;
    void msgLineDraw() override;
};
