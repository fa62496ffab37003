// Update archives: an archive is read whole or refused; what is read has
// only names that stay inside the folder, and writes back to the same bytes.
#include "tools/patcharc/patcharc.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<PatchEntry> entries;
    std::string why;
    if (!readPatchArchive(bytes, entries, why)) {
        if (!entries.empty() || why.empty()) std::abort();
        return 0;
    }
    for (const PatchEntry& e : entries)
        if (!patchNameAllowed(e.name)) std::abort();
    if (writePatchArchive(entries) != bytes) std::abort();
    return 0;
}
