// mkdata - the sample data generator: writes the game's home tree in the
// game's own formats (see mkdata.cpp).
#pragma once

#include <cstdio>
#include <string>

// Writes every part of the data set into outDir, created when missing; files
// already there are replaced, others are left alone. 0, or 1 after reporting
// on err what failed.
int mkdataRun(const std::string& outDir, std::FILE* err);

// The parts of the data set. Each writes into the home tree at home (a host
// folder that exists) and returns 0, or 1 after reporting on err.
int mkdataHome(const std::string& home, std::FILE* err);
// The circuits under TRACKS, from the descriptions in tools/circuits.
int mkdataCircuits(const std::string& home, std::FILE* err);
