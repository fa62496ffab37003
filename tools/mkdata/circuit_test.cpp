// The generated circuits: the geometry file round-trips through the game's
// reader, positions round-trip through the world, the road is paved, and
// the lines and information files are what the game expects.
#include "tools/mkdata/circuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sim/lines.h"
#include "sim/records.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/wrap.h"
#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

namespace {

std::string readDescription(const std::string& name) {
    std::ifstream in(std::string(kCircuitSourceDir) + "/" + name + ".txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GeneratedCircuit : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(circuitBuild(readDescription(GetParam()), &circuit, &error)) << error;
        const std::vector<uint8_t> bytes = trackEncodeGeometry(circuit.geometry);
        ASSERT_EQ(trackDecodeGeometry(bytes.data(), bytes.size()), 0);
    }
    void TearDown() override { trackFreeGeometry(); }

    Circuit circuit;
};

TEST_P(GeneratedCircuit, GeometryFileReadsBackAsWritten) {
    const TrackGeometry& read = trackGeometry();
    const TrackGeometry& built = circuit.geometry;
    EXPECT_EQ(read.lapLength, built.lapLength);
    EXPECT_EQ(read.bandCount, built.bandCount);
    EXPECT_TRUE(std::equal(std::begin(read.boundaries), std::end(read.boundaries), built.boundaries));
    ASSERT_EQ(read.sections.size(), built.sections.size());
    for (size_t i = 0; i < built.sections.size(); ++i)
        EXPECT_TRUE(read.sections[i] == built.sections[i]) << "section " << i;
    EXPECT_TRUE(read.bands == built.bands);
    EXPECT_TRUE(read.strips == built.strips);
    EXPECT_EQ(std::string(GetParam()), circuit.folder);
}

// How far a round trip may stray at a distance. On straights the world
// point maps back within a unit. On arcs the table trigonometry sets the
// limit: between the 1024 entries of the sine table the interpolated
// (cos, sin) is up to 4.7e-6 shorter than 1, and the arctangent's table adds
// its own angle error, so an arc of radius R is placed within about R / 2^17.
// A point just past a joint may be placed by the section before it (500
// units of slack), so that section's radius counts too.
int32_t roundTripTolerance(int32_t d) {
    const int index = trackSectionAt(d);
    const int before = index == 0 ? trackSectionCount() - 1 : index - 1;
    const int32_t radius =
        std::max(std::abs(trackSection(index).radius), std::abs(trackSection(before).radius));
    return 1 + radius / 65536;
}

// Every few hundred units along the lap and across the road and its verges:
// the world point of a track position maps back to that position, and the
// road itself is paved.
TEST_P(GeneratedCircuit, TrackPositionsRoundTripThroughTheWorld) {
    const int32_t lap = trackLapLength();
    const int32_t w = circuit.roadHalfWidth;
    const int32_t laterals[] = {-w - 20000, -w, -w / 2, 0, w / 3, w - 1, w + 20000};
    for (int32_t d = 0; d < lap; d += 397) {
        const int32_t tolerance = roundTripTolerance(d);
        for (int32_t lateral : laterals) {
            WorldPose pose;
            trackToWorld(&pose, d, lateral);
            TrackPosition back;
            trackFromWorld(&back, pose.x, pose.y, 7);
            ASSERT_EQ(back.value, 7);
            ASSERT_LE(std::abs(trackDistDiff(d, back.distance)), tolerance)
                << "at " << d << ", " << lateral;
            ASSERT_LE(std::abs(back.lateral - lateral), tolerance) << "at " << d << ", " << lateral;
            if (lateral >= -w && lateral < w) {
                ASSERT_GT(trackSurfaceAt(d, lateral), 11) << "at " << d << ", " << lateral;
            }
        }
    }
}

// Drivable: heights, headings and banking change smoothly everywhere,
// across section joints too, and the oval is banked in its turns only.
TEST_P(GeneratedCircuit, SurfaceChangesSmoothlyRoundTheLap) {
    const int32_t lap = trackLapLength();
    const int32_t step = 397;
    int32_t steepestBank = 0;
    for (int32_t lateral : {-circuit.roadHalfWidth / 2, 0, circuit.roadHalfWidth / 2}) {
        WorldPose last;
        trackToWorld(&last, 0, lateral);
        for (int32_t d = step; d <= lap; d += step) {
            WorldPose pose;
            trackToWorld(&pose, d, lateral);
            ASSERT_LE(std::abs(pose.z - last.z), step / 10) << "a grade of 10 % at " << d;
            ASSERT_LE(std::abs(wrapSub(pose.heading, last.heading)), 1 << 20) << "a kink at " << d;
            ASSERT_LE(std::abs(wrapSub(pose.bank, last.bank)), 1 << 21)
                << "a banking step at " << d;
            steepestBank = std::max(steepestBank, std::abs(pose.bank));
            last = pose;
        }
    }
    const double degrees = steepestBank * 360.0 / 4294967296.0;
    if (circuit.folder == "OVAL") {
        EXPECT_NEAR(degrees, 24.0, 0.5);
        WorldPose straight;
        trackToWorld(&straight, 1000, 0);
        EXPECT_EQ(straight.bank, 0);
    } else {
        EXPECT_LT(degrees, 1.0);
    }
}

// Banked turns lean into the turn: the outside of every arc lies at least as
// high as its inside, and the oval's turns are banked.
TEST_P(GeneratedCircuit, TurnsAreBankedTowardsTheirInside) {
    const int32_t half = circuit.roadHalfWidth / 2;
    int banked = 0;
    for (int i = 0; i < trackSectionCount(); ++i) {
        const TrackSection& s = trackSection(i);
        if (s.kind != kTrackArc) continue;
        const int32_t mid = s.start + s.length / 2;
        // A left turn (positive half turn) has its inside at positive laterals.
        const int32_t inside = s.halfTurn > 0 ? half : -half;
        WorldPose in, out;
        trackToWorld(&in, mid, inside);
        trackToWorld(&out, mid, -inside);
        ASSERT_GE(out.z, in.z) << "section " << i;
        banked += out.z > in.z;
    }
    if (circuit.folder == "OVAL") {
        EXPECT_GT(banked, 0);
    }
}

// Walls enclose the road, and every line a car follows keeps clear of them
// by more than half a car's width, the pit line too as it enters and leaves
// the pit lane past the end of the pit wall.
TEST_P(GeneratedCircuit, FollowedLinesKeepClearOfTheWalls) {
    for (int i = 0; i < kLineCount; ++i) {
        auto table = std::make_unique<DrivingLineTable>();
        table->points = circuit.lines[i];
        lineInstall(i, std::move(table));
    }
    const int32_t clearance = 3 * 6000;
    const int32_t w = circuit.roadHalfWidth;
    for (int32_t d = 0; d < trackLapLength(); d += 8192) {
        const TrackSection& s = trackSection(trackSectionAt(d));
        ASSERT_GE(s.walls.size(), 2u);
        ASSERT_LT(s.walls.front().startLateral, -w) << "at " << d;
        ASSERT_GT(s.walls.back().startLateral, w) << "at " << d;
        for (int line : {kLineRace, kLinePass1, kLinePass2, kLinePit, kLinePace}) {
            const int32_t lateral = lineLateralAt(line, d);
            for (const TrackWall& wall : s.walls) {
                ASSERT_EQ(wall.startLateral, wall.endLateral);
                ASSERT_GT(std::abs(lateral - wall.startLateral), clearance)
                    << kLineFileNames[line] << " at " << d;
            }
        }
    }
    lineFreeAll();
}

// The computer cars' radius table repairs three known faulty sections of
// circuit data; a generated circuit holds none of them, so it drives on the
// radii it was built with.
TEST_P(GeneratedCircuit, NoSectionLooksLikeOneTheRadiusTableRepairs) {
    const struct {
        int section;
        int32_t radius, length;
    } repaired[] = {{9, 11968, 81}, {26, 134353, 38417}, {35, 88230, 7094}};
    for (const auto& r : repaired) {
        if (r.section >= trackSectionCount()) continue;
        const TrackSection& s = trackSection(r.section);
        EXPECT_FALSE(s.radius == r.radius && s.length == r.length) << r.section;
    }
}

// The nine lines hold exactly the points the game's table holds, read back
// unchanged, and keep their order across the track.
TEST_P(GeneratedCircuit, LinesFitTheTableAndKeepTheirOrder) {
    const int32_t count = linePointCount(trackLapLength());
    for (int i = 0; i < kLineCount; ++i) {
        ASSERT_EQ(static_cast<int32_t>(circuit.lines[i].size()), count) << kLineFileNames[i];
        const std::vector<uint8_t> bytes = lineEncodeTable(circuit.lines[i]);
        EXPECT_EQ(bytes.size(), 4 + 12 * static_cast<size_t>(count));
        DrivingLineTable table;
        ASSERT_TRUE(lineDecodeTable(bytes.data(), bytes.size(), count, &table));
        EXPECT_EQ(table.points, circuit.lines[i]) << kLineFileNames[i];
        EXPECT_NE(table.points[0], kLineDefaultPoint);
        EXPECT_NE(table.points[10], kLineDefaultPoint);
    }
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const auto lat = [&](int line) { return circuit.lines[line][k].lateral; };
        ASSERT_LT(lat(kLineMinPanic), lat(kLineMinRace));
        ASSERT_LT(lat(kLineMinRace), lat(kLineRace));
        ASSERT_LT(lat(kLineRace), lat(kLineMaxRace));
        ASSERT_LT(lat(kLineMaxRace), lat(kLineMaxPanic));
        for (int line : {kLinePass1, kLinePass2}) {
            ASSERT_LT(lat(kLineMinRace), lat(line));
            ASSERT_LT(lat(line), lat(kLineMaxRace));
        }
        ASSERT_GT(circuit.lines[kLineRace][k].speed, 0);
        // Every line a car follows keeps to paved ground.
        const auto d = static_cast<int32_t>(k * 65536);
        if (d >= trackLapLength()) continue;
        for (int line : {kLineRace, kLinePass1, kLinePass2, kLinePit, kLinePace}) {
            ASSERT_GT(trackSurfaceAt(d, lat(line)), 11) << kLineFileNames[line] << " at " << d;
        }
    }
}

// The information file is CR LF throughout (a bare LF would end the game's
// reading early) and gives the game the circuit's name, length and pit lane.
TEST_P(GeneratedCircuit, InformationFileReadsAsTheGameReadsIt) {
    const std::string& info = circuit.info;
    for (size_t at = info.find('\n'); at != std::string::npos; at = info.find('\n', at + 1)) {
        ASSERT_GT(at, 0u);
        ASSERT_EQ(info[at - 1], '\r');
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(info.data());
    EXPECT_FALSE(trackNameFromText(bytes, info.size()).empty());
    trackListReset();
    trackReadInfoText(bytes, info.size());
    const TrackInfoValues& t = trackInfo();
    EXPECT_EQ(t.lengthThou, (trackLapLength() + 15840) / 31680);
    EXPECT_GT(t.referenceLap, 20000);
    // The front row stands just behind the line: the first crossing comes
    // right after the start.
    EXPECT_EQ(t.pace[0], 2);
    EXPECT_LT(t.pace[1], trackLapLength());
    EXPECT_GT(t.pace[1], trackLapLength() - 60 * 6000);
    const TrackPitArea& pit = t.pit[0];
    EXPECT_GT(pit.value[7], 8) << "boxes";
    EXPECT_EQ(trackSurfaceAt(pit.value[4], pit.value[6]), 16)
        << "the first box lies in the pit lane";
    EXPECT_EQ(trackSurfaceAt(pit.value[5], pit.value[6]), 16)
        << "the last box lies in the pit lane";
    EXPECT_GT(trackSurfaceAt(pit.value[1], 0), 11) << "the pit entry is on the road";
    trackListReset();
}

// Across the pit lane from the track: its edge (value 10), the pit line
// (value 7) and the wall line of the boxes (value 1), all on pit-lane
// surface, the wall line far enough beyond the pit line for the computer
// drivers' entry lane (a clearance of 62800 and 19625 more) to fit between.
TEST_P(GeneratedCircuit, PitLaneLinesLieInOrderAcrossTheLane) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(circuit.info.data());
    trackListReset();
    trackReadInfoText(bytes, circuit.info.size());
    const TrackPitArea& pit = trackInfo().pit[0];
    const int32_t side = pit.value[6] < 0 ? -1 : 1;  // towards the pit lane
    const int32_t edge = pit.value[9] * side;
    const int32_t lane = pit.value[6] * side;
    const int32_t wall = pit.value[0] * side;
    EXPECT_GT(edge, circuit.roadHalfWidth);
    EXPECT_LT(edge, lane);
    EXPECT_GT(wall - lane, 62800 + 19625);
    for (int32_t box : {pit.value[4], pit.value[5]}) {
        for (int32_t lateral : {pit.value[9] + side, pit.value[6], pit.value[0]})
            EXPECT_EQ(trackSurfaceAt(box, lateral), 16) << lateral;
    }
    trackListReset();
}

TEST_P(GeneratedCircuit, RecordsFileReadsBackUnchanged) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(circuit.records.data());
    trackRecordsFromText(bytes, circuit.records.size());
    EXPECT_NE(trackRecords().fastTime, kNoRecord);
    EXPECT_EQ(trackRecordsToText(), circuit.records);
    trackClearRecords();
}

INSTANTIATE_TEST_SUITE_P(Circuits, GeneratedCircuit, ::testing::Values("LAKEVIEW", "OVAL"));

} // namespace

// Descriptions that cannot make a lap are refused with the reason.
TEST(CircuitDescription, MalformedDescriptionsAreRefused) {
    const std::string head = "folder T\nwidth 20\npitside 1\ngrip 2\ntopspeed 150\n";
    const std::string pits = "straight 300 pitexit\nstraight 300 pitentry\nstraight 1000 pit\n";
    const struct {
        const char* why;
        std::string text;
        const char* message;
    } cases[] = {
        {"turns short of a full circle",
         head + pits + "turn 180 300\nstraight 1000\nturn 170 300\n", "degrees"},
        {"one fitted straight", head + pits + "turn 180 300\nstraight fit\nturn 180 300\n", "fit"},
        {"unknown statement", head + "bend 90 300\n", "line 6"},
        {"rises that do not return",
         head + pits + "turn 180 300 rise 5\nstraight 1600\nturn 180 300\n", "rises"},
        {"no pit lane", head + "straight 1600\nturn 180 300\nstraight 1600\nturn 180 300\n", "pit"},
        {"folder name too long", "folder LONGFOLDER\n", "folder"},
        {"four cars a grid row", head + "grid 4 30 -6 6 0\n", "grid"},
        {"a grid without its lanes", head + "grid 2 30 -6\n", "grid"},
    };
    for (const auto& c : cases) {
        Circuit circuit;
        std::string error;
        EXPECT_FALSE(circuitBuild(c.text, &circuit, &error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
    }
}

// mkdata's part: every circuit folder with its geometry ("QELT", version 1),
// nine line files of exactly (lap length >> 16) + 2 points, information and
// records files.
TEST(CircuitFiles, EveryCircuitIsWrittenWithAllItsFiles) {
    struct TempDir {
        std::filesystem::path path;
        ~TempDir() {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    } root;
    char pattern[] = "/tmp/torva-circuits-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root.path = pattern;
    ASSERT_EQ(mkdataCircuits(mkdataSamplePaths(root.path.string()), stderr), 0);
    for (const char* folder : {"LAKEVIEW", "OVAL"}) {
        const std::filesystem::path dir = root.path / "TRACKS" / folder;
        std::ifstream trk(dir / (std::string(folder) + ".trk"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(trk)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 68u) << folder;
        EXPECT_EQ(bytes.substr(0, 4), "QELT");
        EXPECT_EQ(bytes[4], 1);
        // The lap length as the game's reader takes it from the file.
        ASSERT_EQ(trackDecodeGeometry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << folder;
        const int32_t lap = trackLapLength();
        trackFreeGeometry();
        for (const char* line : kLineFileNames) {
            EXPECT_EQ(std::filesystem::file_size(dir / line),
                      4 + 12 * static_cast<uintmax_t>((lap >> 16) + 2))
                << folder << "/" << line;
        }
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(folder) + ".txt")));
        EXPECT_TRUE(std::filesystem::exists(dir / "records.txt"));
    }
}
