// The circuit descriptions of the source tree, for the tests and benchmarks
// that generate data (their builds define TORVA_SOURCE_DIR).
#pragma once

#include "tools/mkdata/circuit.h"
#include "tools/mkdata/mkdata.h"

#include <fstream>
#include <sstream>
#include <string>

inline constexpr const char* kCircuitSourceDir = TORVA_SOURCE_DIR "/tools/circuits";

// The paths of a run writing the sample data into home.
inline MkdataPaths mkdataSamplePaths(const std::string& home) {
    return {home, kCircuitSourceDir};
}

// Builds the circuit of the source tree's description `folder`.txt and
// installs it as the loaded track; false with the reason when it does not
// build.
inline bool circuitInstallSource(const std::string& folder, std::string* error) {
    std::ifstream in(std::string(kCircuitSourceDir) + "/" + folder + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    Circuit circuit;
    if (!circuitBuild(text.str(), &circuit, error)) return false;
    circuitInstall(circuit);
    return true;
}
