/*
 * Tests the car paint file on one small made-up car: a driver record, three colours and a
 * four-level texture with known bytes. smallTexture, sampleDriver and kColours feed sampleFile.
 * The tests check the written bytes at fixed offsets, read them back into a model with other
 * values, or change the file or the model and look at what was taken before the refusal.
 * carPaintFileLoad gets the same mismatched input, to show that it changes nothing.
 */
#include "shell/carpaint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An 8 x 5 texture of four levels (8x5, 4x3, 2x2, 1x1: 57 bytes), each pixel
// numbered from its level's fill value.
MipTexture smallTexture(uint8_t fill) {
    MipTexture t;
    t.width = 8;
    t.height = 5;
    t.flatColour = 77;
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * 4;
    for (int32_t n = 0; n < 4; ++n) {
        // The column words come out as 7, 3, 1, 0 and the row words as 0, -1, -2, -3, so a record
        // taken from the wrong level shows.
        t.levels.push_back({carLevelWidth(8, n) - 1, -n, offset});
        const int32_t bytes = carLevelWidth(8, n) * carLevelHeight(5, n);
        // With fill 100 the levels start at 100, 110, 120 and 130, so the first pixel byte is 100
        // and the last, the single pixel of level 3, is 130.
        for (int32_t i = 0; i < bytes; ++i) t.pixels.push_back(uint8_t(fill + 10 * n + i));
        offset += bytes;
    }
    return t;
}

DriverEntry sampleDriver() {
    DriverEntry d;
    d.slot = 1;
    d.chassis = 2;
    d.engine = 3;
    d.tyreMaker = 4;
    d.pairs = {{{500, 0}, {500, 0}, {7, 8}, {500, 0}}};
    carSetText(d.name, "Ann Lee");
    carSetText(d.nickname, "Ace");
    carSetText(d.homeTown, "Oakfield");
    carSetText(d.country, "Canada");
    carSetText(d.countryCode, "CAN");
    carSetText(d.team, "Zolt");
    return d;
}

// The ids are not in rising order: the table's own order counts, not the numbers.
const std::vector<CarColour> kColours = {{10, 35}, {11, 40}, {2, 60}};

std::vector<uint8_t> sampleFile() {
    std::vector<uint8_t> out;
    EXPECT_TRUE(carPaintFileWrite(sampleDriver(), kColours, smallTexture(100), out));
    return out;
}

int32_t at32(const std::vector<uint8_t>& b, size_t offset) {
    return int32_t(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
                   uint32_t(b[offset + 3]) << 24);
}

// Offsets in the sample file.
constexpr size_t kDriverAt = 28, kColoursAt = 28 + 156, kTextureAt = kColoursAt + 4 + 3 * 8;

TEST(CarPaintFile, LaysOutEveryFieldAtItsOffset) {
    const std::vector<uint8_t> b = sampleFile();
    // 212 bytes come before the texture, then its header, four level records and 57 pixels: 337 in
    // all.
    ASSERT_EQ(b.size(), kTextureAt + 20 + 4 * 12 + 57);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Kest Car File Version 1.0.0");
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(at32(b, kDriverAt + 12), 4);
    // The pairs begin after four integers, at 16, with 8 bytes each: the third starts at 16 + 2 x
    // 8 = 32, and the fourth's second value is at 44.
    EXPECT_EQ(at32(b, kDriverAt + 16), 500);
    EXPECT_EQ(at32(b, kDriverAt + 44), 0);
    EXPECT_EQ(at32(b, kDriverAt + 32), 7);
    // The texts begin at 48 and have 25, 10, 30, 10, 3 and 30 bytes, which puts the country at
    // 113, the code at 123 and the team at 126.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kDriverAt + 48])), "Ann Lee");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kDriverAt + 113])), "Canada");
    // The three-letter code fills its field; the team follows without a NUL between.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kDriverAt + 123]), 7), "CANZolt");
    EXPECT_EQ(b[kDriverAt + 130], 0);
    EXPECT_EQ(at32(b, kColoursAt), 3);
    EXPECT_EQ(at32(b, kColoursAt + 4 + 16), 2);
    EXPECT_EQ(at32(b, kColoursAt + 4 + 20), 60);
    EXPECT_EQ(at32(b, kTextureAt), 0);
    EXPECT_EQ(at32(b, kTextureAt + 4), 8);
    EXPECT_EQ(at32(b, kTextureAt + 8), 5);
    EXPECT_EQ(at32(b, kTextureAt + 12), 4);
    EXPECT_EQ(at32(b, kTextureAt + 16), 77);
    // Level offsets from the texture header: 20 + 12 x 4, then + 40, + 12, + 4.
    const int32_t offsets[] = {68, 108, 120, 124};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(at32(b, kTextureAt + 20 + 12 * n + 4), -n);
        EXPECT_EQ(at32(b, kTextureAt + 20 + 12 * n + 8), offsets[n]);
    }
    EXPECT_EQ(b[kTextureAt + 68], 100);
    EXPECT_EQ(b.back(), 130);
}

TEST(CarPaintFile, HeightsHalveRoundingUpAndWidthsRoundingDown) {
    const int32_t heights[] = {5, 3, 2, 1, 1};
    const int32_t widths[] = {5, 2, 1, 0, 0};
    // A width of 5 is used up at level 3, where the level holds no pixels, while the height stays
    // at 1 once it gets there.
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(carLevelHeight(5, n), heights[n]) << n;
        EXPECT_EQ(carLevelWidth(5, n), widths[n]) << n;
    }
}

TEST(CarPaintFile, ReadsBackWhatWasWritten) {
    const std::vector<uint8_t> file = sampleFile();
    DriverEntry driver;
    // The model has the right ids and sizes but other values and pixels, so what matches
    // afterwards came from the file.
    std::vector<CarColour> colours = {{10, 0}, {11, 0}, {2, 0}};
    MipTexture texture = smallTexture(0);
    texture.flatColour = 0;
    ASSERT_TRUE(carPaintFileRead(file.data(), file.size(), driver, colours, texture));
    EXPECT_EQ(driver, sampleDriver());
    EXPECT_EQ(colours, kColours);
    EXPECT_EQ(texture, smallTexture(100));
    std::vector<uint8_t> again;
    ASSERT_TRUE(carPaintFileWrite(driver, colours, texture, again));
    EXPECT_EQ(again, file);
}

TEST(CarPaintFile, RefusesATextureWhoseLevelsLieOutsideItsPixels) {
    MipTexture t = smallTexture(0);
    // Level 3 starts at 124 - 68 = 56 and needs one byte, but only 56 bytes are left in all.
    t.pixels.pop_back();
    std::vector<uint8_t> out;
    EXPECT_FALSE(carPaintFileWrite(sampleDriver(), kColours, t, out));
}

// A file against a model it does not match: refused at its stage, with what
// the stages before it took kept (the reader works in place).
TEST(CarPaintFile, MismatchesAreRefusedAtTheirStage) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, std::vector<CarColour>&, MipTexture&)> change;
        bool driverTaken, coloursTaken, flatTaken, pixelsTaken;
    };
    const auto put = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    // Where the model is changed the file stays whole: without its last colour the model has two
    // entries against the file's three, and with swapped ids the first comparison, 10 against 11,
    // already fails.
    const Case cases[] = {
        {"another magic", [](auto& b, auto&, auto&) { b[5] = 'x'; }, false, false, false, false},
        {"short driver record", [](auto& b, auto&, auto&) { b.resize(kDriverAt + 100); }, false, false, false,
         false},
        {"one colour entry more", [](auto&, auto& c, auto&) { c.pop_back(); }, true, false, false, false},
        {"ids in another order",
         [](auto&, auto& c, auto&) { std::swap(c[0].id, c[1].id); }, true, false, false, false},
        {"another width", [&](auto& b, auto&, auto&) { put(b, kTextureAt + 4, 9); }, true, true, false, false},
        {"another height", [&](auto& b, auto&, auto&) { put(b, kTextureAt + 8, 4); }, true, true, false, false},
        {"another level count", [](auto&, auto&, auto& t) { t.levels.pop_back(); }, true, true, false, false},
        {"level 2 words differ", [&](auto& b, auto&, auto&) { put(b, kTextureAt + 20 + 24, 5); }, true, true,
         true, false},
        {"cut in the last level", [](auto& b, auto&, auto&) { b.pop_back(); }, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = sampleFile();
        std::vector<CarColour> colours = {{10, 0}, {11, 0}, {2, 0}};
        MipTexture texture = smallTexture(0);
        texture.flatColour = 0;
        c.change(file, colours, texture);
        // Copied after the change, since some cases alter the model itself.
        const std::vector<CarColour> coloursBefore = colours;
        const MipTexture textureBefore = texture;
        DriverEntry driver;
        EXPECT_FALSE(carPaintFileRead(file.data(), file.size(), driver, colours, texture));
        // The short record has its first fields taken too, but the result differs from the sample,
        // so it counts as not taken.
        EXPECT_EQ(driver == sampleDriver(), c.driverTaken);
        EXPECT_EQ(colours != coloursBefore, c.coloursTaken);
        EXPECT_EQ(texture.flatColour == 77, c.flatTaken);
        // Level 0 comes first: a file cut in the last level has it taken.
        EXPECT_EQ(texture.pixels[0] == 100, c.pixelsTaken);
        EXPECT_EQ(texture.width, textureBefore.width);

        DriverEntry kept = DriverEntry{};
        std::vector<CarColour> keptColours = coloursBefore;
        MipTexture keptTexture = textureBefore;
        EXPECT_FALSE(carPaintFileLoad(file.data(), file.size(), kept, keptColours, keptTexture));
        EXPECT_EQ(kept, DriverEntry{});
        EXPECT_EQ(keptColours, coloursBefore);
        EXPECT_EQ(keptTexture, textureBefore);
    }
}

TEST(CarPaintFile, TextsAreCutAtTheirFieldsAndReadUpToTheirEnd) {
    DriverEntry d;
    // The fourth letter is dropped and no NUL fits, so carText has to stop at the field's width.
    carSetText(d.countryCode, "USAX");
    EXPECT_EQ(carText(d.countryCode), "USA");
    carSetText(d.nickname, "Ace");
    EXPECT_EQ(carText(d.nickname), "Ace");
    EXPECT_EQ(d.nickname[3], 0);
}

} // namespace
