// The setup-file reader on arbitrary bytes: only the three sizes are taken,
// both texts end within their fields, and a taken record's bytes read back
// to the same record.
#include <cstdlib>
#include <cstring>

#include "sim/setupfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetupRecord r;
    std::memset(&r, 0x5A, sizeof r);
    const int refused = setupRecordFromBytes(data, size, &r);
    const bool form = size == 128 || size == 256 || size == 307;
    if (refused == form) std::abort();
    if (refused) {
        for (size_t i = 0; i < sizeof r; ++i)
            if (reinterpret_cast<const uint8_t*>(&r)[i] != 0x5A) std::abort();
        return 0;
    }
    if (strnlen(r.comment, sizeof r.comment) > kSetupCommentMax) std::abort();
    if (strnlen(r.trackName, sizeof r.trackName) > kSetupTrackNameMax) std::abort();
    uint8_t bytes[kSetupRecordBytes];
    setupRecordToBytes(r, bytes);
    SetupRecord back;
    if (setupRecordFromBytes(bytes, sizeof bytes, &back) != 0) std::abort();
    uint8_t again[kSetupRecordBytes];
    setupRecordToBytes(back, again);
    if (std::memcmp(bytes, again, sizeof bytes) != 0) std::abort();
    return 0;
}
