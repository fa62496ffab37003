// Loading a circuit: every step's failure shows exactly its own box and frees
// the steps before it from the last one back; the missing pit line is no
// failure; a missing default setup fails last and frees everything.
#include "sim/trackload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/msgbox.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "sim/car.h"
#include "sim/cardyn.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/raceservices.h"
#include "sim/racestate.h"
#include "sim/season.h"
#include "sim/setupfile.h"
#include "sim/track.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/world.h"
#include "support/hometree_testing.h"

namespace {

// Records each call; a free also notes whether the geometry and the race
// line were still there, which shows where the simulation's own frees fell.
struct LoggingParts : TrackLoadParts {
    std::vector<std::string> log;
    // The part whose load is to fail. Empty, or the name of a step that is not a part such as
    // "geometry", makes none of them fail.
    std::string failing;

    // The call is logged before it fails, so the failing load is in the log as well.
    int load(const std::string& what, const char* name) {
        log.push_back("load " + what + " " + name);
        return what == failing ? 1 : 0;
    }
    // The lap length is 0 without geometry and the line table null without lines, so the suffixes
    // date each free against trackFreeGeometry and lineFreeAll.
    void free(const std::string& what) {
        log.push_back("free " + what + (trackLapLength() ? " +geometry" : "") +
                      (lineTable(kLineRace) ? " +lines" : ""));
    }
    int loadSky(const char* n) override { return load("sky", n); }
    void freeSky() override { free("sky"); }
    int loadHorizon(const char* n) override { return load("horizon", n); }
    void freeHorizon() override { free("horizon"); }
    int loadCircuitObject(const char* n) override { return load("object", n); }
    void freeCircuitObject() override { free("object"); }
    int loadCameras(const char* n) override { return load("cameras", n); }
    void freeCameras() override { free("cameras"); }
    int loadCutLists(const char* n) override { return load("cutlists", n); }
    void freeCutLists() override { free("cutlists"); }
};

// Builds a small circuit named RING holding just its geometry and a default setup. The art and
// camera steps go to the logging parts and need no files, and the driving lines load without any
// .lp file.
class TrackLoad : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        // The error boxes turn string ids into text through this table, and the tests compare that
        // text.
        winRegisterStringTable(resStringLookup);
        winResetMessageBoxes();
        physReset();
        setupRecordReset();
        optReset();
        trackSetLoadParts(&parts);
        const std::vector<uint8_t> trk = trackEncodeGeometry(fixture::oval());
        put("c/TRACKS/RING/RING.trk", std::string(trk.begin(), trk.end()));
        SetupRecord r = setupRecordOf(setupDefaults());
        // A fuel value set by hand, so that reading 2500 back shows the setup came from
        // default.st1.
        r.fuel = 2500;
        std::string st1(kSetupRecordBytes, '\0');
        setupRecordToBytes(r, reinterpret_cast<uint8_t*>(st1.data()));
        put("c/TRACKS/RING/default.st1", st1);
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        // Unloading comes before the parts are taken away, because the frees of art and cameras go
        // through them. The pointer is then cleared since the parts object dies with the fixture.
        UnloadTrack();
        trackSetLoadParts(nullptr);
        // UnloadTrack returns at once when no load succeeded, so geometry and lines are also freed
        // directly.
        trackFreeGeometry();
        lineFreeAll();
        winRegisterStringTable(nullptr);
        winResetMessageBoxes();
        physReset();
        setupRecordReset();
        optReset();
        HomeTree::TearDown();
    }

    // The texts in the order shown; comparing the whole list also catches a second box for one
    // failure.
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const WinMessageBox& b : winMessageBoxLog()) texts.push_back(b.text);
        return texts;
    }

    LoggingParts parts;
};

TEST_F(TrackLoad, LoadsInOrderAndUnloadsInReverse) {
    ASSERT_EQ(LoadTrack("RING"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(trackLapLength(), fixture::kLap);
    EXPECT_NE(lineTable(kLinePit), nullptr); // no pit.lp: the default line
    EXPECT_EQ(setupGetFuel(), 2500);
    // Geometry, driving lines and the default setup are missing here because the simulation loads
    // them itself, not through the parts.
    const std::vector<std::string> loads = {
        "load sky sky.3do",        "load horizon horiz.3do",   "load object RING.3do",
        "load cameras RING.cam",   "load cutlists RING.scr",
    };
    EXPECT_EQ(parts.log, loads);
    parts.log.clear();
    UnloadTrack();
    // Read from the top, the suffixes show the reverse order: the cut lists go while lines and
    // geometry still stand, the lines go before the cameras, and the geometry goes between the
    // circuit object and the horizon.
    const std::vector<std::string> frees = {
        "free cutlists +geometry +lines", "free cameras +geometry", "free object +geometry",
        "free horizon", "free sky",
    };
    EXPECT_EQ(parts.log, frees);
    EXPECT_EQ(trackLapLength(), 0);
    EXPECT_EQ(lineTable(kLineRace), nullptr);
    parts.log.clear();
    UnloadTrack(); // nothing loaded: nothing freed
    EXPECT_TRUE(parts.log.empty());
}

// The failing step is not freed itself, only those before it. When the cut lists fail, the lines
// are already freed by the time the cameras go, so that row shows no +lines.
TEST_F(TrackLoad, EachFailingStepShowsItsBoxAndFreesTheEarlierStepsInReverse) {
    struct Row {
        const char* step;
        int box;
        const char* file;
        std::vector<std::string> frees;
    };
    const Row rows[] = {
        {"sky", idsTrackSkyFailed, "sky.3do", {}},
        {"horizon", idsTrackHorizonFailed, "horiz.3do", {"free sky"}},
        {"geometry", idsTrackGeometryFailed, "RING.trk", {"free horizon", "free sky"}},
        {"object", idsTrackDataFailed, "RING.3do", {"free horizon", "free sky"}},
        {"cameras",
         idsTrackCamerasFailed,
         "RING.cam",
         {"free object +geometry", "free horizon", "free sky"}},
        {"lines",
         idsTrackLinesFailed,
         "*.lp",
         {"free cameras +geometry", "free object +geometry", "free horizon", "free sky"}},
        {"cutlists",
         idsTrackCutListsFailed,
         "RING.scr",
         {"free cameras +geometry", "free object +geometry", "free horizon", "free sky"}},
        {"setup",
         idsTrackSetupFailed,
         "default.st1",
         {"free cutlists +geometry +lines", "free cameras +geometry", "free object +geometry",
          "free horizon", "free sky"}},
    };
    const std::string trk = get("c/TRACKS/RING/RING.trk");
    const std::string st1 = get("c/TRACKS/RING/default.st1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        // The simulation's own steps cannot be told to fail by name, so their files are spoiled:
        // four bytes in place of the geometry, two bytes as race.lp, and no default.st1 for the
        // setup.
        put("c/TRACKS/RING/RING.trk", row.step == std::string("geometry") ? "QELT" : trk);
        // The file is written for every row and removed again unless the lines are to fail, so
        // remove() finds it and the spoiled one does not reach the rows after it.
        put("c/TRACKS/RING/race.lp", row.step == std::string("lines") ? "xy" : "");
        if (row.step != std::string("lines"))
            std::filesystem::remove(host("c/TRACKS/RING/race.lp"));
        if (row.step == std::string("setup"))
            std::filesystem::remove(host("c/TRACKS/RING/default.st1"));
        else
            put("c/TRACKS/RING/default.st1", st1);
        parts.failing = row.step;
        parts.log.clear();
        winResetMessageBoxes();
        physReset();

        EXPECT_EQ(LoadTrack("RING"), 1);
        EXPECT_EQ(boxes(), std::vector<std::string>{resStringLookup(row.box)});
        EXPECT_EQ(trackLoadFailedFile(), row.file);
        std::vector<std::string> frees;
        // The log also holds the loads up to and including the failed one; only the frees are
        // compared.
        for (const std::string& line : parts.log)
            if (line.rfind("free", 0) == 0) frees.push_back(line);
        EXPECT_EQ(frees, row.frees);
        EXPECT_EQ(trackLapLength(), 0);
        EXPECT_EQ(lineTable(kLineRace), nullptr);
        // The setup is the last step, so whichever step fails, the fuel from default.st1 has not
        // been taken over.
        EXPECT_EQ(setupGetFuel(), setupDefaults().fuel);
        errClear();
    }
}

// The folder is entered before the first step runs, so errFlag is raised directly and no part is
// called.
TEST_F(TrackLoad, MissingFolderFailsWithoutABox) {
    EXPECT_EQ(LoadTrack("NOSUCH"), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(parts.log.empty());
}

TEST_F(TrackLoad, SessionSetupRollsTheWeatherAndTheRaceLaps) {
    struct Cameras : RaceCameras {
        int resets = 0;
        void camResetTv() override { ++resets; }
    } cameras;
    // Only the cameras are replaced. The old services must be put back before this test ends,
    // because the replacement points at a local object.
    const RaceServices before = raceServices();
    RaceServices mine = before;
    mine.cameras = &cameras;
    raceSetServices(mine);
    put("c/TRACKS/RING/RING.txt", "TNAME Ring\r\nLAPS  80 40\r\nTEMP  655 0\r\n");
    trackListReset();
    ASSERT_EQ(trackScanDirs(), 0);
    // The information file is read before the load because the session setup at the end of
    // LoadTrack takes the weather and the laps from it. RING has no records file here, which
    // neither fails the call nor leaves errFlag raised.
    ASSERT_EQ(trackLoadInfo(0), 0);
    EXPECT_EQ(errFlag, 0);
    setOption(0, OPT_WEATHER_TYPE, 1);
    setOption(0, OPT_RACE_LENGTH, 50);
    ASSERT_EQ(LoadTrack("RING"), 0);
    raceSetServices(before);
    EXPECT_EQ(cameras.resets, 1) << "the television cameras to their first mode";
    EXPECT_EQ(weatherCurrent().temperature, 655);
    // The laps come from the first LAPS value; 80 laps at 50 percent make 40.
    EXPECT_EQ(raceStateWords().raceLaps, trackRaceLaps(0, getOption(0, OPT_RACE_LENGTH)));
    EXPECT_EQ(carSessionSetup().sessionType, 0);
    // The list holds one circuit, so index 5 cannot be entered. The call reports that by its
    // result alone, with errFlag cleared.
    EXPECT_EQ(trackLoadInfo(5), 1);
    EXPECT_EQ(errFlag, 0);
    trackListReset();
}

// A championship race takes the weather set of the races run before it less
// one (the first set only after exactly one race); speeds are measured over
// the lap 90000 units inside the reference line of the left-hand bends,
// except on a timed circuit, whose lap length is used as it stands.
TEST_F(TrackLoad, SessionSetupFollowsTheSeasonAndMeasuresTheSpeedLap) {
    setOption(0, OPT_WEATHER_TYPE, 1);
    // Unloads first because LoadTrack does not free a circuit that is already loaded. The extra
    // lines go at the end of the information file, which is scanned and read before the load uses
    // its values.
    const auto load = [&](const std::string& info) {
        UnloadTrack();
        put("c/TRACKS/RING/RING.txt", "TNAME Ring\r\nLAPS  80 40\r\nTEMP  655 0\r\nTEMP2 455 0\r\n" + info);
        trackListReset();
        EXPECT_EQ(trackScanDirs(), 0);
        EXPECT_EQ(trackLoadInfo(0), 0);
        EXPECT_EQ(LoadTrack("RING"), 0);
    };
    // The set asked for is the number of races run less one: 1 asks for set 0 and gets TEMP, 2
    // asks for set 1 and gets TEMP2. With none run the request is -1, which also gives TEMP2, as
    // does 4 after five races. Outside a season it is 0.
    const struct {
        bool season;
        int racesRun;
        int32_t temperature;
    } rows[] = {{false, 0, 655}, {true, 0, 455}, {true, 1, 655}, {true, 2, 455}, {true, 5, 455}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.racesRun);
        seasonReset();
        seasonSetActive(row.season);
        std::string calendar;
        // Six races, so that even five races run leave one on the calendar.
        for (int race = 0; race < 6; ++race) calendar += "1 1 0 0 RING\r\n";
        load("");
        seasonCalendarFromText(reinterpret_cast<const uint8_t*>(calendar.data()), calendar.size());
        seasonBegin();
        seasonSetRacesDone(row.racesRun);
        // The weather is rolled during a load, so the circuit is loaded again once the number of
        // races run is set.
        load("");
        EXPECT_EQ(weatherCurrent().temperature, row.temperature);
    }
    seasonReset();

    // Inside the bends by 90000: each half circle of radius 600000 is
    // 510000 / 600000 of its length there (to the arc scale's 1 / 4096).
    const int64_t inside = 2 * int64_t{fixture::kStraight} + 2 * int64_t{fixture::kArc} * 510000 / 600000;
    // The radius shrinks from 600000 to 510000 while the straights keep their length. The product
    // is formed in 64 bits because an arc length times 510000 does not fit in 32.
    EXPECT_NEAR(trackSpeedLapLength(), inside, inside / 4096);
    EXPECT_EQ(trackSpeedLapLength(), trackPathLength(90000));
    EXPECT_EQ(trackPathLength(0), fixture::kLap);
    // Track type 4 is kTrackTypeTimed, so the session setup takes the lap length itself and no
    // offset line.
    load("TTYPE 4\r\n");
    EXPECT_EQ(trackSpeedLapLength(), fixture::kLap) << "a timed circuit";
    // Unloading sets the stored speed lap to 0, and trackSpeedLapLength then falls back on the lap
    // length.
    UnloadTrack();
    EXPECT_EQ(trackSpeedLapLength(), trackLapLength()) << "no circuit set up";
}

} // namespace
