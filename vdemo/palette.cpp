// Palettes (see palette.h).
#include "vdemo/palette.h"

#include "vdemo/driver.h"
#include "vdemo/engine.h"
#include "vdemo/pchw.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Set by paletteSetFolder and read by LoadShadeTable; while it is empty, the file name is used as
// it stands.
std::string folder;

// The weight w of `a` runs from 0 to 1. The share of `a` is truncated before the sum and the sum
// is truncated again: a = 11, b = 20, w = 0.5 gives 5 + 10 = 15. At w = 1 the result is `a`, at w
// = 0 it is `b`.
void blend(const uint8_t* a, const uint8_t* b, float w, uint8_t* out) {
    for (int i = 0; i < 768; ++i)
        out[i] = static_cast<uint8_t>((static_cast<int32_t>(w * a[i]) & 0xFF) + (1.0f - w) * b[i]);
}

} // namespace

int32_t PaletteFromMas(uint8_t** table, const char* name, uint8_t** palette, int32_t flags, MasArchive* archive) {
    *table = nullptr;
    if (palette) *palette = nullptr;
    char upper[kMasNameBytes];
    // An illegal name is handled like a missing member, so both return 254.
    const MasEntry* entry = masUpperName(name, upper) ? MasFind(archive, upper) : nullptr;
    if (!entry) {
        SetLastError(3, "File %s not found in MAS file\n", name);
        return 254;
    }
    auto* shades = static_cast<uint8_t*>(EngineAlloc(kShadeTableBytes));
    if (!shades) {
        SetLastError(3, "Unable to allocate for palette TLB.\n");
        return 255;
    }
    auto* colours = static_cast<uint8_t*>(EngineAlloc(768));
    if (!colours) {
        EngineFree(shades);
        SetLastError(3, "Unable to allocate for palette.\n");
        return 255;
    }
    // The member holds the 768 palette bytes first and the shade table right behind them.
    if (!masRead(archive, entry, 0, colours, 768) || !masRead(archive, entry, 768, shades, kShadeTableBytes)) {
        EngineFree(shades);
        EngineFree(colours);
        SetLastError(3, "Error loading palette %s\n", upper);
        return 255;
    }
    // This has to come before the palette block may be freed below.
    if (flags & 2) LoadPalette(0, 256, colours, true);
    *table = shades;
    // With bit 0 set but no `palette` to receive the block, it is freed here, since nobody else
    // would hold it.
    if ((flags & 1) && palette) *palette = colours;
    else EngineFree(colours);
    return 0;
}

void LoadPalette(int32_t first, int32_t count, const uint8_t* table, bool wait) {
    // A range that leaves entries 0 to 255 is ignored without an error.
    if (first < 0 || count <= 0 || first + count > 256) return;
    // The board's path does not use `wait`.
    if (engineVeriteMode()) {
        currentDriver().setPalette(first, count, table);
        return;
    }
    if (wait) VgaWaitRetrace();
    VgaSetDac(first, count, table);
}

void BlendPalette(const uint8_t* a, const uint8_t* b, int32_t k, int32_t n) {
    uint8_t out[768];
    // n = 0 counts as weight 0, which avoids the division and loads `b`.
    blend(a, b, n ? float(k) / float(n) : 0.0f, out);
    LoadPalette(0, 256, out, true);
}

void FadePalette(const uint8_t* from, const uint8_t* to, int32_t steps, bool wait) {
    uint8_t out[768];
    // Counts down from weight 1, so the first load is `from` itself and the last blend keeps 1 /
    // steps of it. With steps at 0 or below only `to` is loaded.
    for (int32_t j = steps; j >= 1; --j) {
        blend(from, to, float(j) / float(steps), out);
        LoadPalette(0, 256, out, wait);
    }
    LoadPalette(0, 256, to, wait);
}

void paletteSetFolder(const std::string& path) {
    folder = path;
}

int32_t LoadShadeTable(const char* name, uint8_t** table, int32_t n) {
    *table = nullptr;
    // The upper limit keeps the file offset in 32 bits: 768 + 8192 * 65535 is 536863488.
    if (n < 0 || n > 0xFFFF) return -1;
    auto* shades = static_cast<uint8_t*>(EngineAlloc(kShadeTableBytes));
    if (!shades) {
        SetLastError(3, "Unable to allocate for palette TLB.\n");
        return -1;
    }
    const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        EngineFree(shades);
        SetLastError(3, "Unable to open TLB palette file %s.\n", path.c_str());
        return -1;
    }
    // Seeking beyond the end of a file can succeed, so the full-length fread is what detects a
    // missing table. Table 2 starts at 768 + 16384 = 17152.
    const bool read = std::fseek(f, 768L + long(kShadeTableBytes) * n, SEEK_SET) == 0 &&
                      std::fread(shades, 1, kShadeTableBytes, f) == size_t(kShadeTableBytes);
    std::fclose(f);
    if (!read) {
        EngineFree(shades);
        SetLastError(3, "Error loading TLB palette file %s.\n", path.c_str());
        return -1;
    }
    *table = shades;
    return 0;
}
