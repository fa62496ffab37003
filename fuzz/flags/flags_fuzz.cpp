// The penalty module of a saved game on any bytes: a restore either takes
// every word, all of them penalty bits, or refuses the bytes and leaves the
// penalties as they were; what it took saves back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "sim/flags.h"
#include "support/err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[kFlagBytes] = {};
    std::memcpy(bytes, data, size < kFlagBytes ? size : kFlagBytes);
    flagsReset();
    errClear();
    CarRecord car{};
    car.index = 3;
    flagAddPenalty(&car, kPenaltyPitSpeed);
    if (flagSaveState(1, 100, bytes) != 0) {
        errClear();
        for (int slot = 0; slot < kCarSlots; ++slot) {
            car.index = slot;
            if (flagPenaltyBits(&car) != (slot == 3 ? kPenaltyPitSpeed : 0u)) std::abort();
        }
        return 0;
    }
    uint8_t again[kFlagBytes];
    flagSaveState(0, 100, again);
    if (std::memcmp(again, bytes, kFlagBytes) != 0) std::abort();
    for (int slot = 0; slot < kCarSlots; ++slot) {
        car.index = slot;
        if (flagPenaltyBits(&car) & ~kPenaltyAllBits) std::abort();
    }
    return 0;
}
