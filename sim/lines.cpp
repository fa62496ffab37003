// LINES - the driving lines of the loaded circuit.
//
// Each circuit folder holds nine line files ("race.lp" ... "maxpanic.lp"): a
// record count and that many 12-byte points {target speed, second value,
// lateral}, point i at track distance i x 65536. In memory a line is a table
// of (lap length >> 16) + 2 points, so the lookups can always read point i + 1
// of any distance on the lap; the geometry must therefore be loaded first.
// A missing file, or one whose count disagrees with its points, is not an
// error: the line becomes the default point everywhere (a damaged file is
// named on the debug console). Points beyond a shorter file's count are the
// default point too, never stale memory.
//
// State: the nine tables, owned here; loaded and freed between sessions,
// read by the physics task.
#include "sim/lines.h"

#include <algorithm>

#include "sim/track.h"
#include "support/err.h"
#include "support/file.h"
#include "support/fxmath.h"
#include "support/packing.h"

const char* const kLineFileNames[kLineCount] = {
    "race.lp",    "pass1.lp",   "pass2.lp",    "pit.lp",      "pace.lp",
    "minrace.lp", "maxrace.lp", "minpanic.lp", "maxpanic.lp",
};

namespace {

constexpr int32_t kPanicMargin = 50000;

std::unique_ptr<DrivingLineTable> tables[kLineCount];

// The stored form of one point (support/packing.h).
template <class IO, class Point> void pointFields(IO& io, Point& p) {
    io.word(p.speed);
    io.word(p.value2);
    io.word(p.lateral);
}

size_t pointBytes() {
    PackSize io;
    pointFields(io, kLineDefaultPoint);
    return static_cast<size_t>(io.bytes());
}

// The sample index of a distance, kept where point i + 1 exists.
size_t sampleIndex(const DrivingLineTable& t, int32_t d) {
    const size_t last = t.points.size() - 2;
    if (d < 0) return 0;
    return std::min(static_cast<size_t>(d >> 16), last);
}

template <int32_t DrivingLinePoint::*Field> int32_t interpolate(int line, int32_t d) {
    const DrivingLineTable* t = lineTable(line);
    if (!t) return kLineDefaultPoint.*Field;
    const size_t i = sampleIndex(*t, d);
    const int32_t v0 = t->points[i].*Field;
    const int32_t v1 = t->points[i + 1].*Field;
    const auto step = static_cast<int32_t>(static_cast<uint32_t>(v1) - static_cast<uint32_t>(v0));
    return static_cast<int32_t>(static_cast<uint32_t>(v0) +
                                static_cast<uint32_t>(fxMulShift(step, d & 0xFFFF, 17)));
}

} // namespace

int32_t linePointCount(int32_t lapLength) {
    return (lapLength >> 16) + 2;
}

bool lineDecodeTable(const uint8_t* data, size_t size, int32_t count, DrivingLineTable* table) {
    if (size < 4) return false;
    table->points.assign(static_cast<size_t>(std::max(count, 2)), kLineDefaultPoint);
    const int64_t n = packGetI32(data);
    // The points read stand only when they are exactly the file's count.
    const size_t bytesRead = std::min(size - 4, pointBytes() * table->points.size());
    if (n < 0 || static_cast<int64_t>(bytesRead) != n * static_cast<int64_t>(pointBytes()))
        return true;
    PackGet io(data + 4);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) pointFields(io, table->points[i]);
    return true;
}

std::vector<uint8_t> lineEncodeTable(const std::vector<DrivingLinePoint>& points) {
    std::vector<uint8_t> out(4 + pointBytes() * points.size());
    PackPut io(out.data());
    io.word(static_cast<int32_t>(points.size()));
    for (const DrivingLinePoint& p : points) pointFields(io, p);
    return out;
}

std::unique_ptr<DrivingLineTable> lineLoadTable(const char* fileName) {
    const int32_t count = linePointCount(trackLapLength());
    auto table = std::make_unique<DrivingLineTable>();
    const int handle = fileOpen(fileName);
    if (handle == -1) {
        // A missing line file is no error: the line is the default.
        table->points.assign(static_cast<size_t>(count), kLineDefaultPoint);
        errFlag = 1;
        errClear();
        return table;
    }
    std::vector<uint8_t> bytes(4 + pointBytes() * static_cast<size_t>(count));
    const int got = fileRead(handle, bytes.data(), static_cast<int>(bytes.size()));
    fileClose(handle);
    if (got < 4 || !lineDecodeTable(bytes.data(), static_cast<size_t>(got), count, table.get())) {
        dbgPrintf("LINES: %s: %d bytes, too short for its point count; refused", fileName, got);
        errFlag = 1;
        return nullptr;
    }
    const int64_t n = packGetI32(bytes.data());
    if (n < 0 || got - 4 != n * static_cast<int64_t>(pointBytes())) {
        dbgPrintf("LINES: %s: %d bytes of points for a count of %lld; the default point is used",
                  fileName, got - 4, static_cast<long long>(n));
    }
    return table;
}

void lineFreeTable(std::unique_ptr<DrivingLineTable>& table) {
    table.reset();
}

int lineLoadAll() {
    for (int i = 0; i < kLineCount; ++i) {
        tables[i] = lineLoadTable(kLineFileNames[i]);
        if (!tables[i]) {
            for (int j = i - 1; j >= 0; --j) lineFreeTable(tables[j]);
            errFlag = 1;
            return errFlag;
        }
    }
    return 0;
}

void lineFreeAll() {
    for (int i = kLineCount - 1; i >= 0; --i) lineFreeTable(tables[i]);
}

void lineInstall(int line, std::unique_ptr<DrivingLineTable> table) {
    tables[line] = std::move(table);
}

const DrivingLineTable* lineTable(int line) {
    if (line < 0 || line >= kLineCount) return nullptr;
    return tables[line].get();
}

int32_t lineSpeedAt(int line, int32_t d) {
    return interpolate<&DrivingLinePoint::speed>(line, d);
}
int32_t lineValue2At(int line, int32_t d) {
    return interpolate<&DrivingLinePoint::value2>(line, d);
}
int32_t lineLateralAt(int line, int32_t d) {
    return interpolate<&DrivingLinePoint::lateral>(line, d);
}

int lineOutsidePanic(int32_t d, int32_t lateral) {
    const DrivingLineTable* lo = lineTable(kLineMinPanic);
    const DrivingLineTable* hi = lineTable(kLineMaxPanic);
    if (!lo || !hi) return 0;
    const int64_t low =
        static_cast<int64_t>(lo->points[sampleIndex(*lo, d)].lateral) - kPanicMargin;
    const int64_t high =
        static_cast<int64_t>(hi->points[sampleIndex(*hi, d)].lateral) + kPanicMargin;
    return lateral >= low && lateral <= high ? 0 : 1;
}
