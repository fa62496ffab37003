// Controls records as the bytes of their file, for tests that compare
// records with each other and with files.
#pragma once

#include "input_sound/ctrlfile.h"

#include <string>

inline std::string ctrlBytesOf(const ControlsRecord& r) {
    uint8_t b[kControlsFileSize];
    ctrlRecordToBytes(r, b);
    return {reinterpret_cast<char*>(b), sizeof b};
}

inline ControlsRecord ctrlCurrentRecord() {
    ControlsRecord r;
    ctrlCopyRecordOut(r);
    return r;
}
