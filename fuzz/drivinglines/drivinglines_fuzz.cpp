// The line-file reader on arbitrary bytes, for a table size taken from the
// first two bytes: it fills exactly that many points, from the file or the
// default, and the writer's form of the table reads back unchanged.
#include <cstdlib>
#include <vector>

#include "sim/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t count = 2 + (data[0] | data[1] << 8) % 4096;
    DrivingLineTable table;
    if (!lineDecodeTable(data + 2, size - 2, count, &table)) {
        if (size - 2 >= 4) std::abort();
        return 0;
    }
    if (table.points.size() != static_cast<size_t>(count)) std::abort();
    const std::vector<uint8_t> written = lineEncodeTable(table.points);
    DrivingLineTable again;
    if (!lineDecodeTable(written.data(), written.size(), count, &again) ||
        again.points != table.points)
        std::abort();
    return 0;
}
