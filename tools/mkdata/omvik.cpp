// The logo demo's archive (see omvik.h). The palette is eight hues of 32
// levels each (index = hue x 32 + level), so that the demo's colour words
// (7, 12, 40, 22) and their shade offsets pick a hue and a brightness, and
// the shade table darkens a colour within its hue. The objects are built in
// the demo's object image format by its writer, their faces turning the
// same way as seen by the demo's camera; the textured ones carry attribute
// bit 4, which the demo's lit textured styles (0x12, 0x14) keep:
//   OMVIK1  the ring of the logo, textured MARBLE
//   OMVIK2  the bar across it, textured MARBLE
//   OMVIK3  the ball that slides in, textured STONE
//   OMVIK4  the small ball, flat-lit
//   OMVIK5  the lettering "OMVIK", flat colour
#include "tools/mkdata/omvik.h"

#include "support/outfile.h"
#include "vdemo/object.h"
#include "vdemo/picture.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// Hues at full brightness, 6 bits: grey, blue, red, gold, green, cyan, violet, orange.
constexpr uint8_t kHues[8][3] = {{63, 63, 63}, {16, 32, 63}, {63, 12, 8},  {63, 50, 10},
                                 {10, 56, 20}, {12, 58, 60}, {44, 20, 60}, {63, 36, 6}};

std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p[size_t(3 * i + c)] = static_cast<uint8_t>(kHues[i / 32][c] * (i % 32) / 31);
    return p;
}

std::vector<uint8_t> shadeTable() {
    std::vector<uint8_t> t(8192);
    for (int c = 0; c < 256; ++c)
        for (int l = 0; l < 32; ++l) t[size_t(c * 32 + l)] = static_cast<uint8_t>(c / 32 * 32 + c % 32 * l / 31);
    return t;
}

void addQuad(ObjDescription& o, std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
             std::array<float, 3> d, int32_t attr, int32_t texture = 0) {
    const int32_t first = static_cast<int32_t>(o.vertices.size());
    o.vertices.insert(o.vertices.end(), {a, b, c, d});
    // The face's normal from two edges.
    const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const float vx = d[0] - a[0], vy = d[1] - a[1], vz = d[2] - a[2];
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) nx /= length, ny /= length, nz /= length;
    o.normals.push_back({nx, ny, nz});
    ObjPolygon polygon;
    polygon.corners = {first, first + 1, first + 2, first + 3};
    polygon.u = {0, 1, 1, 0};
    polygon.v = {0, 0, 1, 1};
    polygon.normal = static_cast<int32_t>(o.normals.size()) - 1;
    polygon.attr = attr;
    polygon.texture = texture;
    o.polygons.push_back(polygon);
}

ObjDescription ring() {
    ObjDescription o;
    o.textureNames = {"MARBLE"};
    const int segments = 24;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        const auto at = [](float r, float a) { return std::array<float, 3>{r * std::cos(a), r * std::sin(a), 0}; };
        addQuad(o, at(70, a0), at(100, a0), at(100, a1), at(70, a1), 0x0010);
    }
    return o;
}

// A box from its two corners, every face with the same attribute.
ObjDescription box(std::array<float, 3> lo, std::array<float, 3> hi, int32_t attr, const char* texture) {
    ObjDescription o;
    if (texture) o.textureNames = {texture};
    const auto p = [&](int i) {
        return std::array<float, 3>{i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
    };
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) addQuad(o, p(f[0]), p(f[1]), p(f[2]), p(f[3]), attr);
    return o;
}

ObjDescription ball(float radius, int32_t attr, const char* texture) {
    ObjDescription o;
    if (texture) o.textureNames = {texture};
    const int rings = 6, sides = 10;
    const auto at = [&](int r, int s) {
        const float lat = kPi * r / rings - kPi / 2, lon = 2 * kPi * s / sides;
        return std::array<float, 3>{radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                                    radius * std::cos(lat) * std::sin(lon)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) addQuad(o, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1), attr);
    return o;
}

// Blocky letters on a 5 x 5 grid.
constexpr const char* kLetters[5][5] = {
    {"#####", "#...#", "#...#", "#...#", "#####"}, // O
    {"#...#", "##.##", "#.#.#", "#...#", "#...#"}, // M
    {"#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#####", "..#..", "..#..", "..#..", "#####"}, // I
    {"#..#.", "#.#..", "##...", "#.#..", "#..#."}, // K
};

template <typename Cell>
void forEachCell(Cell cell) {
    for (int letter = 0; letter < 5; ++letter)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col)
                if (kLetters[letter][row][col] == '#') cell(letter * 6 + col, row);
}

ObjDescription lettering() {
    ObjDescription o;
    const float size = 8, left = -29 * size / 2, top = -140;
    forEachCell([&](int x, int y) {
        const float x0 = left + x * size, y0 = top - y * size;
        addQuad(o, {x0, y0, 0}, {x0, y0 - size, 0}, {x0 + size, y0 - size, 0}, {x0 + size, y0, 0}, 0x0001);
    });
    return o;
}

// The logo picture: the lettering in gold on black, brighter to the top.
std::vector<uint8_t> logoPicture(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width * height), 0);
    const int cell = 10;
    const int left = (width - 29 * cell) / 2, top = (height - 5 * cell) / 2;
    forEachCell([&](int x, int y) {
        for (int py = 0; py < cell; ++py)
            for (int px = 0; px < cell; ++px)
                pixels[size_t((top + y * cell + py) * width + left + x * cell + px)] =
                    static_cast<uint8_t>(3 * 32 + 31 - (y * cell + py) * 16 / (5 * cell));
    });
    return pixels;
}

std::vector<uint8_t> texture(int32_t side, int hue, int bands) {
    std::vector<uint8_t> pixels(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float wave = std::sin(float(x + y) * bands * kPi / side) * 0.5f + 0.5f;
            pixels[size_t(y * side + x)] = static_cast<uint8_t>(hue * 32 + 14 + int(wave * 17));
        }
    return pixels;
}

} // namespace

std::vector<MasMember> mkdataOmvikMembers() {
    std::vector<uint8_t> paletteMember = palette();
    const std::vector<uint8_t> shades = shadeTable();
    paletteMember.insert(paletteMember.end(), shades.begin(), shades.end());
    return {
        {"OMVIK1", objEncode(ring())},
        {"OMVIK2", objEncode(box({-100, -12, -6}, {100, 12, 6}, 0x0010, "MARBLE"))},
        {"OMVIK3", objEncode(ball(40, 0x0010, "STONE"))},
        {"OMVIK4", objEncode(ball(14, 0x0002, nullptr))},
        {"OMVIK5", objEncode(lettering())},
        {"OMVIKLOG.PCX", pictureEncode(320, 96, logoPicture(320, 96), palette())},
        {"OMVIK.PAL", paletteMember},
        {"MARBLE.BTM", pictureEncode(64, 64, texture(64, 0, 3), {})},
        {"STONE.BTM", pictureEncode(32, 32, texture(32, 7, 2), {})},
    };
}

int mkdataOmvik(const MkdataPaths& paths, std::FILE* err) {
    const std::filesystem::path folder = std::filesystem::path(paths.home) / "OMVIK";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string why;
    const std::vector<uint8_t> archive = masEncode(mkdataOmvikMembers());
    if (ec || !outFileSave((folder / "omvik.mas").string(), archive, &why)) {
        std::fprintf(err, "mkdata: %s/omvik.mas: %s\n", folder.string().c_str(), ec ? ec.message().c_str() : why.c_str());
        return 1;
    }
    return 0;
}
