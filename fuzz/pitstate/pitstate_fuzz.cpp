// The pit instructions of a saved game on any bytes: a restore either
// refuses and changes nothing, or takes values the pit board can show
// (compound 0-3, pressure 23-45, change flags 0/1) and saves them back as
// the same bytes.
#include <cstdlib>
#include <cstring>

#include "sim/pits.h"
#include "support/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[kPitStopBytes] = {};
    std::memcpy(bytes, data, size < kPitStopBytes ? size : kPitStopBytes);
    pitReset();
    errClear();
    uint8_t before[kPitStopBytes];
    pitSaveState(0, 100, before);
    const int32_t rc = pitSaveState(1, 100, bytes);
    uint8_t after[kPitStopBytes];
    pitSaveState(0, 100, after);
    if (rc != 0) {
        if (std::memcmp(before, after, kPitStopBytes) != 0) std::abort();
        errClear();
        return 0;
    }
    const PitInstructions& in = pitInstructions();
    for (int w = 0; w < 4; ++w)
        if (in.compound[w] > 3 || in.pressure[w] < 23 || in.pressure[w] > 45 || in.change[w] > 1) std::abort();
    if (std::memcmp(bytes, after, kPitStopBytes) != 0) std::abort();
    return 0;
}
