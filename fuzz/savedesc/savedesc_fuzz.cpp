// The Open dialog's description of a saved game's session block on
// arbitrary bytes (cut or padded with zeros to the block's size), over a
// track list of 0-30 circuits and a roster that names the even entries
// only (the others come from the block's entry texts): every block
// describes without reading outside it, and asks only for roster entries
// 1-39.
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/savedesc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t block[kSessionBlockBytes] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    SavedGameNames names;
    const int tracks = size > 0 ? data[0] % 31 : 0;
    for (int n = 0; n < tracks; ++n) names.tracks.push_back("Track " + std::to_string(n));
    names.driver = [](int32_t car) {
        if (car < 1 || car > 39) std::abort();
        return car % 2 ? std::string() : std::string("Driver");
    };
    const std::string text =
        SavedGameDescription("fuzz", std::span<const uint8_t, kSessionBlockBytes>(block), names);
    if (text.compare(0, 6, "fuzz\r\n") != 0) std::abort();
    return 0;
}
