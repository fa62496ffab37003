/*
 * Exercises the track geometry against a small oval of straights and arcs, and the track file
 * reader against that oval's encoded bytes. The loaded geometry and errFlag are shared global
 * state, so the fixtures reset both around their tests. Geometry tests install the oval, sometimes
 * with one value altered, and compare query results with hand-worked figures. File tests overwrite
 * single words, or shorten the data, and check that decoding is refused. The word positions come
 * from the same field lists that define the records, so they follow a layout change. The last test
 * goes through the file layer.
 */
#include "sim/track.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/trackfile.h"
#include "sim/trackfixture_testing.h"
#include "support/err.h"
#include "support/hometree_testing.h"
#include "support/packing.h"
#include "support/packing_testing.h"

namespace {

using fixture::kArc;
using fixture::kLap;
using fixture::kRadius;
using fixture::kStraight;

// Each test starts with the plain oval installed; a test that needs another shape installs its own
// copy over it, and TearDown drops whichever is loaded.
class TrackGeometryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        errClear();
        trackInstallGeometry(fixture::oval());
    }
    void TearDown() override {
        trackFreeGeometry();
        errClear();
    }
};

TEST_F(TrackGeometryTest, WrapAndDistanceDifference) {
    // The result is not a plain modulo. Positive multiples of the lap come out as kLap, as with 2
    // * kLap, while 0 and -kLap give 0, so both ends of the range can be returned for the start
    // line.
    const struct {
        int32_t in, wrapped;
    } wraps[] = {
        {0, 0},           {kLap, kLap}, {kLap + 1, 1},
        {-1, kLap - 1},   {-kLap, 0},   {-3 * kLap - 5, kLap - 5},
        {2 * kLap, kLap},
    };
    for (const auto& w : wraps) EXPECT_EQ(trackWrap(w.in), w.wrapped) << w.in;

    // The difference takes the shorter way round: from kLap - 1000 to 2000 is 1000 to the line
    // plus 2000 after it. Exactly half a lap stays positive; one unit more turns negative.
    const struct {
        int32_t from, to, diff;
    } diffs[] = {
        {kLap - 1000, 2000, 3000},  // across the line, forwards
        {2000, kLap - 1000, -3000}, // and backwards
        {100, 500, 400},
        {0, kLap / 2, kLap / 2},
        {0, kLap / 2 + 1, kLap / 2 + 1 - kLap},
    };
    for (const auto& d : diffs)
        EXPECT_EQ(trackDistDiff(d.from, d.to), d.diff) << d.from << " to " << d.to;
}

// Every hint, including the ones outside the table, finds the section that
// holds the distance.
TEST_F(TrackGeometryTest, SectionSearchFindsTheSectionFromEveryHint) {
    const int32_t probes[] = {0,
                              1,
                              kStraight - 1,
                              kStraight,
                              kStraight + kArc - 1,
                              kStraight + kArc,
                              2 * kStraight + kArc,
                              kLap - 1};
    for (int32_t d : probes) {
        // The reference answer is a plain scan: the last section whose start is not beyond d. It
        // depends on the sections being ordered by start, and puts a distance equal to a start in
        // the section that begins there.
        int expected = 0;
        for (int i = 0; i < trackSectionCount(); ++i) {
            if (d >= trackSection(i).start) expected = i;
        }
        // The hints run two past each end of the table: -2 and -1 below, the count and the count
        // plus one above.
        for (int hint = -2; hint <= trackSectionCount() + 1; ++hint) {
            EXPECT_EQ(trackSectionIndex(hint, d), expected) << "distance " << d << " hint " << hint;
        }
        EXPECT_EQ(trackSectionAt(d), expected) << d;
    }
}

TEST_F(TrackGeometryTest, PosesOnStraightsAndArcs) {
    // The front straight runs along +x from the origin and increasing lateral points to +y. The
    // arc turns half a circle about (kStraight, kRadius), so its midpoint has turned by 1 << 30, a
    // quarter of the 32-bit circle. A positive lateral there moves towards the centre and lowers
    // x.
    const struct {
        const char* where;
        int32_t d, lateral;
        int32_t x, y;
        uint32_t heading;
    } cases[] = {
        {"start line", 0, 0, 0, 0, 0},
        {"a lap wraps to the line", kLap, 0, 0, 0, 0},
        {"negative distances wrap", -kLap, 50000, 0, 50000, 0},
        {"left of the front straight", 600000, 80000, 600000, 80000, 0},
        {"apex of the first arc", kStraight + kArc / 2, 0, kStraight + kRadius, kRadius, 1u << 30},
        {"inside of the apex", kStraight + kArc / 2, 100000, kStraight + kRadius - 100000, kRadius,
         1u << 30},
        {"back straight", kStraight + kArc + 200000, -50000, kStraight - 200000,
         2 * kRadius + 50000, 1u << 31},
    };
    for (const auto& c : cases) {
        WorldPose pose;
        trackToWorld(&pose, c.d, c.lateral);
        EXPECT_NEAR(pose.x, c.x, 2) << c.where;
        EXPECT_NEAR(pose.y, c.y, 2) << c.where;
        // The heading is read as unsigned because the back straight's 1u << 31 would be negative
        // as int32_t. The tolerance does not wrap: a heading just below 0 would read as nearly
        // 2^32 and fail the start line cases.
        EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(pose.heading)), c.heading, 1 << 12)
            << c.where;
        WorldPose hinted;
        trackToWorldHint(-1, &hinted, c.d, c.lateral);
        // WorldPose is six int32_t with no padding, so comparing bytes compares every field. Even
        // an out-of-table hint must give the identical pose, not just a close one.
        EXPECT_EQ(std::memcmp(&hinted, &pose, sizeof pose), 0) << c.where;
    }
}

TEST_F(TrackGeometryTest, BankingBetweenBandsAndFlatBeyondThem) {
    const int32_t d = kStraight + kArc + 300000; // the banked back straight
    WorldPose inner;
    // The lateral lies halfway between the two edges, so the height is (20000 + 10000) / 2 =
    // 15000, and the drop across the band gives a non-zero bank.
    trackToWorld(&inner, d, -50000); // between the edges at 20000 and 10000
    EXPECT_EQ(inner.z, 15000);
    EXPECT_NE(inner.bank, 0);
    WorldPose outer;
    trackToWorld(&outer, d, 130000); // the outermost band: its inner edge, flat
    EXPECT_EQ(outer.z, 0);
    EXPECT_EQ(outer.bank, 0);
    WorldPose below;
    trackToWorld(&below, d, -140000); // below the first boundary: band 0's edge, flat
    EXPECT_EQ(below.z, 20000);
    EXPECT_EQ(below.bank, 0);
}

TEST_F(TrackGeometryTest, SurfaceStripsAcrossTheTrack) {
    // A strip owns its starting boundary and not its end: -100000 is already road, and 100000 is
    // already grass.
    const struct {
        int32_t lateral;
        int kind;
    } cases[] = {{-400000, kSurfaceGrass}, {-100001, kSurfaceGrass}, {-100000, kSurfaceRoad},
                 {0, kSurfaceRoad},        {99999, kSurfaceRoad},    {100000, kSurfaceGrass},
                 {400000, kSurfaceGrass}};
    for (const auto& c : cases)
        EXPECT_EQ(trackSurfaceAt(kStraight / 2, c.lateral), c.kind) << c.lateral;

    // A boundary that moves along the section: halfway along the front
    // straight the road's edge has moved from -100000 to -75000.
    TrackGeometry g = fixture::oval();
    // Only the end lateral changes, so the edge at distance 0 is still -100000 and -99999 there is
    // road.
    g.strips[1].endLateral = -50000;
    trackInstallGeometry(g);
    EXPECT_EQ(trackSurfaceAt(kStraight / 2, -75001), kSurfaceGrass);
    EXPECT_EQ(trackSurfaceAt(kStraight / 2, -75000), kSurfaceRoad);
    EXPECT_EQ(trackSurfaceAt(0, -99999), kSurfaceRoad);
}

// The pitch follows the slope of the height profile: asin of the grade up to
// a grade of 1, and past that 90 degrees less the asin of its inverse.
TEST_F(TrackGeometryTest, PitchFromTheSlopeOfTheHeightProfile) {
    // A rise equal to the straight's length is a grade of 1. kStraight / 10 gives asin(0.1), about
    // 5.74 degrees; 2 * kStraight has a grade of 2, so the pitch is 90 - asin(1/2) = 60.
    const struct {
        int32_t rise; // over the front straight, every band alike
        double degrees;
    } cases[] = {
        {0, 0.0},
        {kStraight / 10, 5.7378},
        {-kStraight / 10, -5.7378},
        {2 * kStraight, 60.0},
    };
    for (const auto& c : cases) {
        TrackGeometry g = fixture::oval();
        // c2 multiplies the first power of t, so the height climbs evenly and reaches rise / 2
        // halfway along. Giving the three bands the same slope keeps the track level across, hence
        // the zero bank below.
        for (int k = 0; k < 3; ++k) g.bands[static_cast<size_t>(k)].c2 = c.rise;
        trackInstallGeometry(g);
        WorldPose pose;
        trackToWorld(&pose, kStraight / 2, 20000);
        // A full circle is 2^32 units, which this scales to degrees.
        EXPECT_NEAR(pose.pitch * 360.0 / 4294967296.0, c.degrees, 0.01) << c.rise;
        EXPECT_NEAR(pose.z, c.rise / 2, 1) << c.rise;
        EXPECT_EQ(pose.bank, 0) << c.rise;
    }
}

TEST_F(TrackGeometryTest, WorldPointsMapBackToTrackPositions) {
    const int32_t distances[] = {0,
                                 400000,
                                 kStraight - 300,
                                 kStraight + 1000,
                                 kStraight + kArc / 3,
                                 kStraight + kArc + 10,
                                 kLap - 400000,
                                 kLap - 1};
    for (int32_t d : distances) {
        for (int32_t lateral : {-140000, -30000, 0, 90000}) {
            WorldPose pose;
            trackToWorld(&pose, d, lateral);
            TrackPosition back;
            trackFromWorld(&back, pose.x, pose.y, 99);
            EXPECT_EQ(back.value, 99);
            // trackDistDiff is used instead of a subtraction because a point by the start line may
            // come back on its other side: kLap - 1 returned for 0 is an error of 1, not of nearly
            // a lap.
            EXPECT_LE(std::abs(trackDistDiff(d, back.distance)), 4) << d << ", " << lateral;
            EXPECT_LE(std::abs(back.lateral - lateral), 4) << d << ", " << lateral;
            TrackPosition hinted;
            trackFromWorldHint(trackSectionAt(d), &hinted, pose.x, pose.y, 0);
            EXPECT_LE(std::abs(trackDistDiff(d, hinted.distance)), 4) << d << ", " << lateral;
        }
    }
}

// A point that no section reaches gives distance and lateral 0, and the
// index returned is the hint (here a circuit of one straight, so that some
// points lie outside every section).
TEST_F(TrackGeometryTest, UnplaceablePointGivesZeroAndTheHint) {
    TrackGeometry g = fixture::oval();
    g.sections.resize(1);
    g.lapLength = kStraight;
    trackInstallGeometry(g);
    // The non-zero start values show that the zeros checked below were written by the call. The
    // caller's value, 5, is still passed through.
    TrackPosition out{1, 1, 0};
    EXPECT_EQ(trackFromWorldHint(0, &out, -50000, 0, 5), 0);
    EXPECT_EQ(out.distance, 0);
    EXPECT_EQ(out.lateral, 0);
    EXPECT_EQ(out.value, 5);
    // With one section S / 2 is 0, so the index returned is the replaced hint and not the 7 passed
    // in.
    EXPECT_EQ(trackFromWorldHint(7, &out, -50000, 0, 5), 0)
        << "a hint outside the table becomes S / 2";
}

// Up to 499 units past its end a straight tried first keeps the point; from
// 500 on the arc after it takes it.
TEST_F(TrackGeometryTest, StraightTakesPointsJustPastItsEnd) {
    TrackPosition out;
    EXPECT_EQ(trackFromWorldHint(0, &out, kStraight + 499, 20000, 0), 0);
    // The distance may therefore exceed the returned section's own end; a caller can't assume that
    // it lies inside section 0.
    EXPECT_EQ(out.distance, kStraight + 499);
    EXPECT_EQ(out.lateral, 20000);
    EXPECT_EQ(trackFromWorldHint(0, &out, kStraight + 500, 20000, 0), 1);
    // The arc measures distance along lateral 0. A point 20000 inside sweeps a slightly larger
    // angle for the same step, so the distance is a little over 500 past the join and needs a
    // wider tolerance.
    EXPECT_NEAR(out.distance, kStraight + 500, 20);
    EXPECT_NEAR(out.lateral, 20000, 2);
}

TEST_F(TrackGeometryTest, NormalOfAFlatTrackPointsUp) {
    WorldPose pose;
    trackToWorld(&pose, 1000, 0);
    int32_t n[3];
    trackSurfaceNormal(n, pose);
    EXPECT_EQ(n[0], 0);
    EXPECT_EQ(n[1], 0);
    // The normal is in 2.30, where 1 << 30 is 1.0. With the normal straight up, the height of 8250
    // goes wholly into z.
    EXPECT_EQ(n[2], 1 << 30);
    WorldPose above;
    trackToWorldAbove(&above, 1000, 0, 8250);
    EXPECT_EQ(above.z, pose.z + 8250);
}

TEST_F(TrackGeometryTest, TiltTurnsWithTheHeadingDifference) {
    WorldPose dst{};
    dst.heading = 1 << 30; // a quarter turn from the source
    // The source has pitch 1000 and no bank. Seen from a heading a quarter turn further on, that
    // slope lies across the direction of travel, so it arrives as a bank of -1000 and leaves no
    // pitch.
    const WorldPose src{0, 0, 0, 0, 1000, 0};
    trackAddTiltRotated(&dst, src);
    EXPECT_NEAR(dst.pitch, 0, 1);
    EXPECT_NEAR(dst.bank, -1000, 1);
}

// ---- reading the file ----

class TrackFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        errClear();
        bytes = fixture::ovalFile();
    }
    void TearDown() override {
        trackFreeGeometry();
        errClear();
    }
    // Stores v as four bytes, lowest first, without a bounds check: at + 3 must lie inside bytes.
    // The cast to unsigned makes the shifts well defined for negative values.
    void put(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
    std::vector<uint8_t> bytes;
};

// Packed size of one record of a field list.
template <class Record> int64_t sizeOf(const Record& record, auto fields) {
    // The field list is run over a counter instead of a buffer, so the size follows the list
    // rather than sizeof, which for a section would count the vector's own members.
    PackSize io;
    fields(io, record);
    return io.bytes();
}
// The lambdas turn the field list functions into objects that can be passed as arguments; a
// template's bare name could not be deduced.
const auto headerFields = [](auto& io, auto& h) { trackHeaderFields(io, h); };
const auto bandFields = [](auto& io, auto& b) { trackBandFields(io, b); };
const auto stripFields = [](auto& io, auto& s) { trackStripFields(io, s); };
const auto wallFields = [](auto& io, auto& w) { trackWallFields(io, w); };

// Where things sit in the fixture's file, from the record lists.
struct FixtureLayout {
    TrackGeometry g = fixture::oval();
    TrackFileHeader header;

    // The field has to be a member of this object's own header, as in
    // l.headerField(l.header.magic), since it is located within that record.
    size_t headerField(const auto& field) const {
        return packOffsetOf(header, field, headerFields);
    }
    // The table of section offsets follows the header, one word each: word 1 is at 68 + 4 = 72. An
    // index equal to the section count gives the table's end, where the bands begin.
    size_t sectionOffsetWord(int i) const {
        return static_cast<size_t>(sizeOf(header, headerFields)) + 4 * static_cast<size_t>(i);
    }
    size_t stripsAt() const {
        return sectionOffsetWord(static_cast<int>(g.sections.size())) +
               static_cast<size_t>(sizeOf(g.bands[0], bandFields)) * g.bands.size();
    }
    size_t stripField(int i, const auto& field) const {
        // The field is taken from strips[0] whatever i is; i only adds whole 12-byte records.
        return stripsAt() + static_cast<size_t>(sizeOf(g.strips[0], stripFields) * i) +
               packOffsetOf(g.strips[0], field, stripFields);
    }
    size_t sectionAt(int i) const {
        size_t at =
            stripsAt() + static_cast<size_t>(sizeOf(g.strips[0], stripFields)) * g.strips.size();
        // Sections differ in size with their wall counts, so the position is the sum of those
        // before it, in table order and without gaps.
        for (int k = 0; k < i; ++k) at += static_cast<size_t>(sectionBytes(k));
        return at;
    }
    int64_t sectionBytes(int i) const {
        const TrackSection& s = g.sections[static_cast<size_t>(i)];
        // The wall count is stored in the fixed part but is no member of TrackSection, so it is
        // handed to the field list separately. Two walls give 64 + 16 = 80 bytes.
        const auto walls = static_cast<int32_t>(s.walls.size());
        PackSize io;
        trackSectionFields(io, s, walls);
        return io.bytes() + walls * sizeOf(TrackWall{}, wallFields);
    }
    // A field of section i's fixed part; its wall count for field == nullptr.
    size_t sectionField(int i, int32_t TrackSection::*field) const {
        const TrackSection& s = g.sections[static_cast<size_t>(i)];
        const int32_t walls = 0;
        // PackOffset recognises the wanted field by its address. The wall count has no member to
        // point at, so the local variable's address stands for it; its value doesn't matter, as
        // only the position is asked for.
        PackOffset io(field ? static_cast<const void*>(&(s.*field)) : &walls);
        trackSectionFields(io, s, walls);
        return sectionAt(i) + io.offset();
    }
};

TEST(TrackFileRecords, HaveTheirDocumentedSizes) {
    const FixtureLayout l;
    EXPECT_EQ(sizeOf(l.header, headerFields), 68);
    EXPECT_EQ(sizeOf(TrackBand{}, bandFields), 32);
    EXPECT_EQ(sizeOf(TrackStrip{}, stripFields), 12);
    EXPECT_EQ(sizeOf(TrackWall{}, wallFields), 8);
    EXPECT_EQ(l.sectionBytes(0), 64 + 2 * 8) << "the fixed part and two walls";
    // The last word of the 64-byte fixed part starts at 60, and the walls follow it.
    EXPECT_EQ(l.sectionField(0, &TrackSection::refLateralEnd), l.sectionAt(0) + 60);
}

TEST_F(TrackFileTest, ReadsBackWhatTheWriterWrote) {
    ASSERT_EQ(trackDecodeGeometry(bytes.data(), bytes.size()), 0);
    // Comparing the re-encoded bytes covers every stored field at once, including those no query
    // returns.
    EXPECT_EQ(trackEncodeGeometry(trackGeometry()), bytes);
    EXPECT_EQ(trackLapLength(), kLap);
    EXPECT_EQ(trackSection(2).walls.size(), 2u);
}

TEST_F(TrackFileTest, DamagedFilesAreRefusedAndLeaveNoGeometry) {
    const FixtureLayout l;
    // Each row replaces one word of a valid file. Some values sit just over a limit: 12 * 12 + 4 =
    // 148 is no multiple of 12, surface code 56 is kind 28 against a maximum of 27, and a third
    // wall makes the last section 64 + 24 = 88 bytes where 80 remain.
    const struct {
        const char* why;
        size_t at;
        int32_t value;
    } cases[] = {
        {"magic", l.headerField(l.header.magic), 0x544C4552},
        {"version 2", l.headerField(l.header.version), 2},
        {"lap length 0", l.headerField(l.header.lapLength), 0},
        {"no bands", l.headerField(l.header.bandCount), 0},
        {"eleven bands", l.headerField(l.header.bandCount), 11},
        {"no sections", l.headerField(l.header.sectionCount), 0},
        {"huge section count", l.headerField(l.header.sectionCount), 0x10000000},
        {"strips not whole records", l.headerField(l.header.stripBytes), 12 * 12 + 4},
        {"section block not whole words", l.headerField(l.header.blockBytes), 4 * 80 - 2},
        {"boundaries not increasing", l.headerField(l.header.boundaries[1]), -100000},
        {"offset not aligned", l.sectionOffsetWord(0), 2},
        {"offset past the block", l.sectionOffsetWord(1), 4 * 80},
        {"section kind 3", l.sectionField(1, &TrackSection::kind), 3},
        {"section does not start where the last ended", l.sectionField(1, &TrackSection::start),
         kStraight + 1},
        {"section of length 0", l.sectionField(3, &TrackSection::length), 0},
        {"section longer than a quarter of the range", l.sectionField(3, &TrackSection::length),
         (1 << 30) + 1},
        {"arc that does not turn", l.sectionField(1, &TrackSection::halfTurn), 0},
        {"straight without a scale", l.sectionField(0, &TrackSection::scale), 0},
        {"band index out of range", l.sectionField(3, &TrackSection::bandIndex), 10},
        {"no strips", l.sectionField(0, &TrackSection::stripCount), 0},
        {"strip index out of range", l.sectionField(3, &TrackSection::stripIndex), 10},
        {"too many walls", l.sectionField(0, nullptr), kTrackMaxWalls + 1},
        {"walls past the block", l.sectionField(3, nullptr), 3},
        {"surface kind beyond the physics table", l.stripField(0, l.g.strips[0].surface), 56},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> good = bytes;
        put(c.at, c.value);
        // A valid geometry is loaded first, so the zero lap length and section count below show
        // that a failed decode also discards what was there before.
        trackInstallGeometry(fixture::oval());
        errClear();
        EXPECT_EQ(trackDecodeGeometry(bytes.data(), bytes.size()), 1) << c.why;
        EXPECT_EQ(errFlag, 1) << c.why;
        EXPECT_EQ(trackLapLength(), 0) << c.why;
        EXPECT_EQ(trackSectionCount(), 0) << c.why;
        // The damage must not carry over, or a later row could be refused for an earlier row's
        // word.
        bytes = good;
    }
}

TEST_F(TrackFileTest, EveryTruncationIsRefused) {
    // The full size is left out because it is the one that decodes. The buffer itself stays whole,
    // so the refusal has to come from the size argument.
    for (size_t size = 0; size < bytes.size(); ++size) {
        errClear();
        EXPECT_EQ(trackDecodeGeometry(bytes.data(), size), 1) << size;
    }
}

class TrackLoadTest : public HomeTree {};

TEST_F(TrackLoadTest, LoadsThroughTheFileLayerAndFailsCleanly) {
    const std::vector<uint8_t> file = fixture::ovalFile();
    put("c/TRACKS/OVAL/OVAL.TRK", std::string(file.begin(), file.end()));
    // The first 100 bytes hold the complete 68-byte header, so the header reads normally and the
    // data it announces is cut off.
    put("c/TRACKS/OVAL/SHORT.trk", std::string(file.begin(), file.begin() + 100));
    ASSERT_EQ(libInit(), 0);
    ASSERT_EQ(fileChdir("TRACKS\\OVAL"), 0);

    // The case differs from the stored OVAL.TRK, so this also depends on the file layer matching
    // names without regard to case.
    EXPECT_EQ(trackLoadGeometry("oval.trk"), 0);
    EXPECT_EQ(trackLapLength(), kLap);

    errClear();
    // The oval from the load above is still in place here, so the lap length of 0 shows that a
    // failed load removes it.
    EXPECT_EQ(trackLoadGeometry("short.trk"), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_EQ(trackLapLength(), 0);

    // Cleared again so that the flag checked next comes from the missing file and not from the
    // short one.
    errClear();
    EXPECT_EQ(trackLoadGeometry("missing.trk"), 1);
    EXPECT_EQ(errFlag, 1);
    // This class adds no TearDown of its own, so the global geometry is released here.
    trackFreeGeometry();
}

} // namespace
