// The packed record readers on arbitrary bytes. The first input byte picks
// a descriptor - a small record, one above the work buffer with swapped
// fields, or one built from the next bytes (field sizes and swap chunks) -
// and the rest is the file. Whatever comes back complete is written again
// and must give exactly the bytes it was read from.
#include "support/err.h"
#include "support/packing.h"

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

constexpr int32_t kRecord = 6000; // memory bytes of every record here

const PackField smallDesc[] = {{4, 0, 0}, {1, 4, 0}, {4, 8, 0}, {13, 12, 0}, {0, 32, 0}};
const PackField largeDesc[] = {{4, 0, 4}, {4500, 4, 0}, {8, 4504, 2}, {2, 4512, 1}, {0, 4520, 0}};

// Up to eight fields from the input, laid out back to back in the record.
// Swaps must divide their field (the odd case only reports), so the round
// trip holds for whatever is accepted.
int32_t buildDesc(PackField* desc) {
    int32_t offset = 0;
    int32_t n = 0;
    while (n < 8 && inputPos + 2 <= inputSize) {
        const int32_t size = 1 + input[inputPos] * 24;
        const int32_t chunk = input[inputPos + 1] % 9;
        inputPos += 2;
        if (offset + size > kRecord) break;
        desc[n++] = {size, offset, chunk};
        offset += size;
    }
    desc[n] = {0, offset, 0};
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    input = data;
    inputSize = size;
    inputPos = 1;
    PackField built[9];
    const PackField* desc = data[0] % 3 == 0 ? smallDesc : data[0] % 3 == 1 ? largeDesc : built;
    if (desc == built && buildDesc(built) == 0) return 0;
    const size_t start = inputPos;
    const int32_t count = 1 + data[0] / 3 % 4;

    static uint8_t records[4][kRecord];
    errClear();
    const int32_t got = fRPSA(0, records, kRecord, count, desc, readInput);
    if (got % kRecord != 0 || got > kRecord * count) std::abort();
    if (errFlag) return 0; // an odd-sized swap: nothing was moved for that field
    const int32_t whole = got / kRecord;
    written.clear();
    if (fWPSA(0, records, kRecord, whole, desc, writeOutput) != 0) std::abort();
    if (written.size() != size_t(packSize(desc)) * size_t(whole) ||
        (whole > 0 && std::memcmp(written.data(), data + start, written.size()) != 0)) {
        std::abort();
    }
    return 0;
}
