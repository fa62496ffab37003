// The generated cars as the paint program opens and saves them, and the
// colours a painted car shows in the race.
#include <gtest/gtest.h>

#include "graphics/carsheet.h"
#include "graphics/palette.h"
#include "paint/canvas.h"
#include "paint/template.h"
#include "resources/bitmaps.h"
#include "shell/carpaintset.h"
#include "tools/mkdata/mkdata_testing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

class PaintedCar : public GeneratedHome {
  protected:
    void SetUp() override {
        GeneratedHome::SetUp();
        std::string why;
        ASSERT_TRUE(paintLoadTemplate(host("c/pintorad/CARSHEET.BMP").string(), templatePixels, palette, &why))
            << why;
        std::ifstream in(host("c/CARS/CARS95/CARS95.DAT"), std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty());
        const uint16_t count = uint16_t(archive[0] | archive[1] << 8);
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* e = archive.data() + 2 + 27 * i;
            const auto word = [](const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
            const std::string name(reinterpret_cast<const char*>(e + 10));
            MipTexture t;
            if (name.size() == 9 && name.rfind("CAR", 0) == 0 && name.ends_with(".MIP")) {
                const int32_t at = word(e + 23), size = word(e + 2);
                ASSERT_TRUE(mipParse(archive.data() + at, size_t(size), t)) << name;
                textures.push_back(t);
            }
        }
        ASSERT_EQ(textures.size(), 33u);
    }
    // Car i of the set as the game hands it over: its texture and its table.
    PaintCarModel car(size_t i) { return {carSetColours(archive, int32_t(i)), textures[i]}; }
    // The car file of a model, as the game and the paint program write it.
    std::vector<uint8_t> file(const PaintCarModel& m) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(carPaintFileWrite(paintNewDriver(), m.colours, m.texture, bytes));
        return bytes;
    }

    std::vector<uint8_t> templatePixels;
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> archive;
    std::vector<MipTexture> textures; // CAR01.MIP, CAR02.MIP, ... in the archive's order
};

// Every generated car, and a car whose texels outside the body parts are of
// its own (rows 165 on: no sheet pixel lands there), opened from its car
// file and saved unchanged is the same file.
TEST_F(PaintedCar, EveryCarOpenedAndSavedUnchangedKeepsItsBytes) {
    std::vector<PaintCarModel> cars;
    for (size_t i = 0; i < textures.size(); ++i) cars.push_back(car(i));
    PaintCarModel own = car(0);
    const size_t level0 = size_t(own.texture.levels[0].pixelOffset);
    for (int32_t x = 0; x < kCarTextureWidth; ++x) own.texture.pixels[level0 + size_t(200 * kCarTextureWidth + x)] = 27;
    BuildMipLevels(own.texture, palette, kFirstPaintable, kLastPaintable);
    cars.push_back(own);
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(i);
        PaintCarModel opened = paintNewCarModel();
        DriverEntry driver;
        const std::vector<uint8_t> bytes = file(cars[i]);
        ASSERT_TRUE(carPaintFileLoad(bytes.data(), bytes.size(), driver, opened.colours, opened.texture));
        PaintCanvas canvas(templatePixels, palette);
        canvas.LoadCar(opened);
        EXPECT_EQ(file(canvas.model()), bytes);
    }
}

// A stroke over the left flank in a colour no generated car wears changes
// level 0 of the texture only where it went, and there to its colour.
TEST_F(PaintedCar, AStrokeChangesOnlyTheTexelsItCovers) {
    constexpr int kColour = 27;
    const PaintCarModel handed = car(0);
    PaintCanvas canvas(templatePixels, palette);
    canvas.LoadCar(handed);
    ASSERT_TRUE(canvas.SelectTool(kFirstToolCommand + toolPen));
    canvas.SetColor(kColour);
    canvas.MouseDown({370, 200});
    canvas.MouseMove({410, 204}, true);
    canvas.MouseUp(true);
    const MipTexture& before = handed.texture;
    const MipTexture& after = canvas.model().texture;
    std::set<std::pair<int32_t, int32_t>> covered;
    const std::vector<uint8_t>& paint = canvas.paintLayer();
    for (const PScrunchedPolygon& p : carPolygonTable())
        for (int32_t y = p.firstRow; y <= p.lastRow(); ++y)
            for (int32_t x = p.spans[size_t(y - p.firstRow)].left; x <= p.spans[size_t(y - p.firstRow)].right; ++x)
                if (paint[size_t(y * kSheetSide + x)] == kColour) {
                    int32_t tx = 0, ty = 0;
                    p.TexelOf(x, y, tx, ty);
                    covered.insert({tx, ty});
                }
    ASSERT_GT(covered.size(), 10u);
    size_t changed = 0;
    for (int32_t ty = 0; ty < kCarTextureHeight; ++ty)
        for (int32_t tx = 0; tx < kCarTextureWidth; ++tx) {
            const size_t at = size_t(ty * kCarTextureWidth + tx);
            if (before.levelPixels(0)[at] == after.levelPixels(0)[at]) continue;
            ++changed;
            EXPECT_TRUE(covered.count({tx, ty})) << tx << ", " << ty;
            EXPECT_EQ(after.levelPixels(0)[at], kColour);
        }
    EXPECT_GT(changed, 0u);
}

// The colours a car is painted in show in the race as the paint program
// showed them: the race palette of every circuit (its picture's colours with
// the main window's over 10-50, widened as the race shows them) equals the
// template's palette at every colour a saved car's texture holds.
TEST_F(PaintedCar, EveryCarColourShowsInTheRaceAsThePaintProgramShowsIt) {
    const ResBitmap* window = resBitmap(idbBackground);
    int circuits = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host("c/TRACKS"))) {
        const std::filesystem::path sunny = entry.path() / "sunny.pcx";
        if (!std::filesystem::exists(sunny)) continue;
        std::ifstream in(sunny, std::ios::binary);
        const std::vector<uint8_t> pcx{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(pcx.size(), 769u);
        uint8_t race[768];
        for (size_t i = 0; i < 768; ++i) race[i] = uint8_t(pcx[pcx.size() - 768 + i] >> 2);
        palSetWindowColours(race, window->colours.data() + kWindowColourFirst);
        for (int k = 0; k < 256; ++k) {
            if (!isPaintable(k) && k != kTemplateInk && k != kTemplateGlass) continue;
            EXPECT_EQ(palWidenRgb6(race + 3 * k), palette[size_t(k)]) << entry.path().filename() << " colour " << k;
        }
        ++circuits;
    }
    EXPECT_GT(circuits, 0);
}

} // namespace
