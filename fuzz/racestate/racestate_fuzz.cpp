// The race-state and race-clock modules of a saved game on damaged bytes:
// a restore either refuses them and leaves the state as it was, or takes them
// and the next save writes back exactly the bytes it read. The input is laid
// over a genuine save (xor), so that an empty input is the undamaged file.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/plainfield_testing.h"
#include "sim/racestate.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"

namespace {

PlainField field;
std::vector<uint8_t> genuine(kRaceStateBytes + kRaceClockBytes);

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    plainRaceUnderway(field);
    raceSaveRaceState(0, 100, genuine.data());
    saveModuleRaceClock(0, 100, genuine.data() + kRaceStateBytes);
}

template <size_t N, typename Module>
void roundTrip(const uint8_t* data, Module module) {
    uint8_t before[N], after[N], input[N];
    std::memcpy(input, data, N);
    module(0, before);
    errClear();
    const int32_t refused = module(1, input);
    module(0, after);
    if (refused) {
        if (std::memcmp(before, after, N) != 0) std::abort();
    } else if (std::memcmp(data, after, N) != 0) {
        std::abort();
    }
    errClear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    std::vector<uint8_t> bytes = genuine;
    for (size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] ^= data[i];
    roundTrip<kRaceStateBytes>(bytes.data(), [](int mode, uint8_t* b) { return raceSaveRaceState(mode, 100, b); });
    roundTrip<kRaceClockBytes>(bytes.data() + kRaceStateBytes,
                               [](int mode, uint8_t* b) { return saveModuleRaceClock(mode, 100, b); });
    return 0;
}
