// mkdata - the sample data generator: writes the game's home tree in the
// game's own formats (see mkdata.cpp).
#pragma once

#include <cstdio>
#include <string>

// Writes the data set as the folder outDir: built beside it and renamed into
// place when complete. An existing outDir must hold only what an earlier run
// made there, unchanged, unless force. 0, or 1 after reporting on err what
// failed (outDir is then as it was).
int mkdataRun(const std::string& outDir, std::FILE* err, bool force = false);

// The parts of the data set. Each writes into the home tree at home (a host
// folder that exists) and returns 0, or 1 after reporting on err.
int mkdataHome(const std::string& home, std::FILE* err);
// The circuits under TRACKS, from the descriptions in tools/circuits.
int mkdataCircuits(const std::string& home, std::FILE* err);
