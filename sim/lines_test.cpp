/*
 * Checks the driving lines at three levels: decoding a file's bytes in memory, looking up values
 * in tables installed by hand, and loading the nine files from a test home tree. The tables are
 * module state sized from the lap length, so the fixtures install the oval first and free the
 * lines afterwards, or one test's tables would reach the next.
 */
#include "sim/lines.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/track.h"
#include "sim/trackfixture_testing.h"
#include "support/err.h"
#include "support/hometree_testing.h"

namespace {

// The values differ from point to point, so a point stored at the wrong index shows. Even point 0,
// with speed 60000, differs from the default point's 58600.
std::vector<DrivingLinePoint> ramp(size_t n) {
    std::vector<DrivingLinePoint> points;
    for (size_t i = 0; i < n; ++i) {
        const auto v = static_cast<int32_t>(i);
        points.push_back({60000 + 1000 * v, v, -5000 * v});
    }
    return points;
}

std::string bytesOf(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

TEST(DrivingLineFile, CountsAndSizesDecideWhetherTheFileStands) {
    constexpr int32_t m = 20;
    const std::vector<DrivingLinePoint> full = ramp(m);
    std::vector<uint8_t> longer = lineEncodeTable(ramp(m + 1));
    // The decoder compares the bytes it can use with count x 12. Here 240 is not 19 x 12 = 228;
    // the longer file offers only the table's 240 against 21 x 12 = 252; the cut one has 235
    // against 240. Each mismatch drops the whole line, not just the last point.
    std::vector<uint8_t> lying = lineEncodeTable(ramp(m));
    lying[0] = 19; // the count says one point fewer than the file holds
    std::vector<uint8_t> cut = lineEncodeTable(ramp(m));
    cut.resize(cut.size() - 5);
    const struct {
        const char* why;
        std::vector<uint8_t> file;
        size_t pointsRead; // 0: the default line
    } cases[] = {
        {"exact", lineEncodeTable(full), m},
        {"fewer points than the table", lineEncodeTable(ramp(12)), 12},
        {"more points than the table", longer, 0},
        {"a count that disagrees with the points", lying, 0},
        {"a cut last point", cut, 0},
        {"no points", lineEncodeTable({}), 0},
    };
    for (const auto& c : cases) {
        DrivingLineTable table;
        ASSERT_TRUE(lineDecodeTable(c.file.data(), c.file.size(), m, &table)) << c.why;
        ASSERT_EQ(table.points.size(), static_cast<size_t>(m)) << c.why;
        for (size_t i = 0; i < static_cast<size_t>(m); ++i) {
            const DrivingLinePoint expected = i < c.pointsRead ? full[i] : kLineDefaultPoint;
            ASSERT_EQ(table.points[i], expected) << c.why << ", point " << i;
        }
    }
    DrivingLineTable table;
    const uint8_t three[3] = {1, 0, 0};
    EXPECT_FALSE(lineDecodeTable(three, sizeof three, m, &table)) << "no count";
}

class DrivingLineLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        trackInstallGeometry(fixture::oval());
        auto t = std::make_unique<DrivingLineTable>();
        t->points.assign(static_cast<size_t>(linePointCount(fixture::kLap)), kLineDefaultPoint);
        t->points[3] = {10000, 0, 1000};
        t->points[4] = {20000, 8, -1000};
        lineInstall(kLineRace, std::move(t));
        for (int line : {kLineMinPanic, kLineMaxPanic}) {
            auto limit = std::make_unique<DrivingLineTable>();
            limit->points.assign(static_cast<size_t>(linePointCount(fixture::kLap)),
                                 {58600, 0, line == kLineMinPanic ? -100000 : 100000});
            lineInstall(line, std::move(limit));
        }
    }
    void TearDown() override {
        lineFreeAll();
        trackFreeGeometry();
    }
};

// Within a step the value moves at most halfway towards the next point.
TEST_F(DrivingLineLookup, InterpolatesHalfwayWithinAStep) {
    EXPECT_EQ(lineSpeedAt(kLineRace, 3 * 65536), 10000);
    // The shift by 17 instead of 16 halves the step: 10000 x 65535 >> 17 = 4999, and the value
    // then jumps to 20000 at the next point. For the lateral, -2000 x 65535 >> 17 rounds down to
    // -1000, which gives exactly 0.
    EXPECT_EQ(lineSpeedAt(kLineRace, 3 * 65536 + 65535), 14999);
    EXPECT_EQ(lineSpeedAt(kLineRace, 4 * 65536), 20000);
    EXPECT_EQ(lineValue2At(kLineRace, 3 * 65536 + 32768), 2);
    EXPECT_EQ(lineLateralAt(kLineRace, 3 * 65536 + 65535), 0) << "the shift rounds down";
    EXPECT_EQ(lineSpeedAt(kLinePit, 100), kLineDefaultPoint.speed) << "no table loaded";
}

TEST_F(DrivingLineLookup, PanicLimitsWithTheirMargin) {
    // The limits of -100000 and 100000 are each widened by 50000, and a car exactly on the widened
    // limit is still inside.
    const struct {
        int32_t lateral;
        int outside;
    } cases[] = {{-150001, 1}, {-150000, 0}, {0, 0}, {150000, 0}, {150001, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(lineOutsidePanic(70000, c.lateral), c.outside) << c.lateral;
}

class DrivingLineLoad : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        trackInstallGeometry(fixture::oval());
        m = linePointCount(fixture::kLap);
        for (const char* name : kLineFileNames)
            put(std::string("c/") + name, bytesOf(lineEncodeTable(ramp(m))));
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        lineFreeAll();
        trackFreeGeometry();
        HomeTree::TearDown();
    }
    size_t m = 0;
};

TEST_F(DrivingLineLoad, LoadsAllNineAndAMissingLineIsTheDefault) {
    // The loader gives a missing file a full table of default points and clears the error, so the
    // load as a whole succeeds.
    std::filesystem::remove(host("c/pit.lp"));
    EXPECT_EQ(lineLoadAll(), 0);
    EXPECT_EQ(errFlag, 0);
    EXPECT_EQ(lineTable(kLineRace)->points, ramp(m));
    EXPECT_EQ(lineSpeedAt(kLinePit, 123456), kLineDefaultPoint.speed);
    EXPECT_EQ(lineLateralAt(kLinePit, 123456), 0);
}

TEST_F(DrivingLineLoad, AnUnreadableCountFailsAndFreesTheLinesLoaded) {
    // Two bytes cannot hold the four-byte count. The pace line is the fifth to load, so four
    // tables already stand and must be freed again, and the last four are never reached.
    put("c/pace.lp", "ab");
    EXPECT_EQ(lineLoadAll(), 1);
    EXPECT_EQ(errFlag, 1);
    for (int i = 0; i < kLineCount; ++i) EXPECT_EQ(lineTable(i), nullptr) << kLineFileNames[i];
}

} // namespace
