// The DAT index reader on arbitrary archive bytes: it either refuses them or
// yields an index whose every member lies inside the file, whose names are
// terminated and found again by lookup, and which the writer turns back into
// exactly the bytes it was read from.
#include "support/datindex.h"
#include "support/memfile_testing.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The archive's bytes are in-memory file 0; the writer's output goes to file 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memFileReset(0, {data, data + size});
    const std::vector<uint8_t>& written = memFileReset(1).bytes;
    DatIndex index;
    if (datReadIndex(0, memRead, int64_t(size), index) != DatIndexStatus::Ok) {
        if (index.count != 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < index.count; ++i) {
        const DatIndexEntry& e = index.entries[size_t(i)];
        if (std::memchr(e.name, 0, DAT_NAME_SIZE) == nullptr) std::abort();
        if (e.offset < 0 || e.size < 0 || size_t(e.offset) + size_t(e.size) > size) std::abort();
        const DatIndexEntry* found = datLookup(index, e.name);
        if (!found || found > &e) std::abort();
    }
    if (datWriteIndex(1, memWrite, index) != 0) std::abort();
    if (written.size() != size_t(datIndexBytes(index.count)) ||
        std::memcmp(written.data(), data, written.size()) != 0) {
        std::abort();
    }
    return 0;
}
