#include "vdemo/picture.h"

#include "vdemo/vdemo_testing.h"

namespace {

using Pictures = VdemoTest;

TEST_F(Pictures, MembersDecodeAndWidenOnA16BitScreen) {
    std::vector<uint8_t> palette(768);
    palette[3 * 1] = 63;                                   // entry 1: red
    palette[3 * 255 + 1] = 63;                             // entry 255: green
    const std::vector<uint8_t> pixels = {1, 255, 0, 1};
    MasArchive* archive;
    ASSERT_GT(OpenMasArchive(writeFile("p.mas", masEncode({{"LOGO.PCX", pictureEncode(2, 2, pixels, palette)},
                                                           {"SHORT.PCX", pictureEncode(2, 2, {1, 2, 3}, {})}}))
                                 .c_str(),
                             &archive),
              0);
    Bitmap bitmap;
    uint8_t* own = nullptr;
    ASSERT_EQ(BitmapFromMas(&bitmap, "logo.pcx", &own, archive), 0); // 8 bits on an unset screen
    EXPECT_EQ(bitmap.bits, 8);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own[3], 63);
    FreeBitmapPixels(&bitmap);
    EngineFree(own);

    ASSERT_EQ(StartEngine(131, 0, 0, 0), kEngineOk);
    engineContext().screenPalette = palette.data();
    ASSERT_EQ(BitmapFromMas(&bitmap, "LOGO.PCX", nullptr, archive), 0);
    EXPECT_EQ(bitmap.bits, 16);
    EXPECT_EQ(bitmap.stride, 4);
    EXPECT_EQ(bitmap.pixels[0] | bitmap.pixels[1] << 8, 0x3E << 10);          // red, 5-6-5
    EXPECT_EQ(bitmap.pixels[2] | bitmap.pixels[3] << 8, 63 << 5);             // 255: the screen's entry
    EXPECT_EQ(bitmap.bitmapFlags, 2 | 4);
    FreeBitmapPixels(&bitmap);
    EXPECT_EQ(BitmapFromMas(&bitmap, "SHORT.PCX", nullptr, archive), -1);
    EXPECT_EQ(BitmapFromMas(&bitmap, "NONE.PCX", nullptr, archive), -2);
    StopEngine(1);
    CloseMasArchive(archive);
}

} // namespace
