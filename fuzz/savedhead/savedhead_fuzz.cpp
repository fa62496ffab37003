// A saved game's session block as the shell reads it, on arbitrary bytes:
// what it takes lies in the weekend's phases and the track list, and a
// chosen file name always ends up with a saved game's extension.
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/fileops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t block[kSessionBlockBytes] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    const int32_t tracks = size > 0 ? data[0] % 31 : 0;
    if (const auto head = SavedGameHeadOf(std::span<const uint8_t, kSessionBlockBytes>(block), tracks)) {
        if (head->phase < 0 || head->phase > 8 || head->track < 0 || head->track >= tracks) std::abort();
    }
    const std::string chosen(reinterpret_cast<const char*>(data), size);
    for (const char* extension : {"rac", "cmp"}) {
        const std::string name = SavedGameName(chosen, extension);
        if (name.compare(0, chosen.size(), chosen) != 0) std::abort();
        if (SavedGameName(name, extension) != name) std::abort();
    }
    return 0;
}
