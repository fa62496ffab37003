// The DAT index reader on arbitrary archive bytes: it either refuses them or
// yields an index whose every member lies inside the file, whose names are
// terminated and found again by lookup, and which the writer turns back into
// exactly the bytes it was read from.
#include "support/datindex.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t* input;
size_t inputSize;
size_t inputPos;
std::vector<uint8_t> written;

int32_t readInput(int32_t, void* buffer, int32_t count) {
    const size_t n = std::min(size_t(count), inputSize - inputPos);
    std::memcpy(buffer, input + inputPos, n);
    inputPos += n;
    return int32_t(n);
}

int32_t writeOutput(int32_t, const void* buffer, int32_t count) {
    const auto* b = static_cast<const uint8_t*>(buffer);
    written.insert(written.end(), b, b + count);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input = data;
    inputSize = size;
    inputPos = 0;
    DatIndex index;
    if (datReadIndex(0, readInput, int64_t(size), index) != DatIndexStatus::Ok) {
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
    written.clear();
    if (datWriteIndex(0, writeOutput, index) != 0) std::abort();
    if (written.size() != size_t(datIndexBytes(index.count)) ||
        std::memcmp(written.data(), data, written.size()) != 0) {
        std::abort();
    }
    return 0;
}
