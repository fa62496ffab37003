// The calibration file reader on arbitrary bytes: it takes only a file of
// the whole size. The same bytes cut or padded with zeros to that size are
// taken, and the writer turns the table read for all sixteen joysticks back
// into exactly those bytes.
#include "input_sound/calibfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JoyCalibration table = joyDefaultCalibration();
    if (calibFromBytes(data, size, kJoyMaxDevices, table) != (size == size_t(kCalibFileSize))) std::abort();
    uint8_t whole[kCalibFileSize] = {};
    std::memcpy(whole, data, std::min(size, sizeof whole));
    if (!calibFromBytes(whole, sizeof whole, kJoyMaxDevices, table)) std::abort();
    uint8_t again[kCalibFileSize];
    calibToBytes(table, kJoyMaxDevices, again);
    if (std::memcmp(again, whole, sizeof whole) != 0) std::abort();
    return 0;
}
