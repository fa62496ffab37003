/*
 * Feeds hand-made projected vertices to texEdgeWalk and reads back the span tables and the scan
 * bounds it leaves behind. The cases take the linear, the perspective and the horizontal path,
 * edges running down (table 1) and up (table 2), and depths too large for 32-bit terms. Tables and
 * scan state are global, and the bounds widen with each edge, so the scan is reset before each
 * test and between cases.
 */
#include "graphics/texedge.h"

#include "graphics/display.h"
#include "graphics/flatpoly.h"
#include "graphics/testing_frame.h"
#include "graphics/viewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TexEdgeTest : public testing::Test {
  protected:
    // Being a member, the frame is set before SetUp initialises the viewports.
    GuardedFrame frame{320, 200, 120};
    void SetUp() override {
        // A fatal failure here keeps the test body from running.
        ASSERT_EQ(viewInitViewports(), 0);
        polyResetScan();
    }

    // Builds a vertex as if already projected; the fields not set here stay zero.
    static ViewVertex at(int16_t x, int16_t y, int16_t u, int16_t v, int32_t depth) {
        ViewVertex p{};
        p.screenX = x;
        p.screenY = y;
        p.u = u;
        p.v = v;
        p.depth = depth;
        return p;
    }

    // Collects one field of the records, with both from and to included.
    static std::vector<int32_t> column(const SpanRecord* table, int32_t from, int32_t to,
                                       int32_t SpanRecord::*field) {
        std::vector<int32_t> values;
        for (int32_t row = from; row <= to; ++row) values.push_back(table[row].*field);
        return values;
    }
};

TEST_F(TexEdgeTest, StraightDownEdgesGiveTheRowsOfTheirTexels) {
    struct Case {
        const char* what;
        int16_t rows, u1;
        int32_t depth0, depth1;
        std::vector<int32_t> u;
    };
    std::vector<int32_t> upTo20, perspective20;
    for (int32_t i = 0; i <= 20; ++i) upTo20.push_back(i);
    // The walk's last screen step rewrites the far row with the texel count reached by then. Texel
    // 20 is due one step beyond the far end, so row 40 ends on 19, and the doubled 5 makes up the
    // 21 rows.
    perspective20 = {0, 1, 2, 3, 4, 5, 5};
    for (int32_t i = 6; i <= 19; ++i) perspective20.push_back(i);
    // The limit is depth >> 4: 1000 >> 4 is 62, so a far depth of 1062 is still linear and 1063
    // takes the perspective walk. In the first case u gains 4 over 10 rows with an error term
    // starting at 5, which falls below 0 at rows 2, 4, 7 and 9.
    const Case cases[] = {
        {"linear at one depth", 10, 4, 1000, 1000, {0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4}},
        {"linear at a sixteenth", 20, 20, 1000, 1062, upTo20},
        {"perspective past a sixteenth", 20, 20, 1000, 1063, perspective20},
        {"perspective, magnified start", 10, 5, 1000, 2000, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        polyResetScan();
        const ViewVertex a = at(50, 20, 0, 7, c.depth0);
        const ViewVertex b = at(50, int16_t(20 + c.rows), c.u1, 7, c.depth1);
        texEdgeWalk(&a, &b);
        EXPECT_EQ(column(spanTable1(), 20, 20 + c.rows, &SpanRecord::u), c.u) << c.what;
        EXPECT_EQ(column(spanTable1(), 20, 20 + c.rows, &SpanRecord::x),
                  std::vector<int32_t>(size_t(c.rows) + 1, 50))
            << c.what;
        EXPECT_EQ(spanTable1()[20].depth, c.depth0) << c.what;
        EXPECT_EQ(polyScan().minRow, 20) << c.what;
        EXPECT_EQ(polyScan().maxRow, 20 + c.rows) << c.what;
    }
}

// Many texels a row: the walk takes its runs of texel steps at once, with
// the minor coordinate, the depth and x where the single steps put them.
TEST_F(TexEdgeTest, AMinifiedEdgeCrossesManyTexelsARow) {
    const ViewVertex a = at(50, 20, 0, 3, 1000), b = at(53, 30, 600, 90, 1900);
    texEdgeWalk(&a, &b);
    // On row 21 the texel count jumps from 0 to 15, more than kShortGap, so catchUp works out the
    // carries at once. For v, 300 - 15 * 87 = -1005 needs 2 carries of 600, giving 3 + 2 = 5.
    // Depth gains 1 a texel, and 300 - 15 * 299 = -4185 needs 7 carries, giving 1000 + 15 + 7 =
    // 1022. The last row holds 463, not 600, for the same reason as the 19 above.
    const std::vector<SpanRecord> rows = {
        {50, 0, 3, 1000},    {50, 15, 5, 1022},   {50, 47, 10, 1070},  {51, 81, 15, 1121},
        {51, 119, 20, 1178}, {51, 161, 26, 1241}, {52, 208, 33, 1312}, {52, 260, 41, 1390},
        {52, 319, 49, 1478}, {52, 386, 59, 1578}, {53, 463, 70, 1694},
    };
    for (int32_t i = 0; i < 11; ++i) {
        const SpanRecord& r = spanTable1()[20 + i];
        EXPECT_EQ((std::vector<int32_t>{r.x, r.u, r.v, r.depth}),
                  (std::vector<int32_t>{rows[size_t(i)].x, rows[size_t(i)].u, rows[size_t(i)].v,
                                        rows[size_t(i)].depth}))
            << "row " << 20 + i;
    }
}

TEST_F(TexEdgeTest, AnEdgeGoingUpWritesTable2WhateverEndIsNear) {
    // Kept to show that an upward edge leaves table 1 alone.
    const SpanRecord before = spanTable1()[25];
    // The lower end is the near one: the walk runs up from it.
    const ViewVertex a = at(60, 40, 20, 0, 1000), b = at(60, 20, 0, 0, 3000);
    texEdgeWalk(&a, &b);
    // The near end's record stands as first put, since the first screen step already leaves row
    // 40.
    EXPECT_EQ(spanTable2()[40].u, 20);
    EXPECT_EQ(spanTable2()[40].depth, 1000);
    for (int32_t row = 21; row < 40; ++row) { // monotone from the near end
        EXPECT_GE(spanTable2()[row].u, spanTable2()[row - 1].u) << row;
        EXPECT_LE(spanTable2()[row].depth, spanTable2()[row - 1].depth) << row;
        EXPECT_LE(spanTable2()[row].depth, 3000) << row;
    }
    EXPECT_EQ(spanTable1()[25].u, before.u);
    EXPECT_EQ(polyScan().minRow, 20);
    EXPECT_EQ(polyScan().maxRow, 40);
}

TEST_F(TexEdgeTest, AHorizontalEdgeWritesNoRecordAndWidensTheBounds) {
    // Marker values that neither end of the edge holds, so a written record would show.
    spanTable1()[30] = spanTable2()[30] = {-5, -6, -7, -8};
    // Runs from right to left, so minX and maxX must come from comparing the ends and not from
    // their order. The rows are compared before the depths, so the large depth difference does not
    // matter.
    const ViewVertex a = at(90, 30, 0, 0, 1000), b = at(40, 30, 9, 9, 5000);
    texEdgeWalk(&a, &b);
    EXPECT_EQ(spanTable1()[30].x, -5);
    EXPECT_EQ(spanTable2()[30].x, -5);
    EXPECT_EQ(polyScan().minRow, 30);
    EXPECT_EQ(polyScan().maxRow, 30);
    EXPECT_EQ(polyScan().minX, 40);
    EXPECT_EQ(polyScan().maxX, 90);
}

TEST_F(TexEdgeTest, ShallowAndDistantEdgesStayOnTheirRowsAndTexels) {
    // A long shallow edge and one at a depth where 32-bit terms would
    // overflow: every record lies between the ends.
    struct Case {
        ViewVertex a, b;
    };
    // The first edge is x-major, 290 columns over 10 rows, so most screen steps enter no new row.
    // In the second, b is the near end and the walk climbs from row 190; M * zn = 4000 * 1000000
    // already exceeds 32 bits.
    const Case cases[] = {
        {at(10, 50, 0, 0, 500), at(300, 60, 63, 63, 9000)},
        {at(300, 10, 1000, 0, 2000000000), at(20, 190, 0, 4000, 1000000)},
    };
    for (const Case& c : cases) {
        polyResetScan();
        texEdgeWalk(&c.a, &c.b);
        const int32_t lo = std::min(c.a.screenY, c.b.screenY),
                      hi = std::max(c.a.screenY, c.b.screenY);
        // The same choice as in texEdgeWalk: table 1 for an edge going down, table 2 for one going
        // up.
        const SpanRecord* t = c.a.screenY < c.b.screenY ? spanTable1() : spanTable2();
        for (int32_t row = lo; row <= hi; ++row) {
            EXPECT_GE(t[row].x, std::min(c.a.screenX, c.b.screenX)) << row;
            EXPECT_LE(t[row].x, std::max(c.a.screenX, c.b.screenX)) << row;
            EXPECT_GE(t[row].u, std::min(c.a.u, c.b.u)) << row;
            // Holds because the texel count is capped at M, the far end's distance along the major
            // texture axis.
            EXPECT_LE(t[row].u, std::max(c.a.u, c.b.u)) << row;
            EXPECT_GE(t[row].v, std::min(c.a.v, c.b.v)) << row;
            EXPECT_LE(t[row].v, std::max(c.a.v, c.b.v)) << row;
        }
    }
}

} // namespace
