// SAVEMODULES - the race's handlers of a saved game in module order (see
// savemodules.cpp).
#pragma once

#include <span>

#include "sim/savegame.h"

// The 13 entries: the session block, weekend, setup, weather, race clock,
// the race display's modules 5-8 (through the instruments service), the
// pit board's pages (9), then pit stop, race and flags.
std::span<const SaveModule, kSaveModuleCount> raceSaveModules();

// The field size and race length of a file saved with these handlers: false
// when the file is missing or not of a race file's length.
struct RaceShape;
bool raceSavedShape(const char* name, RaceShape* shape);
