/*
 * Feeds the PCX reader with files built byte by byte, so that the expected pixels, palette and
 * bitmap can be worked out by hand. handMade supplies one valid file, and the failure tests damage
 * one field or shorten the data. The writer is checked by reading its output back. PcxFile goes
 * through the file layer instead and looks at the soft error flag.
 */
#include "graphics/pcx.h"

#include "support/err.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

namespace {

// Writes only the low byte of each field, so it suits small pictures. With xmin at 2, xmax is 2 +
// width - 1.
std::vector<uint8_t> header(int32_t width, int32_t height, int32_t bytesPerLine) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[4] = 2; // xmin 2: the size comes from the difference
    h[8] = uint8_t(width + 1);
    h[10] = uint8_t(height - 1);
    h[65] = 1;
    h[66] = uint8_t(bytesPerLine);
    return h;
}

// 3 x 2 stored with 4 bytes per line: row 0 = 1 2 3 (+9), row 1 = 0xC1 x3 (+9),
// the second through a run byte of count 0 and one of count 3.
std::vector<uint8_t> handMade() {
    std::vector<uint8_t> f = header(3, 2, 4);
    // 0xC0 0xC1 gives 0xC1 once and 0xC2 0xC1 gives it twice, so values that look like run bytes
    // appear as data. Each 9 is the fourth value of its row, beyond the width.
    const uint8_t data[] = {1, 2, 3, 9, 0xC0, 0xC1, 0xC2, 0xC1, 9};
    for (uint8_t b : data) f.push_back(b);
    f.push_back(12);
    // The bytes wrap at 256, so the last palette byte is 255, which reads back as 63.
    for (int i = 0; i < 768; ++i) f.push_back(uint8_t(i));
    return f;
}

} // namespace

TEST(Pcx, DecodesAHandMadePictureAndItsPalette) {
    const std::vector<uint8_t> f = handMade();
    ImageBuffer size{};
    uint8_t palette[768];
    ASSERT_TRUE(pcxDecode(f.data(), f.size(), size, palette, false));
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
    EXPECT_EQ(size.stride, 3);
    EXPECT_EQ(palette[1], 1 >> 2);
    EXPECT_EQ(palette[767], 767 % 256 >> 2);

    std::vector<uint8_t> px(6, 0xEE);
    // The stride of 0 does not matter on entry: the packed form sets it to the width.
    ImageBuffer image{3, 2, 0, 0, px.data()};
    ASSERT_TRUE(pcxDecode(f.data(), f.size(), image, nullptr, false));
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 0xC1, 0xC1, 0xC1}));

    // Into a wider buffer at its own stride.
    std::vector<uint8_t> wide(5 * 3, 0xEE);
    ImageBuffer into{5, 3, 5, 0, wide.data()};
    ASSERT_TRUE(pcxDecode(f.data(), f.size(), into, nullptr, true));
    EXPECT_EQ(into.stride, 5);
    // Row 1 starts at the buffer's own stride of 5. Index 3 below keeps its fill, which shows that
    // the value beyond the width is not copied.
    EXPECT_EQ(wide[5], 0xC1);
    EXPECT_EQ(wide[3], 0xEE);

    // The DIB: rows bottom first, padded to 4 bytes.
    const std::vector<uint8_t> dib = pcxDecodeDib(f.data(), f.size());
    // 40 bytes of header, 1024 of colours, then two rows of 3 pixels padded to 4.
    ASSERT_EQ(dib.size(), 1064u + 8u);
    EXPECT_EQ(dib[4], 3);
    EXPECT_EQ(dib[8], 2);
    EXPECT_EQ(dib[1064], 0xC1);
    EXPECT_EQ(dib[1064 + 3], 0) << "padding";
    EXPECT_EQ(dib[1068], 1);
    EXPECT_EQ(dib[40 + 4 * 1 + 2], (3 >> 2) * 4) << "entry 1's red";
}

TEST(Pcx, RefusesEveryBrokenHeaderFieldAndShortData) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // With xmin at 2, an xmax of 0 makes the width -1.
    const Case cases[] = {
        {"manufacturer", 0, 11}, {"version", 1, 4},    {"encoding", 2, 0},
        {"bits per pixel", 3, 4}, {"planes", 65, 3},   {"bytes per line below the width", 66, 2},
        {"xmax before xmin", 8, 0}, {"height of 0 rows", 10, 0xFF},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid file, so only the named field can cause the refusal.
        std::vector<uint8_t> f = handMade();
        f[c.at] = c.value;
        // ymax needs both bytes to become -1, which makes the height 0.
        if (c.at == 10) f[11] = 0xFF;
        ImageBuffer image{};
        EXPECT_FALSE(pcxDecode(f.data(), f.size(), image, nullptr, false)) << c.what;
        EXPECT_TRUE(pcxDecodeDib(f.data(), f.size()).empty()) << c.what;
    }
    const std::vector<uint8_t> f = handMade();
    ImageBuffer image{};
    EXPECT_FALSE(pcxDecode(f.data(), 100, image, nullptr, false)) << "short header";
    std::vector<uint8_t> px(6);
    // Room for 4 pixels where the picture has 6. The narrow image below has enough rows but only 2
    // columns of stride.
    ImageBuffer small{2, 2, 2, 0, px.data()};
    EXPECT_FALSE(pcxDecode(f.data(), f.size(), small, nullptr, false)) << "larger than the buffer";
    ImageBuffer narrow{2, 3, 2, 0, px.data()};
    EXPECT_FALSE(pcxDecode(f.data(), f.size(), narrow, nullptr, true)) << "wider than the stride";
    ImageBuffer fits{3, 2, 0, 0, px.data()};
    // Five data bytes complete row 0 and end on the run byte 0xC0 without its value, so row 1
    // fails.
    EXPECT_FALSE(pcxDecode(f.data(), 128 + 5, fits, nullptr, false)) << "runs end early";
}

TEST(Pcx, ABadPaletteMarkerFailsThePaletteButNotThePixels) {
    std::vector<uint8_t> f = handMade();
    // The marker is the first byte of the 769-byte block at the end.
    f[f.size() - 769] = 11;
    std::vector<uint8_t> px(6, 0);
    ImageBuffer image{3, 2, 0, 0, px.data()};
    uint8_t palette[768];
    EXPECT_FALSE(pcxDecode(f.data(), f.size(), image, palette, false));
    EXPECT_EQ(px[0], 1);
    EXPECT_TRUE(pcxDecode(f.data(), f.size(), image, nullptr, false));
    EXPECT_EQ(pcxDecodeDib(f.data(), f.size())[40 + 6], 0) << "the DIB keeps black colours";
}

TEST(Pcx, WriterRoundTripsThroughTheReader) {
    std::vector<uint8_t> px(7 * 5);
    // The first 20 pixels are equal, so runs are cut at the row ends. The pixel after them is 20 x
    // 37 % 256 = 228, a lone value above 0xC0, and the next is 9, stored plainly. The odd width of
    // 7 adds one byte per row.
    for (size_t i = 0; i < px.size(); ++i) px[i] = i < 20 ? 0xC7 : uint8_t(i * 37);
    uint8_t palette[768];
    // Values stay below 64, the range that survives the writer and the reader unchanged.
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i % 64);
    const std::vector<uint8_t> f = pcxEncode(px.data(), 7, 5, 7, palette);
    std::vector<uint8_t> back(px.size());
    ImageBuffer image{7, 5, 0, 0, back.data()};
    uint8_t paletteBack[768];
    ASSERT_TRUE(pcxDecode(f.data(), f.size(), image, paletteBack, false));
    EXPECT_EQ(back, px);
    EXPECT_TRUE(std::equal(palette, palette + 768, paletteBack));
}

class PcxFile : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
    }
};

TEST_F(PcxFile, LoadsThroughTheFileLayerAndRaisesTheFlagOnFailure) {
    const std::vector<uint8_t> f = handMade();
    put("c/PIC.PCX", std::string(f.begin(), f.end()));
    std::vector<uint8_t> px;
    ImageBuffer image{};
    // The good load comes first because success does not clear the flag. The file is stored in
    // upper case and asked for in lower case.
    EXPECT_EQ(pcxLoadPicture("pic.pcx", px, image, nullptr), 0);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(px[3], 0xC1);
    EXPECT_EQ(pcxLoad("missing.pcx", image, nullptr), 1);
    EXPECT_EQ(errFlag, 1);
}
