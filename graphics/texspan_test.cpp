#include "graphics/texspan.h"

#include "graphics/display.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr uint8_t kFlat = 250;

// 64 x 64 texels; texel (u, v) of level n holds 64 n + u, so a painted
// pixel tells its level and column.
MipTexture levelTexture(int32_t levelCount, int32_t texelScale) {
    MipTexture t;
    t.width = t.height = 64;
    t.texelScale = texelScale;
    t.flatColour = 0x100 | kFlat; // only the low byte counts
    int32_t offset = kMipHeaderSize + kMipLevelEntrySize * levelCount;
    for (int32_t n = 0; n < levelCount; ++n) {
        const int32_t w = 64 >> n;
        t.levels.push_back({w - 1, -2 * w, offset});
        for (int32_t v = 0; v < w; ++v)
            for (int32_t u = 0; u < w; ++u) t.pixels.push_back(uint8_t(64 * n + u));
        offset += w * w;
    }
    return t;
}

class TexSpanTest : public testing::Test {
  protected:
    GuardedFrame frame{320, 200, 120};
    void SetUp() override {
        ASSERT_EQ(viewInitViewports(), 0);
        errClear();
    }

    // Rows 10 and 11 get the span near (table 1) .. far (table 2).
    PolyScanState span(const SpanRecord& near, const SpanRecord& far) {
        for (int32_t row : {10, 11}) {
            spanTable1()[row] = near;
            spanTable2()[row] = far;
        }
        PolyScanState scan{};
        scan.minRow = 10;
        scan.maxRow = 11;
        return scan;
    }

    // (level, u) of the pixels from..to of row 10; the flat colour as (-1, -1).
    std::vector<std::pair<int, int>> painted(int32_t from, int32_t to) const {
        std::vector<std::pair<int, int>> out;
        for (int32_t x = from; x <= to; ++x) {
            const uint8_t p = frame.at(x, 10);
            out.push_back(p == kFlat ? std::pair{-1, -1} : std::pair{p / 64, p % 64});
        }
        return out;
    }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(TexSpanTest, SpansPaintTheirTexelsAndLevels) {
    struct Case {
        const char* what;
        int32_t levels, texelScale;
        SpanRecord near, far;
        Pairs pixels;
    };
    const Case cases[] = {
        {"magnified at level 0",
         4,
         1 << 20,
         {100, 0, 0, 1000},
         {109, 5, 0, 2000},
         {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}},
        {"two level changes",
         4,
         1 << 20,
         {100, 0, 0, 1000},
         {107, 63, 0, 1100},
         {{0, 0}, {1, 2}, {1, 5}, {2, 4}, {2, 6}, {2, 8}, {2, 10}, {2, 12}}},
        {"flat past the last level",
         2,
         1 << 20,
         {100, 0, 0, 1000},
         {107, 63, 0, 1100},
         {{0, 0}, {1, 2}, {1, 5}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
        {"level from the depth",
         4,
         1000,
         {100, 10, 0, 3000},
         {109, 20, 0, 3000},
         {{2, 2}, {2, 3}, {2, 3}, {2, 3}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 5}, {2, 5}}},
        {"all flat too deep for the levels",
         2,
         1000,
         {100, 10, 0, 3000},
         {109, 20, 0, 3000},
         Pairs(10, {-1, -1})},
        {"painted leftward from the near end",
         4,
         1 << 20,
         {109, 0, 0, 1000},
         {100, 5, 0, 2000},
         {{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 2}, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        frame.clear();
        const MipTexture t = levelTexture(c.levels, c.texelScale);
        texSpanFill(t, span(c.near, c.far));
        const int32_t from = std::min(c.near.x, c.far.x), to = std::max(c.near.x, c.far.x);
        EXPECT_EQ(painted(from, to), c.pixels) << c.what;
        EXPECT_EQ(frame.writtenOutside(from, 10, to, 11), 0) << c.what;
        EXPECT_EQ(errFlag, 0) << c.what;
    }
}

TEST_F(TexSpanTest, EqualDepthsStartFromTheTable2End) {
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan = span({100, 0, 0, 1000}, {103, 3, 0, 1000});
    spanTable1()[10] = {103, 3, 0, 1000}; // table 1 holds the right end now
    spanTable2()[10] = {100, 0, 0, 1000};
    texSpanFill(t, scan);
    // From the right end it would read 1, 2, 2, 3.
    EXPECT_EQ(painted(100, 103), (Pairs{{0, 0}, {0, 1}, {0, 1}, {0, 2}}));
}

TEST_F(TexSpanTest, AOneRowPolygonIsPaintedInTheFlatColour) {
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan{};
    scan.minRow = scan.maxRow = 10;
    scan.minX = 40;
    scan.maxX = 60;
    polyColour = 3;
    texSpanFill(t, scan);
    EXPECT_EQ(painted(40, 60), Pairs(21, {-1, -1}));
    EXPECT_EQ(frame.writtenOutside(40, 10, 60, 10), 0);
    EXPECT_EQ(polyColour, kFlat);
}

TEST_F(TexSpanTest, RowsOutsideTheWindowAreSkippedWithTheFlag) {
    ASSERT_NE(viewPushViewport(50, 0, 100, 200), nullptr);
    const MipTexture t = levelTexture(4, 1 << 20);
    PolyScanState scan = span({60, 0, 0, 1000}, {70, 5, 0, 1000});
    spanTable2()[11] = {30, 0, 0, 1000}; // a stale record left of the window
    texSpanFill(t, scan);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(frame.at(60, 10), 0); // row 10 painted
    EXPECT_EQ(frame.writtenOutside(60, 10, 70, 10), 0);
}

TEST_F(TexSpanTest, TextureCoordinatesOutsideTheTextureNeverReadOutsideIt) {
    // Under AddressSanitizer a read past the levels fails; here every
    // painted value must be a texel of the texture.
    const MipTexture t = levelTexture(4, 1000);
    const SpanRecord ends[][2] = {
        {{10, -5000, 30000, 900}, {300, 65535, -40, 5000}},
        {{300, 32767, 65535, 10}, {10, -32768, 0, 2000000000}},
        {{20, 0, 0, 0}, {280, 64, 64, 1}},
    };
    for (const auto& e : ends) {
        frame.clear();
        texSpanFill(t, span(e[0], e[1]));
        for (int32_t x = 10; x <= 300; ++x) {
            const uint8_t p = frame.at(x, 10);
            if (x < std::min(e[0].x, e[1].x) || x > std::max(e[0].x, e[1].x)) continue;
            EXPECT_TRUE(p == kFlat || (p % 64) < (64 >> (p / 64))) << x;
        }
    }
}

} // namespace
