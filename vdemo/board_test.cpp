// The software board's polygon fill: every pixel whose centre lies inside
// the triangle, edges shared by two triangles drawn by exactly one, checked
// against a plain per-pixel reference over random triangles.
#include "vdemo/vdemo_testing.h"

#include <random>

namespace {

constexpr int32_t kW = 64, kH = 48;
constexpr uint16_t kInk = 0xFFFF;

// The reference: the pixel centre against each edge, from scratch.
bool covers(const VlibVertex* t, int32_t px, int32_t py) {
    const int64_t cx = int64_t(px) * 65536 + 32768, cy = int64_t(py) * 65536 + 32768;
    const auto side = [&](const VlibVertex& a, const VlibVertex& b) {
        return (cx - a.x) * (int64_t(b.y) - a.y) - (cy - a.y) * (int64_t(b.x) - a.x);
    };
    const int64_t area = (int64_t(t[2].x) - t[0].x) * (int64_t(t[1].y) - t[0].y) -
                         (int64_t(t[2].y) - t[0].y) * (int64_t(t[1].x) - t[0].x);
    if (area == 0) return false;
    const VlibVertex v[3] = {t[0], area > 0 ? t[1] : t[2], area > 0 ? t[2] : t[1]};
    for (int i = 0; i < 3; ++i) {
        const VlibVertex& a = v[(i + 1) % 3];
        const VlibVertex& b = v[(i + 2) % 3];
        const int64_t s = side(a, b);
        const bool owner = b.y > a.y || (b.y == a.y && b.x < a.x);
        if (s < 0 || (s == 0 && !owner)) return false;
    }
    return true;
}

class Board : public VdemoTest {
protected:
    void SetUp() override {
        VdemoTest::SetUp();
        vlibChipStart();
        vlibSetDisplay(0x80008, kW, kH);
        vlibSetFlatColour(0xFFFFFF);
    }
};

TEST_F(Board, TheTriangleFillMatchesThePerPixelReference) {
    std::mt19937 random(1234);
    // Positions a little outside the screen too, on whole, half and odd sub-pixel steps.
    std::uniform_int_distribution<int32_t> x(-8 * 65536, (kW + 8) * 65536), y(-8 * 65536, (kH + 8) * 65536);
    std::uniform_int_distribution<int32_t> grid(-4, 2 * kW + 4);
    for (int round = 0; round < 400; ++round) {
        VlibVertex t[3] = {};
        for (auto& v : t) {
            if (round % 2) {
                v.x = x(random);
                v.y = y(random);
            } else { // on half pixels, so that edges run through pixel centres
                v.x = grid(random) * 32768;
                v.y = grid(random) * 24576;
            }
        }
        vlibClear(kVlibBack, 0);
        vlibPolygon(kVlibFlat, 3, t);
        for (int32_t py = 0; py < kH; ++py)
            for (int32_t px = 0; px < kW; ++px)
                ASSERT_EQ(vlibBackPixel(px, py) == kInk, covers(t, px, py))
                    << "round " << round << " pixel " << px << "," << py;
    }
}

TEST_F(Board, TwoTrianglesSharingAnEdgeDrawEachPixelOnce) {
    // Quads split along a diagonal, both turnings, edges through pixel centres.
    const VlibVertex quads[][4] = {
        {{2 << 16, 2 << 16}, {40 << 16, 5 << 16}, {50 << 16, 40 << 16}, {6 << 16, 30 << 16}},
        {{10 << 15, 4 << 15}, {10 << 15, 80 << 15}, {100 << 15, 80 << 15}, {100 << 15, 4 << 15}},
    };
    for (const auto& q : quads) {
        const VlibVertex first[3] = {q[0], q[1], q[2]}, second[3] = {q[0], q[2], q[3]};
        std::vector<int> count(kW * kH, 0);
        for (const auto* t : {first, second}) {
            vlibClear(kVlibBack, 0);
            vlibPolygon(kVlibFlat, 3, t);
            for (int32_t py = 0; py < kH; ++py)
                for (int32_t px = 0; px < kW; ++px) count[py * kW + px] += vlibBackPixel(px, py) == kInk;
        }
        for (int32_t py = 0; py < kH; ++py)
            for (int32_t px = 0; px < kW; ++px) ASSERT_LE(count[py * kW + px], 1) << px << "," << py;
        vlibClear(kVlibBack, 0);
        vlibPolygon(kVlibFlat, 4, q);
        for (int32_t py = 0; py < kH; ++py)
            for (int32_t px = 0; px < kW; ++px)
                ASSERT_EQ(count[py * kW + px], vlibBackPixel(px, py) == kInk) << px << "," << py;
    }
}

TEST_F(Board, TexturesAreSampledAndKeyedAndTheBlendMixes) {
    const int32_t texture = vlibTextureCreate(2, 2);
    ASSERT_GE(texture, 0);
    const uint16_t texels[4] = {0xF800, 0x07E0, 0x001F, 0x1234};
    vlibTextureLoad(texture, texels, 2);
    vlibTextureSelect(texture);
    vlibSetColourKey(true, 0x1234);
    // The whole screen, u and v running over two texels: four quarters.
    const int32_t depth = 1 << 24;
    const VlibVertex quad[4] = {{0, 0, 0xFF0000, 0, 0, depth, 0},
                                {kW << 16, 0, 0xFF0000, 2 << 16, 0, depth, 0},
                                {kW << 16, kH << 16, 0xFF0000, 2 << 16, 2 << 16, depth, 0},
                                {0, kH << 16, 0xFF0000, 0, 2 << 16, depth, 0}};
    vlibClear(kVlibBack, 0x0841);
    vlibPolygon(kVlibTextured, 4, quad);
    EXPECT_EQ(vlibBackPixel(5, 5), 0xF800);
    EXPECT_EQ(vlibBackPixel(kW - 5, 5), 0x07E0);
    EXPECT_EQ(vlibBackPixel(5, kH - 5), 0x001F);
    EXPECT_EQ(vlibBackPixel(kW - 5, kH - 5), 0x0841); // keyed: what was there stays

    // Half the intensity halves the colour; blend 0 at alpha 0 leaves the screen.
    vlibSetColourKey(false, 0);
    VlibVertex dim[4];
    for (int i = 0; i < 4; ++i) dim[i] = quad[i], dim[i].colour = 0x800000;
    vlibPolygon(kVlibTextured, 4, dim);
    EXPECT_EQ(vlibBackPixel(5, 5) >> 11, 16); // 128 of 255
    vlibSetBlend(0x000000);
    vlibTextureSelect(-1);
    vlibPolygon(kVlibFlat, 4, quad);
    EXPECT_EQ(vlibBackPixel(5, 5) >> 11, 16); // 128 of 255
}

TEST_F(Board, TextureMemoryRunsOut) {
    VdemoTest::powerOn({}, VlibBoard{true, 3 * 32 * 32 * 2});
    for (int i = 0; i < 3; ++i) EXPECT_GE(vlibTextureCreate(32, 32), 0);
    EXPECT_EQ(vlibTextureCreate(32, 32), -1);
    vlibTextureFree(1);
    EXPECT_EQ(vlibTextureCreate(32, 32), 1);
}

} // namespace
