// The saved-game side of the main window's File commands: what the session
// block of a file names, and host paths in the game's file layer (see
// fileops.cpp; the commands are torvaWindow's, their dialog opensavedlg.h).
#pragma once

#include "sim/sessionblock.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What the shell takes from a saved game's session block.
struct SavedGameHead {
    int32_t gameType = 0;
    int32_t phase = 0;
    int32_t track = 0; // index in the track list
};
// The block's type, phase and circuit, or nothing when it names a game type
// other than a single race or a championship season, a phase outside the weekend's 0-8 or a circuit
// beyond the tracks of this list.
std::optional<SavedGameHead> SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes> block, int32_t tracks);

// The file layer's name of a host path ("C:\SAVED\RACE.RAC"): on the drive
// whose folder holds it, else on the one drive kept for other folders (the
// last free one, mapped to the file's folder each time). Empty when the
// folder does not exist or no drive is free.
std::string GamePathOf(const std::string& hostPath);

// The name a chosen saved game is written under: "." and extension ("rac"
// or "cmp") added unless it ends in either (after another one too,
// "race.txt.rac"; a trailing '.' takes it).
std::string SavedGameName(const std::string& chosen, const char* extension);

// The host folder saved files are offered in: the home tree's SAVED (the
// home tree itself without one; empty when neither resolves).
QString SavedFolder();
