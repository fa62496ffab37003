// The ".PMP" reader on arbitrary bytes: an accepted patchmap has a diagonal
// to divide by and whole runs, and encodes and parses back to itself.
#include "graphics/assetfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Patchmap patchmap;
    if (!pmpParse(data, size, patchmap)) return 0;
    if ((patchmap.b0 == 0 && patchmap.b1 == 0) || patchmap.dataLength() % 4 != 0) std::abort();
    const std::vector<uint8_t> encoded = pmpEncode(patchmap);
    Patchmap again;
    if (!pmpParse(encoded.data(), encoded.size(), again) || !(again == patchmap)) std::abort();
    return 0;
}
