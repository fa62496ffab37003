// The controls-record reader on arbitrary bytes: it either refuses them or
// yields a record whose every value is in range, which the writer turns back
// into exactly the bytes it was read from.
#include "input_sound/ctrlfile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ControlsRecord record;
    if (!ctrlRecordFromBytes(data, size, record)) return 0;
    if (!ctrlRecordValid(record)) std::abort();
    uint8_t again[kControlsFileSize];
    ctrlRecordToBytes(record, again);
    if (size != sizeof again || std::memcmp(again, data, size) != 0) std::abort();
    return 0;
}
