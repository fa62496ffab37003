// The circuit descriptions of the source tree, for the tests and benchmarks
// that generate data (their builds define TORVA_SOURCE_DIR).
#pragma once

#include "tools/mkdata/mkdata.h"

#include <string>

inline constexpr const char* kCircuitSourceDir = TORVA_SOURCE_DIR "/tools/circuits";

// The paths of a run writing the sample data into home.
inline MkdataPaths mkdataSamplePaths(const std::string& home) {
    return {home, kCircuitSourceDir};
}
