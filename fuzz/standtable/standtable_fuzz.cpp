// The stored standings table on arbitrary bytes (cut or padded with zeros to
// its 926 bytes): every byte pattern reads as a table, and writing that
// table back gives the same bytes.
#include "sim/standtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t in[kStandingsTableBytes] = {};
    std::memcpy(in, data, std::min(size, kStandingsTableBytes));
    uint8_t out[kStandingsTableBytes];
    standingsTablePack(standingsTableUnpack(in), out);
    if (std::memcmp(in, out, kStandingsTableBytes) != 0) std::abort();
    return 0;
}
