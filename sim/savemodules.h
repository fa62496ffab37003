// SAVEMODULES - the race's handlers of a saved game in module order (see
// savemodules.cpp).
#pragma once

#include <span>

#include "sim/savegame.h"

// The 13 entries: the session block, weekend, setup, weather, race clock,
// an empty entry for each of the race display's modules 5-8 (the window
// layer puts its own in), the pit board's pages, then pit stop, race and
// flags where they exist.
std::span<const SaveModule, kSaveModuleCount> raceSaveModules();

// The field size and race length of a file saved with these handlers: false
// when the file is missing or too short to hold them.
struct RaceShape;
bool raceSavedShape(const char* name, RaceShape* shape);
