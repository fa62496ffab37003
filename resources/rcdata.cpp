// Data resources, written as int32 tables and kept as little-endian bytes.
#include "resources/rcdata.h"

#include <array>

namespace {

template <size_t N> constexpr std::array<uint8_t, 4 * N> littleEndian(const int32_t (&values)[N]) {
    std::array<uint8_t, 4 * N> out{};
    for (size_t i = 0; i < N; ++i) {
        auto u = static_cast<uint32_t>(values[i]);
        for (size_t b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(u >> (8 * b));
    }
    return out;
}

// Spin-control font heights: layout 999, layout 666.
constexpr int32_t kSpinFontHeights[] = {10, 8};

// Column positions of the printed reports, in percent of the page width.
constexpr int32_t kReportColumns[] = {
    0,  24, 30, 63, 6,  36, 49, 62, 75, 88, 30, 6,  30, 36, 42, 48, 64, 63, 54, 86,
    74, 0,  0,  0,  21, 20, 30, 42, 40, 47, 54, 63, 83, 80, 90, 0,  30, 63, 0,  0,
    0,  0,  0,  0,  0,  5,  30, 30, 30, 43, 0,  0,  60, 0,  0,  0,  0,  0,
};
static_assert(std::size(kReportColumns) == 58);

// The garage view's gauge positions in pixels, rows of right front, right
// rear, left rear, left front: camber gauge x, y, second image x, y, third
// image x, y.
constexpr int32_t kGarageOverlayPositions[] = {
    97, 104, 131, 96, 50, 51, 51, 48, 117, 212, 151, 204, 46, 47, 47, 44, 205, 124, 239, 116, 46, 47, 47, 44,
};
static_assert(std::size(kGarageOverlayPositions) == 24);

constexpr auto kGarageOverlayPositionsBytes = littleEndian(kGarageOverlayPositions);
constexpr auto kSpinFontHeightsBytes = littleEndian(kSpinFontHeights);
constexpr auto kReportColumnsBytes = littleEndian(kReportColumns);

} // namespace

std::span<const uint8_t> resRcData(int id) {
    switch (id) {
    case 7996:
        return kReportColumnsBytes;
    case 7998:
        return kGarageOverlayPositionsBytes;
    case 7997:
        return kSpinFontHeightsBytes;
    default:
        return {};
    }
}
