// The circuit generator: a small text description of a circuit turned into
// the game's circuit files (geometry, nine driving lines, information file,
// records file). See circuit.cpp for the description language.
#pragma once

#include <string>
#include <vector>

#include "sim/lines.h"
#include "sim/track.h"

// A circuit as the game's files hold it, built in memory.
struct Circuit {
    std::string folder; // the folder under TRACKS, at most 8 characters
    TrackGeometry geometry;
    std::vector<DrivingLinePoint> lines[kLineCount];
    std::string info;    // "<folder>.txt", CR LF lines
    std::string records; // "records.txt"
    // Laterals the walk tests check: the road's edges everywhere.
    int32_t roadHalfWidth = 0;
    // The pit lane's side (-1 towards negative laterals, 1 positive) and the
    // lap distances of the straights it runs beside; the pit wall and the
    // boxes stand along the "pit" ones.
    struct PitStraight {
        int32_t from, to;
        bool boxes;
    };
    int32_t pitSide = 0;
    std::vector<PitStraight> pitStraights;
};

// Builds a circuit from its description; false with a message (naming the
// line) when the description is malformed or does not close into a lap.
bool circuitBuild(const std::string& description, Circuit* circuit, std::string* error);

// Makes the built circuit the race's current one: its information file, its
// geometry and its nine driving lines, as loading its files would.
void circuitInstall(const Circuit& circuit);
// Frees what circuitInstall installed.
void circuitUninstall();

// Writes <root>/TRACKS/<folder>/ with every file of the circuit; false with a
// message when a file cannot be written.
bool circuitWrite(const Circuit& circuit, const std::string& root, std::string* error);

// Builds and writes every "*.txt" description of a folder, in name order;
// false with a message naming the description at the first failure.
bool circuitWriteAll(const std::string& descriptions, const std::string& root, std::string* error);

