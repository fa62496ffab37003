// The VGA and VESA modes' 2D work by the CPU: copies cut to the screen into
// mode 19's window and across the banks of a VESA mode, fills (plain and
// through the shade table of "zeph.pal"), mirrors, run lists, and the VESA
// mode check.
#include "vdemo/vga.h"

#include "platform/dos/adapter.h"
#include "vdemo/display.h"
#include "vdemo/palette.h"
#include "vdemo/vdemo_testing.h"

#include <algorithm>

namespace {

class Vga : public VdemoTest {
protected:
    void TearDown() override {
        FreeBitmapPixels(&picture);
        StopEngine(0);
        paletteSetFolder("");
        VdemoTest::TearDown();
    }
    // An 8-bit w x h picture whose pixel (x, y) is (x + 3 y) % 250 + 1.
    const Bitmap* numbered(int32_t w, int32_t h) {
        FreeBitmapPixels(&picture);
        picture = {};
        picture.width = w;
        picture.height = h;
        picture.bits = 8;
        picture.stride = w;
        picture.pixels = static_cast<uint8_t*>(EngineAlloc(w * h));
        for (int32_t i = 0; i < w * h; ++i) picture.pixels[i] = value(i % w, i / w);
        return &picture;
    }
    static uint8_t value(int32_t x, int32_t y) { return uint8_t((x + 3 * y) % 250 + 1); }
    // "zeph.pal" with `tables` shade tables; in table n, colour c at level l is (c + n + l) % 256.
    void writeZeph(int32_t tables, int32_t bump = 0) {
        std::vector<uint8_t> bytes(768 + 8192 * size_t(tables));
        for (int32_t n = 0; n < tables; ++n)
            for (int32_t i = 0; i < 8192; ++i) bytes[768 + 8192 * size_t(n) + size_t(i)] = uint8_t(i / 32 + n + i % 32 + bump);
        writeFile("zeph.pal", bytes);
        paletteSetFolder(folder());
    }
    Bitmap picture{};
};

TEST_F(Vga, ModeNineteenCopiesIntoTheWindowCutToTheScreen) {
    ASSERT_EQ(StartEngine(19, 0, 0, 0), kEngineOk);
    EXPECT_EQ(pcVideoMode(), 19);
    BlitBitmap(numbered(40, 20), 0, 0, kVlibFront, -10, 5, 40, 20, -1, 0);
    // Columns from 10 on land from column 0; 30 columns, 20 rows.
    EXPECT_EQ(pcPeek(kAdapterWindow + 5 * 320), value(10, 0));
    EXPECT_EQ(pcPeek(kAdapterWindow + 24 * 320 + 29), value(39, 19));
    EXPECT_EQ(pcPeek(kAdapterWindow + 24 * 320 + 30), 0);
    EXPECT_EQ(pcPeek(kAdapterWindow + 25 * 320), 0);
    // Cut at the right edge; the transparent colour is skipped.
    BlitBitmap(numbered(40, 20), 0, 0, kVlibBack, 300, 100, 40, 20, value(1, 0), 0);
    EXPECT_EQ(vgaPixel(kVlibBack, 300, 100), value(0, 0));
    EXPECT_EQ(vgaPixel(kVlibBack, 301, 100), 0); // transparent: left alone
    EXPECT_EQ(vgaPixel(kVlibBack, 319, 119), value(19, 19));
    // Zero size does nothing; the back buffer reaches the screen when presented.
    BlitBitmap(&picture, 0, 0, kVlibBack, 0, 0, 0, 20, -1, 0);
    EXPECT_EQ(vgaPixel(kVlibBack, 0, 0), 0);
    PresentRect(0, 0, 320, 200);
    EXPECT_EQ(pcPeek(kAdapterWindow + 100 * 320 + 300), value(0, 0));
    EXPECT_EQ(pcPeek(kAdapterWindow + 5 * 320), 0); // the whole screen came from the back buffer
}

TEST_F(Vga, FillsMirrorsAndRunsInModeNineteen) {
    ASSERT_EQ(StartEngine(19, 0, 0, 0), kEngineOk);
    FillRect(kVlibBack, 0, 0, 320, 200, 9);
    FillRect(kVlibBack, -4, 10, 10, 2, 4);
    EXPECT_EQ(vgaPixel(kVlibBack, 5, 11), 4);
    EXPECT_EQ(vgaPixel(kVlibBack, 6, 11), 9);
    EXPECT_EQ(vgaPixel(kVlibBack, 319, 199), 9);

    // Translucent: table 1 at level 3 maps colour 9 to 13, colour 4 to 8.
    writeZeph(2);
    FillRect(kVlibBack, 0, 10, 8, 1, 3 << 8 | 1);
    EXPECT_EQ(vgaPixel(kVlibBack, 0, 10), 8);
    EXPECT_EQ(vgaPixel(kVlibBack, 7, 10), 13);
    EXPECT_EQ(vgaPixel(kVlibBack, 7, 11), 9);
    // The same table again comes from the cache, not the (changed) file; another is read.
    writeZeph(2, 100);
    FillRect(kVlibBack, 0, 20, 1, 1, 0x101);
    EXPECT_EQ(vgaPixel(kVlibBack, 0, 20), 9 + 1 + 1);
    FillRect(kVlibBack, 0, 21, 1, 1, 0x200); // (0x100 would be plain colour 256)
    EXPECT_EQ(vgaPixel(kVlibBack, 0, 21), 9 + 0 + 2 + 100);

    // Mirror a row of the front buffer; copy runs of the back into it.
    BlitBitmap(numbered(6, 1), 0, 0, kVlibFront, 0, 0, 6, 1, -1, 0);
    MirrorRect(kVlibFront, 0, 0, 4, 1);
    const uint8_t mirrored[6] = {value(3, 0), value(2, 0), value(1, 0), value(0, 0), value(4, 0), value(5, 0)};
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(pcPeek(kAdapterWindow + uint32_t(x)), mirrored[x]) << x;
    const int32_t runs[] = {12 * 320 + 5, 2};
    PresentRuns(runs, 2);
    EXPECT_EQ(pcPeek(kAdapterWindow + 12 * 320 + 4), 0);
    EXPECT_EQ(pcPeek(kAdapterWindow + 12 * 320 + 5), 9);
    EXPECT_EQ(pcPeek(kAdapterWindow + 12 * 320 + 6), 9);
    EXPECT_EQ(pcPeek(kAdapterWindow + 12 * 320 + 7), 0);
}

TEST_F(Vga, AVesaCopyCrossesTheBanksThroughTheWindowsTheModeNames) {
    // 4 KB granularity (16 steps a bank); window A read-only, window B write-only.
    VesaBios bios;
    bios.granularityKb = 4;
    bios.windowA = 0x03;
    bios.windowB = 0x05;
    adapterReset(bios);
    ASSERT_EQ(StartEngine(257, 0, 0, 0), kEngineOk);
    EXPECT_EQ(engineContext().screenWidth, 640);
    EXPECT_EQ(engineContext().screenHeight, 480);
    EXPECT_EQ(adapterVesaMode(), 0x101);
    // Row 102 from column 200 starts at 65,480: its 57th pixel begins bank 1.
    BlitBitmap(numbered(100, 300), 0, 0, kVlibFront, 200, 102, 100, 300, -1, 0);
    const std::vector<uint8_t>& memory = adapterMemory();
    EXPECT_EQ(memory[102 * 640 + 200], value(0, 0));
    EXPECT_EQ(memory[65535], value(55, 0));
    EXPECT_EQ(memory[65536], value(56, 0));
    EXPECT_EQ(memory[(102 + 299) * 640 + 299], value(99, 299)); // bank 3
    EXPECT_EQ(vgaPixel(kVlibFront, 256, 102), value(56, 0));   // read back through window A
    MirrorRect(kVlibFront, 250, 102, 10, 1);                    // a mirror across the boundary
    EXPECT_EQ(memory[65535], value(54, 0));
    EXPECT_EQ(memory[65536], value(53, 0));
}

TEST_F(Vga, FadesStepTheDac) {
    ASSERT_EQ(StartEngine(19, 0, 0, 0), kEngineOk);
    uint8_t target[768];
    for (int32_t i = 0; i < 768; ++i) target[i] = uint8_t(i % 64);
    engineContext().screenPalette = target;
    FadeIn();
    EXPECT_TRUE(std::equal(target, target + 768, pcDac()));
    FadeOut();
    EXPECT_TRUE(std::all_of(pcDac(), pcDac() + 768, [](uint8_t c) { return c == 0; }));
    engineContext().screenPalette = nullptr;
}

TEST_F(Vga, TheVesaModeCheck) {
    const struct {
        int32_t mode;
        VesaBios bios;
        int32_t code;
        int32_t width, height;
    } cases[] = {
        {256, VesaBios{}, kEngineOk, 640, 400},
        {257, VesaBios{}, kEngineOk, 640, 480},
        {257, VesaBios{true, {{0x100, 640, 400, 8}}, 64, 7, 0}, kEngineFailed, 0, 0}, // the mode is missing
        {256, VesaBios{false, {{0x100, 640, 400, 8}}, 64, 7, 0}, kEngineFailed, 0, 0}, // no VESA BIOS
        {256, VesaBios{true, {{0x100, 640, 400, 8}}, 48, 7, 0}, kEngineFailed, 0, 0}, // no whole bank steps
    };
    for (const auto& c : cases) {
        powerOn({});
        adapterReset(c.bios);
        EXPECT_EQ(StartEngine(c.mode, 0, 0, 0), c.code) << c.mode;
        if (c.code == kEngineOk) {
            EXPECT_EQ(engineContext().screenWidth, c.width);
            EXPECT_EQ(engineContext().screenHeight, c.height);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "Video mode %xh not supported.\n", unsigned(c.mode));
            EXPECT_STREQ(engineLastError().text, text);
        }
        StopEngine(0);
    }
}

} // namespace
