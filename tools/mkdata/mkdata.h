// mkdata - the sample data generator: writes the game's home tree in the
// game's own formats (see mkdata.cpp).
#pragma once

#include <cstdio>
#include <string>

// The folders of a run: the home tree it writes and the circuit descriptions
// ("*.txt", tools/circuits in the source tree) it reads.
struct MkdataPaths {
    std::string home;
    std::string circuits;
};

// Writes every part of the data set into paths.home, created when missing;
// files already there are replaced, others are left alone. 0, or 1 after
// reporting on err what failed.
int mkdataRun(const MkdataPaths& paths, std::FILE* err);

// The parts of the data set. Each writes into the home tree at paths.home (a
// host folder that exists) and returns 0, or 1 after reporting on err.
int mkdataHome(const MkdataPaths& paths, std::FILE* err);
// The circuits under TRACKS, one for each description in paths.circuits.
int mkdataCircuits(const MkdataPaths& paths, std::FILE* err);
