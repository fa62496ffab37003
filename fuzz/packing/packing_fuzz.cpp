// The packed record readers on arbitrary bytes. The first input byte picks
// a descriptor - a small record, one above the work buffer with swapped
// fields, or one built from the next bytes (field sizes and swap chunks) -
// and the rest is the file. Whatever comes back complete is written again
// and must give exactly the bytes it was read from.
#include "support/err.h"
#include "support/memfile_testing.h"
#include "support/packing.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The input is in-memory file 0, the writer's output file 1; the first byte
// chooses the descriptor and the record count, a built descriptor takes the
// bytes after it.
MemFile& input() { return memFiles()[0]; }

constexpr int32_t kRecord = 6000; // memory bytes of every record here

const PackField smallDesc[] = {{4, 0, 0}, {1, 4, 0}, {4, 8, 0}, {13, 12, 0}, {0, 32, 0}};
const PackField largeDesc[] = {{4, 0, 4}, {4500, 4, 0}, {8, 4504, 2}, {2, 4512, 1}, {0, 4520, 0}};

// Up to eight fields from the input, laid out back to back in the record.
// Swaps must divide their field (the odd case only reports), so the round
// trip holds for whatever is accepted.
int32_t buildDesc(PackField* desc) {
    int32_t offset = 0;
    int32_t n = 0;
    MemFile& in = input();
    while (n < 8 && in.pos + 2 <= in.bytes.size()) {
        const int32_t size = 1 + in.bytes[in.pos] * 24;
        const int32_t chunk = in.bytes[in.pos + 1] % 9;
        in.pos += 2;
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
    memFileReset(0, {data, data + size}).pos = 1;
    const std::vector<uint8_t>& written = memFileReset(1).bytes;
    PackField built[9];
    const PackField* desc = data[0] % 3 == 0 ? smallDesc : data[0] % 3 == 1 ? largeDesc : built;
    if (desc == built && buildDesc(built) == 0) return 0;
    const size_t start = input().pos;
    const int32_t count = 1 + data[0] / 3 % 4;

    static uint8_t records[4][kRecord];
    errClear();
    const int32_t got = fRPSA(0, records, kRecord, count, desc, memRead);
    if (got % kRecord != 0 || got > kRecord * count) std::abort();
    if (errFlag) return 0; // an odd-sized swap: nothing was moved for that field
    const int32_t whole = got / kRecord;
    if (fWPSA(1, records, kRecord, whole, desc, memWrite) != 0) std::abort();
    if (written.size() != size_t(packSize(desc)) * size_t(whole) ||
        (whole > 0 && std::memcmp(written.data(), data + start, written.size()) != 0)) {
        std::abort();
    }
    return 0;
}
