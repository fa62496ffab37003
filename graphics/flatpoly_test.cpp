#include "graphics/flatpoly.h"

#include "graphics/display.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A 320x200 frame in a guard border; an inner viewport (so the display
// around the window shows stray writes too) with an identity node on top,
// so model x, y, z are view depth, x, y.
class FlatTest : public testing::Test {
protected:
    GuardedFrame frame{320, 200, 120};
    static constexpr int32_t kLeft = 40, kTop = 30, kWidth = 200, kHeight = 120;

    void SetUp() override { useViewport(kLeft, kTop, kWidth, kHeight); }

    void useViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
        errClear();
        ASSERT_EQ(viewInitViewports(), 0);
        ASSERT_NE(viewPushViewport(x, y, w, h), nullptr);
        ASSERT_NE(selectIdentityNode(), nullptr);
        errClear();
    }

    // Draws a polygon given as view-space (depth, x, y) triples.
    void draw(const std::vector<ModelVertex>& outline, int32_t colour = 7) {
        std::vector<ModelVertex> vertices = outline;
        std::vector<ModelVertex*> pointers;
        for (ModelVertex& v : vertices) pointers.push_back(&v);
        polyColour = colour;
        // Under an object node of its own, whose pop gives the records back.
        ASSERT_TRUE(viewPushObject(0, 0, 0, 0, 0, 0));
        polyDrawFlat(static_cast<int32_t>(pointers.size()) - 1, pointers.data());
        viewPop();
    }

    const ViewWindow& window() { return viewWindow(); }
    int outsideWindow() {
        return frame.writtenOutside(window().left, window().top, window().right, window().bottom);
    }
    int painted(uint8_t colour) {
        int n = 0;
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x) n += frame.at(x, y) == colour;
        return n;
    }
    std::vector<uint8_t> pixels() {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x) out.push_back(frame.at(x, y));
        return out;
    }
};

ModelVertex at(int32_t depth, int32_t x, int32_t y) { return ModelVertex{nullptr, depth, x, y, 0, 0}; }

// Window pixels that disagree with an exact convex outline (screen
// coordinates) by more than rounding: painted with the outline not within two
// columns and a row and a half, or unpainted with the outside not within that
// (for the truncating projection and the tracer). The view volume ends a
// pixel past the right and bottom window columns: x = -depth projects onto
// right + 1.
int offOutlinePixels(const GuardedFrame& frame, const ViewWindow& win,
                     const std::vector<std::pair<double, double>>& screen) {
    auto inside = [&](double px, double py) {
        if (px < win.left || px > win.right + 1 || py < win.top || py > win.bottom + 1) return false;
        int sign = 0;
        for (size_t k = 0; k < screen.size(); ++k) {
            const auto [x1, y1] = screen[k];
            const auto [x2, y2] = screen[(k + 1) % screen.size()];
            const double cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
            const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
            if (s != 0 && sign != 0 && s != sign) return false;
            if (s != 0) sign = s;
        }
        return true;
    };
    int bad = 0;
    for (int32_t row = win.top; row <= win.bottom; ++row)
        for (int32_t x = win.left; x <= win.right; ++x) {
            const bool painted = frame.at(x, row) == 7;
            if (painted == inside(x, row)) continue;
            // Thin tips fall between the samples: a vertex close by counts
            // as the outline close by.
            bool near = painted && std::any_of(screen.begin(), screen.end(), [&](const auto& p) {
                return std::abs(p.first - x) <= 2 && std::abs(p.second - row) <= 1.5;
            });
            for (double dy = -1.5; dy <= 1.5 && !near; dy += 0.5)
                for (double dx = -2; dx <= 2 && !near; dx += 0.5) near = inside(x + dx, row + dy) == painted;
            bad += !near;
        }
    return bad;
}

std::vector<ModelVertex> reversed(std::vector<ModelVertex> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

}  // namespace

TEST_F(FlatTest, TracerRoundsEachSlopeRegimeAsDesigned) {
    struct Case {
        const char* regime;
        int32_t x1, y1, x2, y2;
        bool table2;
        std::vector<int32_t> rows;  // from the upper row down
    };
    const Case cases[] = {
        {"steep 45 degrees ends one short", 10, 2, 14, 6, false, {10, 10, 11, 12, 13}},
        {"steep", 10, 2, 13, 8, false, {10, 10, 10, 11, 11, 12, 12}},
        {"vertical", 10, 2, 10, 5, false, {10, 10, 10, 10}},
        {"shallow short", 10, 2, 17, 5, false, {10, 13, 15, 17}},
        {"shallow long, whole steps", 10, 2, 22, 5, false, {10, 14, 18, 22}},
        {"shallow long with a rest", 10, 2, 30, 5, false, {10, 16, 23, 30}},
        {"up the screen goes to table 2 with the downward values", 30, 6, 10, 2, true, {10, 15, 20, 25, 30}},
        {"leftward steep", 14, 2, 10, 6, false, {14, 14, 13, 12, 11}},
    };
    for (const Case& c : cases) {
        polyResetScan();
        polyTraceEdge(c.x1, c.y1, c.x2, c.y2);
        const SpanRecord* table = c.table2 ? spanTable2() : spanTable1();
        const int32_t top = std::min(c.y1, c.y2);
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.rows.size(); ++i) got.push_back(table[top + static_cast<int32_t>(i)].x);
        EXPECT_EQ(got, c.rows) << c.regime;
        EXPECT_EQ(polyScan().minRow, top) << c.regime;
        EXPECT_EQ(polyScan().maxRow, top + static_cast<int32_t>(c.rows.size()) - 1) << c.regime;
    }
}

TEST_F(FlatTest, HorizontalEdgeOnlyWidensTheBounds) {
    polyResetScan();
    spanTable1()[50].x = -123;
    spanTable2()[50].x = -456;
    polyTraceEdge(70, 50, 90, 50);
    EXPECT_EQ(spanTable1()[50].x, -123);
    EXPECT_EQ(spanTable2()[50].x, -456);
    EXPECT_EQ(polyScan().minRow, 50);
    EXPECT_EQ(polyScan().maxRow, 50);
    EXPECT_EQ(polyScan().minX, 70);
    EXPECT_EQ(polyScan().maxX, 90);
}

TEST_F(FlatTest, TriangleOnOneRowFillsFromItsSmallestToLargestX) {
    // y = 0 projects to the centre row for every depth.
    draw({at(100, 50, 0), at(100, -20, 0), at(200, 10, 0)});
    const int32_t row = window().centreY;
    int n = 0;
    for (int32_t x = 0; x < frame.width; ++x) n += frame.at(x, row) == 7;
    EXPECT_EQ(n, 50 * 100 / 100 + 20 * 100 / 100 + 1);
    EXPECT_EQ(painted(7), n);
    EXPECT_EQ(errFlag, 0);
}

TEST_F(FlatTest, SquareAroundTheWindowFillsItInEitherWinding) {
    const std::vector<ModelVertex> square = {at(100, 300, 300), at(100, -300, 300), at(100, -300, -300),
                                             at(100, 300, -300)};
    for (const auto& outline : {square, reversed(square)}) {
        frame.clear();
        draw(outline);
        EXPECT_EQ(painted(7), kWidth * kHeight);
        EXPECT_EQ(outsideWindow(), 0);
        EXPECT_EQ(errFlag, 0);
    }
}

// Where two edges of one side meet, the later trace decides the shared row:
// a steep edge ends one pixel short of its lower end, the next edge starts
// on it. So the walk order shows by a pixel.
TEST_F(FlatTest, WalkOrderDecidesTheRowWhereTwoEdgesOfOneSideMeet) {
    // Screen (sx, sy) at depth 300 in the 200 x 120 window at (40, 30).
    auto screen = [](int32_t sx, int32_t sy) { return at(300, 3 * (140 - sx), 5 * (90 - sy)); };
    const std::vector<ModelVertex> quad = {screen(100, 40), screen(104, 44), screen(108, 48), screen(90, 48)};
    auto span = [&](int32_t row) {
        int32_t lo = -1, hi = -1;
        for (int32_t x = 0; x < frame.width; ++x)
            if (frame.at(x, row) == 7) {
                if (lo < 0) lo = x;
                hi = x;
            }
        return std::pair{lo, hi};
    };
    draw(quad);
    EXPECT_EQ(span(40), std::pair(100, 100));
    EXPECT_EQ(span(44), std::pair(96, 104)) << "the second steep edge starts on its vertex";
    EXPECT_EQ(span(45), std::pair(94, 104));
    EXPECT_EQ(span(48), std::pair(90, 107)) << "a steep edge ends one short";
    frame.clear();
    draw(reversed(quad));
    EXPECT_EQ(span(44), std::pair(96, 103)) << "reversed, the edge ending one short is traced last";
    EXPECT_EQ(span(45), std::pair(94, 104));
    EXPECT_EQ(errFlag, 0);
}

TEST_F(FlatTest, TriangleWithAVertexBehindTheEyeIsCutAtTheNearPlane) {
    const std::vector<ModelVertex> tri = {at(100, 20, 20), at(100, -20, 20), at(-50, 0, -30)};
    draw(tri);
    EXPECT_EQ(outsideWindow(), 0);
    EXPECT_GT(painted(7), 0);
    EXPECT_EQ(errFlag, 0);
}

TEST_F(FlatTest, ZigZagAcrossTheLeftPlaneRaisesTheErrorAndStillFills) {
    // Vertices alternate between the left region and the inside, six left
    // crossings in all.
    draw({at(100, 150, 60), at(100, 50, 50), at(100, 150, 30), at(100, 50, 10), at(100, 150, -10),
          at(100, 50, -30), at(100, -50, -30), at(100, -50, 60)});
    EXPECT_EQ(errFlag, 1);
    EXPECT_GT(painted(7), 0);
    EXPECT_EQ(outsideWindow(), 0);
}

TEST_F(FlatTest, LeftToBottomEdgePassingBelowRecordsTheBottomRow) {
    polyResetScan();
    ModelVertex a = at(100, 300, -90), b = at(100, 90, -300);
    ViewVertex* ra = viewTransformPoint(&a);
    ViewVertex* rb = viewTransformPoint(&b);
    ASSERT_EQ(viewRegionClass(ra->outcode), 3);
    ASSERT_EQ(viewRegionClass(rb->outcode), 7);
    std::vector<ModelVertex*> edge = {&a, &b};
    polyColour = 7;
    polyDrawFlat(1, edge.data());  // the edge there and back
    EXPECT_EQ(polyScan().pendingLeftRow, window().bottom);
    EXPECT_EQ(polyScan().pendingRightRow, -1);
    EXPECT_EQ(polyScan().maxRow, 0) << "nothing traced";
    EXPECT_EQ(painted(7), 0);
}

TEST_F(FlatTest, Fill2DFillsRowsFromTopToBottomVertex) {
    const ScreenPoint tri[] = {{10, 5}, {40, 25}, {5, 40}};
    polyColour = 9;
    polyFill2D(3, tri);
    int top = -1, bottom = -1;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            if (frame.at(x, y) == 9) {
                if (top < 0) top = y;
                bottom = y;
            }
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 40);
    EXPECT_EQ(errFlag, 0);

    const ScreenPoint off[] = {{10, 5}, {400, 25}, {5, 40}};
    frame.clear();
    polyFill2D(3, off);
    EXPECT_EQ(errFlag, 1) << "a point off the display is refused";
    EXPECT_EQ(painted(9), 0);
}

TEST_F(FlatTest, StaleRowOutsideTheWindowStopsTheFill) {
    // An outline that does not close leaves rows of an earlier polygon;
    // those never paint outside the window.
    for (int32_t row = 0; row < frame.height; ++row) spanTable1()[row].x = spanTable2()[row].x = 5;
    polyResetScan();
    polyTraceEdge(60, 40, 60, 80);  // table 1 only
    polyColour = 3;
    polyFillFlat();
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(painted(3), 0) << "x = 5 lies on the display but left of the window";
}

// Convex outlines at one depth, most of them crossing the window's sides
// and corners, against the exact outline. A wrong crossing, record or border
// piece shows as a run of pixels far from the outline, painted or missing.
TEST_F(FlatTest, ConvexOutlinesPaintTheirExactOutlineClippedToTheWindow) {
    std::mt19937 rng(7);
    const int32_t windows[][4] = {{0, 0, 320, 200}, {40, 30, 200, 120}, {250, 150, 70, 50}};
    int drawn = 0, clipped = 0, badPixels = 0;
    for (const auto& w : windows) {
        useViewport(w[0], w[1], w[2], w[3]);
        const ViewWindow& win = window();
        for (int i = 0; i < 150; ++i) {
            frame.clear();
            errClear();
            // Far away and large, so that a view unit is a small part of a
            // pixel and clipping's rounding stays below the tracer's.
            const int32_t depth = 2000 + static_cast<int32_t>(rng() % 6000);
            const double unit = depth / 100.0;
            const double cx = static_cast<int32_t>(rng() % 601) - 300, cy = static_cast<int32_t>(rng() % 601) - 300;
            const double rx = 20 + rng() % 500, ry = 20 + rng() % 500;
            const int n = 3 + static_cast<int>(rng() % 6);
            std::vector<double> angles(n);
            for (double& a : angles) a = (rng() % 10000) / 10000.0 * 6.283185307179586;
            std::sort(angles.begin(), angles.end());
            std::vector<ModelVertex> poly;
            std::vector<std::pair<double, double>> screen;  // exact projections
            bool allInside = true;
            for (double a : angles) {
                const int32_t x = static_cast<int32_t>((cx + rx * std::cos(a)) * unit);
                const int32_t y = static_cast<int32_t>((cy + ry * std::sin(a)) * unit);
                poly.push_back(at(depth, x, y));
                allInside = allInside && viewOutcode(depth, x, y) == 0;
                screen.emplace_back(win.centreX + double(x) * win.minusHalfWidth / depth,
                                    win.centreY + double(y) * win.minusHalfHeight / depth);
            }
            draw(poly);
            if (errFlag) continue;
            ++drawn;
            clipped += !allInside;
            badPixels += offOutlinePixels(frame, win, screen);
        }
    }
    EXPECT_GT(drawn, 400);
    EXPECT_GT(clipped, 200);
    EXPECT_EQ(badPixels, 0);
}

// Convex outlines in planes through view space, most of them reaching behind
// the eye: what is painted is the part in front of the eye, projected.
TEST_F(FlatTest, OutlinesCutByTheNearPlanePaintTheirPartInFront) {
    std::mt19937 rng(11);
    useViewport(40, 30, 200, 120);
    const ViewWindow& win = window();
    auto coord = [&](int32_t range) { return double(static_cast<int32_t>(rng() % (2 * range + 1)) - range); };
    int drawn = 0, cut = 0, offOutlines = 0;
    for (int i = 0; i < 300; ++i) {
        frame.clear();
        errClear();
        using Point = std::array<double, 3>;  // depth, x, y
        const Point c = {coord(3000), coord(6000), coord(6000)};
        const Point u = {coord(6000), coord(6000), coord(6000)}, v = {coord(6000), coord(6000), coord(6000)};
        const int n = 3 + static_cast<int>(rng() % 6);
        std::vector<double> angles(n);
        for (double& a : angles) a = (rng() % 10000) / 10000.0 * 6.283185307179586;
        std::sort(angles.begin(), angles.end());
        std::vector<ModelVertex> poly;
        std::vector<Point> outline;
        for (double a : angles) {
            Point p;
            for (int k = 0; k < 3; ++k) p[k] = std::trunc(c[k] + u[k] * std::cos(a) + v[k] * std::sin(a));
            poly.push_back(at(int32_t(p[0]), int32_t(p[1]), int32_t(p[2])));
            outline.push_back(p);
        }
        draw(poly);
        if (errFlag) continue;
        ++drawn;
        // The part with depth >= 0.01, projected.
        std::vector<std::pair<double, double>> screen;
        bool behind = false;
        for (size_t k = 0; k < outline.size(); ++k) {
            const Point& p = outline[k];
            const Point& q = outline[(k + 1) % outline.size()];
            auto project = [&](const Point& r) {
                screen.emplace_back(win.centreX + r[1] * win.minusHalfWidth / r[0],
                                    win.centreY + r[2] * win.minusHalfHeight / r[0]);
            };
            constexpr double kNear = 0.01;
            behind = behind || p[0] < 0;
            if (p[0] >= kNear) project(p);
            if ((p[0] >= kNear) != (q[0] >= kNear)) {
                const double t = (kNear - p[0]) / (q[0] - p[0]);
                project({kNear, p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2])});
            }
        }
        cut += behind;
        if (screen.size() < 3) {
            offOutlines += painted(7) > 0;
            continue;
        }
        // Slivers thinner than a pixel may lose or gain a few pixels to
        // rounding; a wrong near-plane join loses or adds whole runs.
        offOutlines += offOutlinePixels(frame, win, screen) > 12;
    }
    EXPECT_GT(drawn, 250);
    EXPECT_GT(cut, 100);
    EXPECT_EQ(offOutlines, 0);
}

// Random outlines, some vertices behind the eye, some far outside or
// anywhere in the coordinate range, in several windows: nothing is written
// outside the window, and the two windings of a convex polygon inside the
// window differ only where two edges of one side meet, by a pixel each.
// (Clipped ones may differ more: each crossing is computed from the edge's
// inside end, which the winding changes.)
TEST_F(FlatTest, RandomPolygonsStayInsideTheWindowInBothWindings) {
    std::mt19937 rng(20240601);
    auto coord = [&](int32_t range) { return static_cast<int32_t>(rng() % (2 * range + 1)) - range; };
    const int32_t windows[][4] = {{0, 0, 320, 200}, {40, 30, 200, 120}, {1, 1, 3, 2}, {250, 150, 70, 50}};
    int mismatches = 0, convexCount = 0, insideCount = 0;
    for (const auto& w : windows) {
        useViewport(w[0], w[1], w[2], w[3]);
        for (int i = 0; i < 400; ++i) {
            frame.clear();
            errClear();
            const int n = 3 + static_cast<int>(rng() % 6);
            std::vector<ModelVertex> poly;
            const bool convex = i % 2 == 0;
            if (convex) {
                // Points on an ellipse around a random centre, in angle order.
                const int32_t depth = 20 + static_cast<int32_t>(rng() % 400);
                const int32_t cx = coord(300), cy = coord(300);
                const int32_t rx = 5 + static_cast<int32_t>(rng() % 400), ry = 5 + static_cast<int32_t>(rng() % 400);
                std::vector<double> angles(n);
                for (double& a : angles) a = (rng() % 10000) / 10000.0 * 6.283185307179586;
                std::sort(angles.begin(), angles.end());
                for (double a : angles)
                    poly.push_back(at(depth + coord(rng() % 4 == 0 ? 200 : 0), cx + static_cast<int32_t>(rx * std::cos(a)),
                                      cy + static_cast<int32_t>(ry * std::sin(a))));
            } else if (i % 10 == 1) {
                // Anywhere in the int32 range: plane distances wrap, clips
                // may fail and drop the polygon, nothing may stray.
                auto any = [&] { return static_cast<int32_t>(rng()); };
                for (int k = 0; k < n; ++k) poly.push_back(at(any(), any(), any()));
            } else {
                for (int k = 0; k < n; ++k) poly.push_back(at(coord(400), coord(700), coord(700)));
            }
            draw(poly);
            ASSERT_EQ(outsideWindow(), 0) << "window " << w[0] << "," << w[1] << " polygon " << i;
            if (!convex || errFlag) continue;
            ++convexCount;
            // Inside the window at one depth, so convex on screen too.
            const bool inside = std::all_of(poly.begin(), poly.end(), [&](const ModelVertex& v) {
                return viewOutcode(v.x, v.y, v.z) == 0 && v.x == poly[0].x;
            });
            if (!inside) continue;
            ++insideCount;
            const auto forward = pixels();
            frame.clear();
            draw(reversed(poly));
            const auto backward = pixels();
            int differ = 0;
            for (size_t k = 0; k < forward.size(); ++k) differ += forward[k] != backward[k];
            mismatches += differ > n;
        }
    }
    EXPECT_GT(convexCount, 700) << "convex polygons drawn without an error";
    EXPECT_GT(insideCount, 20) << "convex polygons inside the window";
    EXPECT_EQ(mismatches, 0) << "of " << insideCount << " convex polygons inside the window";
}
