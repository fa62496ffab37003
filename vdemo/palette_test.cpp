// The palette effects on the board's output palette: the blend's two ends
// and the fade's loads.
#include "vdemo/palette.h"

#include "vdemo/vdemo_testing.h"

#include <random>

namespace {

class Palettes : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        ASSERT_EQ(StartEngine(131, 0, 0, 0), kEngineOk);
        // The fixed seed gives the same two tables on every run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int i = 0; i < 768; ++i) {
            a[i] = uint8_t(random());
            b[i] = uint8_t(random());
        }
    }
    void TearDown() override {
        StopEngine(0);
        VdemoTest::TearDown();
    }
    // The output palette equals the table.
    static void expectLoaded(const uint8_t* table, const char* what) {
        // Packs the three table bytes with the first on top, so 1, 2, 3 compares as 0x010203. A
        // mismatch ends this helper, not the test that called it.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(vlibPaletteEntry(i),
                      uint32_t(table[3 * i]) << 16 | uint32_t(table[3 * i + 1]) << 8 | table[3 * i + 2])
                << what << " entry " << i;
    }
    // rfind at position 0 matches the start of the text only. The log may already hold earlier
    // loads, so callers compare counts from before and after.
    static int loads() {
        int n = 0;
        for (const VlibCommand& c : vlibLog()) n += c.what.rfind("palette 0 256", 0) == 0;
        return n;
    }
    uint8_t a[768], b[768];
};

TEST_F(Palettes, BlendAtItsEndsLoadsEitherTable) {
    BlendPalette(a, b, 0, 32);
    expectLoaded(b, "k = 0");
    BlendPalette(a, b, 32, 32);
    expectLoaded(a, "k = n");
    BlendPalette(a, b, 16, 32); // half way: (trunc(a / 2) & 0xFF) + b / 2
    const uint32_t e = vlibPaletteEntry(0);
    // The top byte is the entry's first component. The integer division matches the truncated
    // share of `a`, and the cast drops the half that an odd b[0] leaves.
    EXPECT_EQ(e >> 16, uint32_t(a[0] / 2 + b[0] * 0.5f));
}

TEST_F(Palettes, AFadeOf32StepsLoads33TablesEndingWithTheTarget) {
    const int before = loads();
    FadePalette(a, b, 32, false);
    EXPECT_EQ(loads() - before, 33);
    expectLoaded(b, "the fade's end");
}

} // namespace
