/*
 * The tests feed hand-built picture bytes to the decoders and compare result code, size, depth,
 * pixels and palette. Small writers build PCX, BMP and BTM files in memory. One test packs members
 * into an archive and decodes them without and with a 16-bit screen, one runs a table of good and
 * bad files through pictureDecodeFile, and one writes files to the test folder to see which is
 * picked. Decoded pixels and palettes belong to the caller, so the tests free them, and the table
 * test ends by requiring an allocation total of 0.
 */
#include "vdemo/picture.h"

#include "vdemo/bytes.h"
#include "vdemo/vdemo_testing.h"

namespace {

using Pictures = VdemoTest;

TEST_F(Pictures, MembersDecodeAndWidenOnA16BitScreen) {
    std::vector<uint8_t> palette(768);
    palette[3 * 1] = 63;                                   // entry 1: red
    palette[3 * 255 + 1] = 63;                             // entry 255: green
    // Index 255 is kTransparentIndex, so this picture must come back with the transparent bit set
    // in bitmapFlags.
    const std::vector<uint8_t> pixels = {1, 255, 0, 1};
    MasArchive* archive;
    // SHORT.PCX declares 2 x 2 but carries three pixels instead of four, so its decode further
    // down must give -1.
    ASSERT_GT(OpenMasArchive(writeFile("p.mas", masEncode({{"LOGO.PCX", pictureEncode(2, 2, pixels, palette)},
                                                           {"SHORT.PCX", pictureEncode(2, 2, {1, 2, 3}, {})}}))
                                 .c_str(),
                             &archive),
              0);
    Bitmap bitmap;
    uint8_t* own = nullptr;
    // The lower-case name finds LOGO.PCX because the lookup upper-cases a copy of it. The palette
    // is a separate block that FreeBitmapPixels does not release, hence the EngineFree below.
    ASSERT_EQ(BitmapFromMas(&bitmap, "logo.pcx", &own, archive), 0); // 8 bits on an unset screen
    EXPECT_EQ(bitmap.bits, 8);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own[3], 63);
    FreeBitmapPixels(&bitmap);
    EngineFree(own);

    ASSERT_EQ(StartEngine(131, 0, 0, 0), kEngineOk);
    // The context holds a bare pointer into the local vector, so the vector must outlive the
    // decodes that read it.
    engineContext().screenPalette = palette.data();
    ASSERT_EQ(BitmapFromMas(&bitmap, "LOGO.PCX", nullptr, archive), 0);
    EXPECT_EQ(bitmap.bits, 16);
    // Two pixels of 2 bytes each: the stride counts bytes, not pixels.
    EXPECT_EQ(bitmap.stride, 4);
    // The 6-bit red 63 loses its lowest bit, giving 31; 31 << 11 is 0xF800, the same as 0x3E <<
    // 10. Green keeps six bits, so entry 255 becomes 63 << 5, or 0x7E0.
    EXPECT_EQ(bitmap.pixels[0] | bitmap.pixels[1] << 8, 0x3E << 10);          // red, 5-6-5
    EXPECT_EQ(bitmap.pixels[2] | bitmap.pixels[3] << 8, 63 << 5);             // 255: the screen's entry
    EXPECT_EQ(bitmap.bitmapFlags, 2 | 4);
    FreeBitmapPixels(&bitmap);
    EXPECT_EQ(BitmapFromMas(&bitmap, "SHORT.PCX", nullptr, archive), -1);
    EXPECT_EQ(BitmapFromMas(&bitmap, "NONE.PCX", nullptr, archive), -2);
    StopEngine(1);
    CloseMasArchive(archive);
}

// Writers of the loose formats, as small as the cases need.
void put16(std::vector<uint8_t>& out, int32_t at, int32_t value) {
    // Low byte first. The vector is not grown, so both bytes must already lie inside it.
    out[size_t(at)] = uint8_t(value);
    out[size_t(at + 1)] = uint8_t(value >> 8);
}

// A PCX file: the header, the run-length data as given, a marker and the palette.
std::vector<uint8_t> pcx(int32_t width, int32_t height, int32_t planes, int32_t lineBytes,
                         const std::vector<uint8_t>& runs, const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[2] = 1;
    out[3] = 8;
    // PCX stores the last column and row, not the size: width 3 is written as 2. The first column
    // and row stay 0 from the fill.
    put16(out, 8, width - 1);
    put16(out, 10, height - 1);
    out[65] = uint8_t(planes);
    put16(out, 66, lineBytes);
    out.insert(out.end(), runs.begin(), runs.end());
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

// A BMP file of 8 or 24 bits: rows given top to bottom, stored bottom to top, padded to 4.
std::vector<uint8_t> bmp(int32_t width, int32_t bits, const std::vector<std::vector<uint8_t>>& rows,
                         int32_t compression = 0) {
    // An 8-bit file has 256 colour entries of 4 bytes, so its pixels start at 54 + 1024 = 1078; a
    // 24-bit file has none and starts at 54.
    const int32_t table = bits == 8 ? 1024 : 0;
    std::vector<uint8_t> out(size_t(54 + table), 0);
    out[0] = 'B';
    out[1] = 'M';
    leSet32(&out[10], 54 + table);
    leSet32(&out[14], 40);
    leSet32(&out[18], width);
    leSet32(&out[22], int32_t(rows.size()));
    put16(out, 26, 1);
    put16(out, 28, bits);
    leSet32(&out[30], compression);
    for (int i = 0; i < 256 && table; ++i) {
        // Entry 1 gets red 254, which the decode table expects back as 254 >> 2 = 63.
        out[size_t(54 + 4 * i)] = uint8_t(i);          // blue
        out[size_t(54 + 4 * i + 2)] = uint8_t(255 - i); // red
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // The filler 0xEE occurs in no test row, so padding that leaked into the pixels would show
        // in the comparison. A 3-pixel row takes one filler byte at 8 bits and three at 24 bits (9
        // bytes up to 12).
        std::vector<uint8_t> padded = *row;
        while (padded.size() % 4) padded.push_back(0xEE);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

std::vector<uint8_t> btm(int32_t width, int32_t height, bool compressed, const std::vector<uint8_t>& data,
                         const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> out;
    lePut32(out, width);
    lePut32(out, height);
    lePut32(out, compressed);
    // The hasPalette word follows from whether a palette is passed, so header and data agree.
    lePut32(out, palette.empty() ? 0 : 1);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

TEST_F(Pictures, LooseFileDecodeTable) {
    std::vector<uint8_t> palette8(768);
    // Byte 3, the red of entry 1, is 3; reduced to 6 bits it is 3 >> 2 = 0, which tells it apart
    // from the -1 that stands for no palette.
    for (int i = 0; i < 768; ++i) palette8[size_t(i)] = uint8_t(i);
    struct Case {
        const char* what;
        PictureKind kind;
        std::vector<uint8_t> file;
        int32_t result;
        std::vector<uint8_t> pixels; // rows top to bottom
        int32_t width, bits;
        int32_t paletteRed1; // red of entry 1 in the palette handed out, -1 for none
    };
    const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // In the first case a line has 4 bytes: 0xC3, 7 gives three 7s and 9 is the padding; then 1,
    // 2, 3 and the run 0xC1, 200 fill the second line, and the last 0 is surplus.
    const Case cases[] = {
        {"PCX: a run, singles, the line padding skipped", PictureKind::Pcx,
         pcx(3, 2, 1, 4, {0xC3, 7, 0x09, 1, 2, 3, 0xC1, 200, 0}, palette8), 0, {7, 7, 7, 1, 2, 3}, 3, 8, 3 >> 2},
        {"PCX: three colour planes refused", PictureKind::Pcx, pcx(3, 2, 3, 4, {0xC8, 7}, palette8), -1, {}, 0, 0, 0},
        {"PCX: the runs end early", PictureKind::Pcx, pcx(3, 2, 1, 4, {0xC3, 7}, palette8), -1, {}, 0, 0, 0},
        {"PCX: bytes per line below the width", PictureKind::Pcx, pcx(3, 1, 1, 2, {1, 2, 3}, palette8), -1, {}, 0, 0, 0},
        {"PCX: huge sizes refused", PictureKind::Pcx, pcx(30000, 30000, 1, 30000, {1}, palette8), -1, {}, 0, 0, 0},
        {"BMP: 8 bits, padded rows turned top to bottom", PictureKind::Bmp, bmp(3, 8, {{1, 2, 3}, {4, 5, 6}}), 0,
         {1, 2, 3, 4, 5, 6}, 3, 8, 254 >> 2},
        {"BMP: 24 bits, padded rows", PictureKind::Bmp, bmp(3, 24, {bgr, {9, 8, 7, 6, 5, 4, 3, 2, 1}}), 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 3, 24, -1},
        {"BMP: compressed refused", PictureKind::Bmp, bmp(3, 8, {{1, 2, 3}}, 1), -1, {}, 0, 0, 0},
        {"BMP: not BM", PictureKind::Bmp, std::vector<uint8_t>(60, 'X'), -1, {}, 0, 0, 0},
        {"BMP: rows missing", PictureKind::Bmp,
         [] {
             // Two padded rows take 8 bytes; cutting 5 leaves 3, less than one row.
             const auto f = bmp(3, 8, {{1, 2, 3}, {4, 5, 6}});
             return std::vector<uint8_t>(f.begin(), f.end() - 5);
         }(),
         -1, {}, 0, 0, 0},
        {"BTM: raw with a palette", PictureKind::Btm, btm(2, 2, false, {1, 2, 3, 4}, palette8), 0, {1, 2, 3, 4}, 2, 8,
         3 >> 2},
        {"BTM: run-length", PictureKind::Btm, btm(3, 2, true, {0xC4, 9, 5, 6}, {}), 0, {9, 9, 9, 9, 5, 6}, 3, 8, -1},
        {"BTM: run-length running out", PictureKind::Btm, btm(3, 2, true, {0xC4, 9}, {}), -1, {}, 0, 0, 0},
        {"BTM: a run past the end stops there", PictureKind::Btm, btm(2, 1, true, {0xFF, 4}, {}), 0, {4, 4}, 2, 8, -1},
        {"BTM: shorter than its pixels", PictureKind::Btm, btm(4, 4, false, {1, 2, 3}, {}), -1, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Bitmap bitmap{};
        uint8_t* palette = nullptr;
        ASSERT_EQ(pictureDecodeFile(c.kind, c.file.data(), int32_t(c.file.size()), "p", &bitmap, &palette, false),
                  c.result)
            << c.what;
        // The record starts zeroed and a refused file must leave pixels null, so there is nothing
        // to free.
        if (c.result != 0) {
            EXPECT_EQ(bitmap.pixels, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(bitmap.width, c.width) << c.what;
        EXPECT_EQ(bitmap.bits, c.bits) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(bitmap.pixels, bitmap.pixels + c.pixels.size()), c.pixels) << c.what;
        if (c.paletteRed1 < 0) EXPECT_EQ(palette, nullptr) << c.what;
        else {
            ASSERT_NE(palette, nullptr) << c.what;
            EXPECT_EQ(palette[3], c.paletteRed1) << c.what;
        }
        FreeBitmapPixels(&bitmap);
        EngineFree(palette);
    }
    // This covers the refused files too: whatever a decoder allocated before it met the bad data
    // must have been released.
    EXPECT_EQ(EngineAllocatedTotal(), 0);
}

// Each step adds a file that ranks earlier and leaves the others in place, so the width tells
// which one was read: 4 for the BTM, 100 for the BMP.
TEST_F(Pictures, LooseTexturesAreLookedForAsPcxThenBmpThenBtm) {
    const std::string base = folder() + "/tex";
    TextureMap map{};
    EXPECT_EQ(TextureFromFile(&map, base.c_str()), -2);
    writeFile("tex.BTM", btm(4, 2, false, std::vector<uint8_t>(8, 1), {}));
    ASSERT_EQ(TextureFromFile(&map, base.c_str()), 0);
    EXPECT_EQ(map.bitmap.width, 4);
    FreeBitmapPixels(&map.bitmap);
    writeFile("tex.BMP", bmp(100, 8, {std::vector<uint8_t>(100, 2)}));
    ASSERT_EQ(TextureFromFile(&map, base.c_str()), 0);
    EXPECT_EQ(map.bitmap.width, 100);
    EXPECT_EQ(map.log2Width, 6); // rounded down
    FreeBitmapPixels(&map.bitmap);
    writeFile("tex.PCX", pcx(3, 2, 3, 4, {}, std::vector<uint8_t>(768))); // a bad one is not passed over
    EXPECT_EQ(TextureFromFile(&map, base.c_str()), -1);
}

} // namespace
