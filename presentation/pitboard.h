// PITBOARD - the pit board's pages F1-F9 (no page 6) and their keys: the
// page state, the values each page shows gathered every simulation tick, the
// frame's copy of them, the page keys that change the pit instructions of
// the player's next service stop, and the reset of those instructions (see
// pitboard.cpp).
//
// State: the page state of saved-game module 9 (pitBoardPages, kept beside
// the instructions in the pits module), the shown page, the title hold, the
// gathered pages and their draw copy. Lifecycle: reset with the race art,
// the instructions reset after each service stop and at each session reset.
// Threads: the gather and the keys run on the physics task; the snapshot
// runs on the main thread while the steps are held, and the drawing reads
// only the draw copy.
#pragma once

#include <cstdint>

#include "presentation/msgline.h"
#include "sim/car.h"

constexpr int32_t kPitBoardRows = 40;
// Ticks the title of a page opened by its key stays up.
constexpr int32_t kPitBoardTitleTicks = 75;

// Page 1: the cars ahead and behind (in a race) with their gaps, the own
// lap value, the best value and the lap number.
struct BoardLapPage {
    const CarRecord* ahead;
    const CarRecord* behind;
    int32_t timeAhead, timeBehind;
    int32_t lapsAhead, lapsBehind;
    int32_t own, best, lap;
};
// Page 2: up to 40 rows of the running or timing order; slot 40 marks an
// empty row.
struct BoardStandingsPage {
    int32_t scroll, playerRow, rows;
    int32_t lapsBehind[kPitBoardRows];
    int32_t timeBehind[kPitBoardRows];
    int32_t sessionTime[kPitBoardRows];
    uint8_t out[kPitBoardRows];
    int32_t pit[kPitBoardRows];
    uint8_t slot[kPitBoardRows];
    int32_t follow;
};
// Page 3: fuel in hundredths of a gallon and in tenths (rounded), the
// mileage (hundredths of a mpg, at most 999), laps left and the fill-to.
struct BoardFuelPage {
    int32_t fuel, tenths, mileage, lapsLeft, fillTo;
};
// Page 4: t3, t2, t1 of RF, RR, LR and LF in that order (deg F).
struct BoardTempPage {
    int32_t temp[12];
};
// Page 5: the selected wheel; per wheel the tyre's condition in percent and
// the change, pressure and compound instructions.
struct BoardTyrePage {
    int32_t wheel;
    int32_t condition[4], change[4], pressure[4], compound[4];
};
// Page 7: each wing now and its instruction (hundredths of a degree), and
// the wing the keys adjust.
struct BoardWingPage {
    int32_t front, frontTo, rear, rearTo;
    int32_t selected;
};
// Page 8: the stagger now and its instruction (thousandths of an inch).
struct BoardStaggerPage {
    int32_t now, to;
};
// Page 9: what the next stop will do.
struct BoardStatusPage {
    int32_t fuelLine, tyres, pressure, stagger, compound, wings, repairsNeeded, repairsWanted;
};
struct PitBoardValues {
    BoardLapPage lap;
    BoardStandingsPage standings;
    BoardFuelPage fuel;
    BoardTempPage temps;
    BoardTyrePage tyres;
    BoardWingPage wings;
    BoardStaggerPage stagger;
    BoardStatusPage status;
};

// Race art loading: no page asked for or shown, the title hold -1, the
// standings placed automatically, the first wheel. Returns 0.
int32_t initPitBoard();
// The F-keys: page n asked for (the standings placed anew, the title up), or
// the asked page closed.
void pitBoardOpenPage(int32_t page);
void pitBoardClosePage();
// The asked page's values, each unpaused simulation tick; the title hold
// counts down.
void pitBoardGather();
// Frame start: the asked page becomes the shown one and its values the draw
// copy.
void pitBoardSnapshot();
// The shown page's keys (Space, Enter, slash, full stop, comma), at most one
// per call, when no function key was pressed in the tick.
void handlePitBoardKeys();
// The instructions as the car stands, with a full tank and four new tyres.
void pitBoardResetInstructions();

int32_t pitBoardShownPage();
int32_t pitBoardTitleHold();
const PitBoardValues& pitBoardGathered();
const PitBoardValues& pitBoardDrawCopy();

// The pit board and the message line as the race's service.
class GamePitBoard : public RaceMessageLine {
public:
    int32_t pitBoardOpenPage() override;
    void pitBoardOpen(int32_t page) override;
    void pitBoardClose() override;
    void handlePitBoardKeys() override;
    void pitBoardGather() override;
    void pitBoardSnapshot() override;
    void pitBoardResetInstructions() override;
    void pitBoardDraw() override;
};
