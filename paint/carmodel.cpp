// The paint program's car model (see carmodel.h).
#include "paint/carmodel.h"

#include "paint/sheet.h"

#include <algorithm>

PaintCarModel paintNewCarModel() {
    PaintCarModel m;
    for (const PanelInfo& p : panelTable()) m.colours.push_back({p.region, kDefaultBodyColour});
    MipTexture& t = m.texture;
    t.width = t.height = kSheetSide;
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * kCarTextureLevels;
    for (int32_t n = 0; n < kCarTextureLevels; ++n) {
        const int32_t w = carLevelWidth(kSheetSide, n), h = carLevelHeight(kSheetSide, n);
        t.levels.push_back({w - 1, h - 1, offset});
        offset += w * h;
    }
    t.pixels.assign(size_t(offset - t.levels[0].pixelOffset), 0);
    return m;
}

void paintSetTexture(PaintCarModel& model, const std::vector<uint8_t>& sheet) {
    MipTexture& t = model.texture;
    const int32_t first = t.levels[0].pixelOffset;
    std::copy(sheet.begin(), sheet.begin() + kSheetPixels, t.pixels.begin());
    for (int32_t n = 1; n < t.levelCount(); ++n) {
        const int32_t pw = carLevelWidth(t.width, n - 1), w = carLevelWidth(t.width, n);
        const int32_t ph = carLevelHeight(t.height, n - 1), h = carLevelHeight(t.height, n);
        const uint8_t* prev = t.pixels.data() + (t.levels[size_t(n - 1)].pixelOffset - first);
        uint8_t* level = t.pixels.data() + (t.levels[size_t(n)].pixelOffset - first);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                level[y * w + x] = prev[std::min(2 * y, ph - 1) * pw + std::min(2 * x, pw - 1)];
    }
}

std::vector<uint8_t> paintTextureSheet(const PaintCarModel& model) {
    const auto begin = model.texture.pixels.begin();
    return std::vector<uint8_t>(begin, begin + kSheetPixels);
}

DriverEntry paintNewDriver() {
    DriverEntry d;
    for (auto& pair : d.pairs) pair = {500, 0};
    carSetText(d.name, "John Doe");
    carSetText(d.nickname, "Crash");
    carSetText(d.homeTown, "Zoltown, DH");
    carSetText(d.country, "USA");
    carSetText(d.countryCode, "USA");
    carSetText(d.team, "Corvan");
    return d;
}
