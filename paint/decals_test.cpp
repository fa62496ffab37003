/*
 * Checks the decal functions from three sides: the colour mapping on a seven-pixel picture, a full
 * export and import through a real file, and the refusal of unusable files. The file tests work in
 * a temporary directory and use the paint program's test palette. Results are compared as palette
 * indices, because those are what the canvas stores, and refusals are compared by their exact
 * message.
 */
#include "paint/decals.h"
#include "paint/paint_testing.h"
#include "paint/pcx.h"
#include "paint/selection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(Decals, ColoursAreTakenIntoThePaintPalette) {
    const std::array<uint32_t, 256> palette = paintTestPalette();
    // One pixel of each: palette entries 0, 5 (fixed), 30, 50, 176 (slot), 200, and a colour near 130.
    const uint32_t near130 = palette[130] ^ 0x010101;
    const uint32_t colours[] = {palette[0], palette[5], palette[30], palette[50], palette[176], palette[200], near130};
    // RGB32 carries no palette, so the mapping has only the colours to go by and cannot simply
    // pass indices through.
    QImage image(7, 1, QImage::Format_RGB32);
    for (int x = 0; x < 7; ++x) image.setPixel(x, 0, 0xFF000000u | colours[x]);
    const FloatingPicture p = paintMapPicture(image, palette);
    ASSERT_EQ(p.pixels.size(), 7u);
    EXPECT_EQ(p.pixels[0], 0);
    EXPECT_TRUE(isPaintable(p.pixels[1])) << int(p.pixels[1]);
    // Entry 5 is outside 25-175, so it must land where a direct search of the paintable range
    // lands.
    EXPECT_EQ(p.pixels[1], paintNearest(palette, palette[5], 25, 175));
    EXPECT_EQ(p.pixels[2], 30);
    EXPECT_EQ(p.pixels[3], 50);
    // Entries 35 and 176 have the same colour here, so the answer is 35 whichever of the two the
    // first search finds.
    EXPECT_EQ(p.pixels[4], 35); // the slot shows colour 35
    EXPECT_TRUE(isPaintable(p.pixels[5]));
    EXPECT_EQ(p.pixels[6], 130);
}

TEST(Decals, AnExportedPcxImportsAsTheCarsPaint) {
    PaintTempDir dir;
    PaintCanvas c(sheetTemplate(), paintTestPalette());
    c.SetColor(130);
    c.MouseDown({400, 200});
    c.MouseMove({150, 60}, true);
    c.MouseUp(true);
    // The upper-case ending checks that both writing and reading choose PCX whatever the case.
    const fs::path file = dir.path / "car.PCX";
    ASSERT_TRUE(paintExportDecals(c, file.string(), nullptr));
    FloatingPicture p;
    std::string why;
    ASSERT_TRUE(paintReadDecal(file.string(), c.palette(), p, &why)) << why;
    ASSERT_EQ(p.width, 420);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint8_t v = c.workImage()[i];
        // Only 0 and paintable values can survive the trip unchanged. Any other index is moved
        // into 25-175 on import, so it is left out of the comparison.
        if (v == 0 || isPaintable(v)) {
            ASSERT_EQ(p.pixels[i], v) << i;
        }
    }
}

TEST(Decals, BadFilesAreRefusedWithTheirMessage) {
    PaintTempDir dir;
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        paintWriteBytes(dir.path / name, bytes);
        return (dir.path / name).string();
    };
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(0xFF112233u);
    ASSERT_TRUE(rgb.save(QString::fromStdString((dir.path / "rgb.bmp").string()), "BMP"));
    // At 4100 pixels the width is just past the limit of 4096, while one row keeps the file small.
    // The indexed format gets it past the colour depth check, which comes first.
    QImage big(4100, 1, QImage::Format_Indexed8);
    big.setColorCount(256);
    big.fill(3);
    ASSERT_TRUE(big.save(QString::fromStdString((dir.path / "big.bmp").string()), "BMP"));
    std::vector<uint8_t> badPcx(900, 0);
    // Byte 3 of a PCX header is the number of bits per pixel, here 4 in place of 8.
    badPcx[0] = 10, badPcx[1] = 5, badPcx[2] = 1, badPcx[3] = 4, badPcx[65] = 1;
    const std::pair<std::string, std::string> cases[] = {
        {(dir.path / "rgb.bmp").string(), "Only 256-color BMP files are supported"},
        {write("junk.bmp", {'B', 'M', 1, 2, 3}), "Error Reading Bitmap File"},
        {(dir.path / "big.bmp").string(), "The picture is too large: at most 4096 pixels a side can be pasted."},
        {write("four.pcx", badPcx), (dir.path / "four.pcx").string() +
                                         " is not an 8-bit PCX picture of a size this program takes."},
        {(dir.path / "none.pcx").string(), (dir.path / "none.pcx").string() + " cannot be opened."},
    };
    for (const auto& [path, message] : cases) {
        FloatingPicture p;
        std::string why;
        EXPECT_FALSE(paintReadDecal(path, paintTestPalette(), p, &why)) << path;
        EXPECT_EQ(why, message);
        // A refusal must leave the output picture untouched.
        EXPECT_TRUE(p.pixels.empty());
    }
}

} // namespace
