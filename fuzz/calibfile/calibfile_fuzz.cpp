// The calibration file reader on arbitrary bytes: it takes only a file of
// the whole size, and the writer turns the table it read for all sixteen
// joysticks back into exactly those bytes.
#include "input_sound/calibfile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JoyCalibration table = joyDefaultCalibration();
    const bool taken = calibFromBytes(data, size, kJoyMaxDevices, table);
    if (taken != (size == size_t(kCalibFileSize))) std::abort();
    if (!taken) return 0;
    uint8_t again[kCalibFileSize];
    calibToBytes(table, kJoyMaxDevices, again);
    if (std::memcmp(again, data, size) != 0) std::abort();
    return 0;
}
