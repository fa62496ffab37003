// LAPBOX - the lap information box at the top left of the race screen: up
// to three lines by session type (position, last and best lap, the gaps to
// the cars ahead and behind), built when the player's lap data changes,
// drawn with the cockpit roll's glyphs and borders every frame and hidden
// 120 simulation ticks after its last update (see lapbox.cpp).
//
// State: the three lines and their glyphs, the box width, visibility, the
// simulation tick of the last update and the lap data it was built from.
// Main thread only; the car records are read in the frame's held section.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the lines are built from.
struct LapBoxFacts {
    int32_t sessionType;
    int32_t position;            // 1-based; 0 none
    bool hasTime;                // the player has a lap time (qualifying)
    int32_t lastLap, bestLap;    // ms, -1 none
    int32_t lapsToGo;
    int32_t qualLaps;            // laps of a qualifying by laps
    bool qualComplete;           // the timed qualifying is over
    struct Neighbour {
        bool present;
        std::string number;
        int32_t laps, time; // the gap: laps apart, else ms
    } ahead, behind;
};
using LapBoxLines = std::array<std::string, 3>;

// The lines of a session; remembered is the first lap of a qualifying by
// laps, written when it is shown with one lap to go.
LapBoxLines lapBoxLines(const LapBoxFacts& facts, int32_t& remembered);

// A line as glyphs (at most 20): cockpit-roll sprites (-1 none) and widths.
struct LapBoxGlyphs {
    int32_t count = 0, total = 0;
    std::array<int32_t, 20> sprite{}, width{};
};
LapBoxGlyphs lapBoxGlyphs(const std::string& line, int32_t lineIndex, int32_t sessionType, bool high);
// The box width for lines of these totals, and the tabs moved so the values
// line up (testing and practice) or end at the right margin (race).
int32_t lapBoxLayout(std::array<LapBoxGlyphs, 3>& lines, int32_t sessionType, bool high);

// Picks the layout; the box starts hidden and is built on its first draw.
int hudLoadLapInfo();
void hudFreeLapInfo();
// The player's lap data as the frame's held section sees it.
void hudLapInfoSnapshot();
// Every frame of either view: rebuilt when that data changed.
void hudDrawLapInfo();
// Hidden until the next update (race start).
void hudHideLapInfo();

// The box's words in saved games: visible, visible drawn, ticks since the
// update, visible before, two buffer counts (not kept: 0). Setting them
// builds the lines from the player's data as it stands and keeps the
// visibility and age restored.
std::array<int32_t, 6> hudLapInfoWords();
void hudSetLapInfoWords(const std::array<int32_t, 6>& words);
