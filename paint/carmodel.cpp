// The paint program's car model (see carmodel.h).
#include "paint/carmodel.h"

#include "paint/sheet.h"


PaintCarModel paintNewCarModel() {
    PaintCarModel m;
    m.colours = carSetNewColours();
    m.texture = carNewTexture(kDefaultBodyColour);
    return m;
}

void paintSetTexture(PaintCarModel& model, const std::vector<uint8_t>& sheet,
                     const std::array<uint32_t, 256>& palette) {
    // Works on a copy, so the caller's sheet keeps its slot indices; the sheet must hold at least
    // kSheetPixels bytes.
    std::vector<uint8_t> baked(sheet.begin(), sheet.begin() + kSheetPixels);
    for (uint8_t& v : baked) {
        const int panel = panelOfSlot(v);
        // If panel 1 has colour 120, pixels holding panel 1's slot become 120; a negative panel
        // means an ordinary colour, which stays.
        if (panel >= 0) v = uint8_t(model.colours[size_t(panel)].value);
    }
    carCopyAllToTexture(baked.data(), model.texture);
    // Comes after the copy because the smaller levels are made from level 0.
    BuildMipLevels(model.texture, palette, kFirstPaintable, kLastPaintable);
}

std::vector<uint8_t> paintTextureSheet(const PaintCarModel& model) {
    // Zeroed first, since the copy fills the body polygons alone.
    std::vector<uint8_t> sheet(kSheetPixels, 0);
    carCopyAllFromTexture(model.texture, sheet.data());
    return sheet;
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
