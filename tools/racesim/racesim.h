// racesim - a headless driving session on a generated circuit (see
// racesim.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct RaceSimOptions {
    std::string home;
    std::string track;
    int32_t cars = 10;
    int32_t ticks = -1; // -1: 900, or the race limit with --laps
    int32_t laps = 0;   // 0: run for the ticks alone
    uint32_t seed = 1;
    bool csv = false;
};

// Reads the command line; false with a message on err for anything it does
// not accept (help is not an error: `help` is set).
bool racesimParseArgs(int argc, const char* const* argv, RaceSimOptions* options, bool* help, std::FILE* err);
void racesimUsage(std::FILE* out);

// Runs the race and prints the race clock and the results table (CSV with
// --csv) on out. 0, or 1 after reporting on err.
int racesimRun(const RaceSimOptions& options, std::FILE* out, std::FILE* err);
