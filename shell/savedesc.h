// SAVEDESC - what a saved game holds, as the description pane of the Open
// dialog shows it before the file is opened: its name, mode, session,
// circuit, the season standings of a championship and the race figures of
// a race under way or over (see savedesc.cpp).
#pragma once

#include "sim/sessionblock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The names the pane looks up: the current track list's display names and
// the current roster's drivers by car index (1-39).
struct SavedGameNames {
    std::vector<std::string> tracks;
    std::function<std::string(int32_t car)> driver;
};

// The pane's text (CR LF lines) for a file's session block. Every value of
// the block is bounded before it is used: a field size outside 0-40 is held
// to it, a season standing whose car index is 0 or not a roster entry is
// left out, a circuit beyond the list gives no Track line.
std::string SavedGameDescription(const std::string& name, std::span<const uint8_t, kSessionBlockBytes> block,
                                 const SavedGameNames& names);

// The session block of the saved game at a host path: the 16-byte header
// of version 100 and the whole block behind it; nothing otherwise.
std::optional<std::vector<uint8_t>> SavedGameBlockAt(const std::string& hostPath);

// The leader's race time as the pane writes it: m:ss.t (negative as 0).
std::string SavedGameRaceTime(int32_t ms);
