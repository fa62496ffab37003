// The Verite board's chip library, in software: the board and its chip are a
// model in memory, and every call is written to the board's command log
// ("start", "stop", "mode 0x80008 1024x768", ...), which is how tests see what
// the engine asked of the board. The board can be set absent: the chip then
// does not start. So far the library offers what the engine's start-up and
// shut-down need: starting and stopping the chip and setting its display
// mode. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VlibBoard {
    bool present = true;
};

// A new board (as set) with an empty log.
void vlibReset(const VlibBoard& board = {});

// Starts the chip: false when there is no board.
bool vlibChipStart();
void vlibChipStop();
bool vlibChipRunning();
// The display: mode word, size and bits per pixel of the front and back surfaces.
void vlibSetDisplay(uint32_t modeWord, int32_t width, int32_t height, int32_t bits);

const std::vector<std::string>& vlibLog();
