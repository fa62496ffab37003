// The MAS archive reader on arbitrary files: an archive that opens has a
// directory whose every member can be found by name and read whole, and
// closing it gives back every block.
#include "vdemo/engine.h"
#include "vdemo/mas.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One scratch file for the run, removed at its end.
    struct Scratch {
        std::string name = "/tmp/fuzz-mas-XXXXXX";
        Scratch() {
            const int fd = mkstemp(name.data());
            if (fd >= 0) close(fd);
        }
        ~Scratch() { unlink(name.c_str()); }
    };
    static const Scratch scratch;
    const std::string& path = scratch.name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    MasArchive* archive;
    if (OpenMasArchive(path.c_str(), &archive) <= 0) {
        if (EngineAllocatedTotal() != 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < archive->entryCount; ++i) {
        const MasEntry& entry = archive->directory[i];
        const MasEntry* found = MasFind(archive, entry.name);
        if (!found || found > &entry) std::abort();
        std::vector<uint8_t> bytes(size_t(entry.size));
        if (!masRead(archive, &entry, 0, bytes.data(), entry.size)) std::abort();
    }
    if (CloseMasArchive(archive) != 0 || EngineAllocatedTotal() != 0) std::abort();
    return 0;
}
