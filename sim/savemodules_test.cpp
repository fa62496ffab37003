#include "sim/savemodules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/msgbox.h"
#include "sim/options.h"
#include "sim/plainfield_testing.h"
#include "sim/flags.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/racestate.h"
#include "sim/session.h"
#include "sim/sessionblock.h"
#include "sim/setupfile.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "support/hometree_testing.h"
#include "support/packing.h"

namespace {

// Where each module starts in a race file: the header, then modules 0-8
// and 10-12 back to back (the pit board's 9 is not kept yet).
constexpr size_t kBlockAt = kSaveHeaderBytes;
constexpr size_t kWeekendAt = kBlockAt + kSessionBlockBytes;
constexpr size_t kSetupAt = kWeekendAt + kWeekendBytes;
constexpr size_t kWeatherAt = kSetupAt + kSetupRecordBytes;
constexpr size_t kClockAt = kWeatherAt + kWeatherRecordBytes;
constexpr size_t kOverlayAt = kClockAt + kRaceClockBytes;
constexpr size_t kCockpitAt = kOverlayAt + 52;
constexpr size_t kLapInfoAt = kCockpitAt + 16;
constexpr size_t kFlagLightAt = kLapInfoAt + 24;
constexpr size_t kBoardAt = kFlagLightAt + 20;
constexpr size_t kPitAt = kBoardAt + kPitBoardBytes;
constexpr size_t kRaceAt = kPitAt + kPitStopBytes;
constexpr size_t kFlagsAt = kRaceAt + kRaceStateBytes;
constexpr size_t kRaceFileBytes = kFlagsAt + kFlagBytes;
static_assert(kWeekendAt == 11943 && kRaceFileBytes == 16251);

// The race display as the instruments service: its state to save, and the
// states it was given back.
class Display : public RaceInstruments {
  public:
    RaceDisplaySave state{1, {5120, 10, 1030, 2}, {1, 1, 37, 1, 2, 1}, {12, 2, 40, 1, 0}};
    std::vector<RaceDisplaySave> restored;
    RaceDisplaySave displaySave(const RaceDisplaySave&) override { return state; }
    void displayRestore(const RaceDisplaySave& s) override { restored.push_back(s); }
};

bool operator==(const RaceDisplaySave& a, const RaceDisplaySave& b) {
    return a.driverInfoEnabled == b.driverInfoEnabled && a.fuel == b.fuel && a.lapInfo == b.lapInfo &&
           a.flagLight == b.flagLight;
}

class RaceSave : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        winResetMessageBoxes();
        optReset();
        weatherReset();
        weekendReset();
        setupRecordReset();
        plainRaceUnderway(field);
        saveSetModules(raceSaveModules());
        saveSetFileName("race.rac");
    }
    void TearDown() override {
        saveGameReset();
        worldSetParts(nullptr);
        trackFreeGeometry();
        carResetModule();
        winResetMessageBoxes();
        HomeTree::TearDown();
    }

    std::string save() {
        EXPECT_EQ(saveWriteGame(), 0);
        return get("c/race.rac");
    }
    static int32_t word(const std::string& file, size_t at) {
        return packGetI32(reinterpret_cast<const uint8_t*>(file.data() + at));
    }
    static void putWord(std::string& file, size_t at, int32_t value) {
        packPutI32(reinterpret_cast<uint8_t*>(file.data() + at), value);
    }

    PlainField field;
};

}  // namespace

TEST_F(RaceSave, TheRaceFileHoldsEachModuleAtItsPlace) {
    setOption(0, OPT_RACE_LENGTH, 50);
    setOption(0, OPT_WEATHER_TYPE, 0);
    weekendState().phase = kPhaseRaceResume;
    setupSetComment("wet set-up");
    const std::string file = save();
    ASSERT_EQ(file.size(), kRaceFileBytes);
    EXPECT_EQ(word(file, 4), kSaveVersion);
    EXPECT_EQ(word(file, kBlockAt + kBlockGameType), kGameTypeSingleRace);
    EXPECT_EQ(word(file, kBlockAt + kBlockCarCount), raceCarCount());
    EXPECT_EQ(word(file, kBlockAt + kBlockLapLength), 1000000);
    EXPECT_EQ(word(file, kBlockAt + kBlockOptions), 50) << "option 17 first";
    EXPECT_EQ(word(file, kBlockAt + kBlockOptions + 40), 0) << "option 33 last";
    EXPECT_EQ(file.substr(kBlockAt + kBlockEntryTexts, 5), std::string("#0 - ", 5)) << "an empty roster entry";
    EXPECT_EQ(word(file, kBlockAt + kBlockPhase), kPhaseRace) << "a race in its first laps starts again";
    EXPECT_EQ(word(file, kWeekendAt + 20), kPhaseRace);
    EXPECT_EQ(file.substr(kSetupAt + 128, 10), "wet set-up");
    EXPECT_EQ(word(file, kRaceAt + 4), raceCarCount()) << "module 11's car count";

    EXPECT_EQ(saveRestoreGame(), 0);
    EXPECT_EQ(save(), file) << "a restored race saves to the same bytes";
}

// A file refused by a late module changes nothing that earlier modules
// would have restored.
TEST_F(RaceSave, AFileRefusedByAnyModuleRestoresNothing) {
    setOption(0, OPT_OPPONENT_STRENGTH, 90);
    setupSetComment("saved");
    std::string good = save();
    setOption(0, OPT_OPPONENT_STRENGTH, 60);
    setupSetComment("now");
    struct Row {
        const char* why;
        size_t at;
        int32_t value;
    } rows[] = {
        {"another field size in the session block", kBlockAt + kBlockCarCount, 3},
        {"a negative wind speed", kWeatherAt + 16, -10},
        {"a step countdown of 4", kClockAt + 8, 4},
        {"a pit-board page of 10", kBoardAt, 10},
        {"a compound of 4 at the stop", kPitAt + 8, 4},
        {"a text in the driver overlay", kOverlayAt + 20, 'A'},
        {"a driver information mark of 2", kOverlayAt + 48, 2},
        {"a speed average not of its sum", kCockpitAt + 4, 7},
        {"a negative fuel sum", kCockpitAt + 8, -512},
        {"a lap box ticking back", kLapInfoAt + 8, -1},
        {"a lap box drawn into four buffers", kLapInfoAt + 16, 4},
        {"a flag light animating twice", kFlagLightAt + 12, 2},
        {"another car count in the race", kRaceAt + 4, 3},
        {"a penalty word with a bit that is no penalty", kFlagsAt + 8, 0x40000000},
    };
    for (const Row& row : rows) {
        std::string bad = good;
        putWord(bad, row.at, row.value);
        put("c/race.rac", bad);
        EXPECT_EQ(saveRestoreGame(), 1) << row.why;
        EXPECT_EQ(getOption(0, OPT_OPPONENT_STRENGTH), 60) << row.why;
        EXPECT_STREQ(setupGetComment(), "now") << row.why;
    }
    put("c/race.rac", good);
    EXPECT_EQ(saveRestoreGame(), 0);
    EXPECT_EQ(getOption(0, OPT_OPPONENT_STRENGTH), 90);
    EXPECT_STREQ(setupGetComment(), "saved");
}

TEST_F(RaceSave, TheSessionBlockBelongsToItsCircuit) {
    std::string file = save();
    // A name that runs to the end of its field is no name of this circuit.
    std::memset(file.data() + kBlockAt + kBlockTrackName, 'A', kSessionBlockTextBytes);
    put("c/race.rac", file);
    EXPECT_EQ(saveRestoreGame(), 1);
    EXPECT_EQ(winMessageBoxLog().back().text, "Error during game restore.");
}

TEST_F(RaceSave, RestoredValuesStayInTheirBounds) {
    std::string file = save();
    putWord(file, kBlockAt + kBlockOptions + 4 * 4, 99); // option 20, the field
    std::memset(file.data() + kSetupAt + 128, 'c', 128);  // a comment without its end
    put("c/race.rac", file);
    EXPECT_EQ(saveRestoreGame(), 0);
    EXPECT_LE(getOption(0, OPT_CAR_COUNT), 40);
    EXPECT_EQ(std::string(setupGetComment()), std::string(kSetupCommentMax, 'c'));
}

// The race display's modules: its state is written at its place, a restore
// hands the file's state back, and a program without the display (the
// default service) writes back what it restored.
TEST_F(RaceSave, TheRaceDisplaysStateRoundTripsThroughItsModules) {
    Display display;
    RaceServices services = raceServices();
    services.instruments = &display;
    raceSetServices(services);
    const std::string file = save();
    EXPECT_EQ(word(file, kOverlayAt + 48), 1);
    EXPECT_EQ(file.substr(kOverlayAt, 48), std::string(48, '\0')) << "the overlay's texts are kept empty";
    EXPECT_EQ(word(file, kCockpitAt), 5120) << "the speed sum first";
    EXPECT_EQ(word(file, kCockpitAt + 12), 2) << "the fuel average last";
    EXPECT_EQ(word(file, kLapInfoAt + 8), 37);
    EXPECT_EQ(word(file, kFlagLightAt + 8), 40);

    ASSERT_EQ(saveRestoreGame(), 0);
    ASSERT_EQ(display.restored.size(), 4u) << "once a module";
    EXPECT_TRUE(display.restored.back() == display.state);

    raceResetServices();
    EXPECT_EQ(save(), file) << "the default service keeps what the file held";
}

// The shape is read from a race file's length only: a file written before
// the display's modules were kept has module 11 elsewhere.
TEST_F(RaceSave, TheSavedShapeIsReadFromARaceFileOnly) {
    const std::string file = save();
    RaceShape shape{};
    ASSERT_TRUE(raceSavedShape("race.rac", &shape));
    EXPECT_EQ(shape.carCount, raceCarCount());
    put("c/old.rac", file.substr(0, kOverlayAt) + file.substr(kPitAt));
    EXPECT_FALSE(raceSavedShape("old.rac", &shape));
    saveSetFileName("old.rac");
    EXPECT_EQ(saveRestoreGame(), 1) << "and the restore refuses it";
}

// A finished car's race time comes back from the saved standings (the file
// keeps no crossing times): a car on the leader's lap takes the leader's
// time and its gap; a finished car a lap down, a car out and a car still
// running are left as the restore leaves them (kLeft here).
TEST_F(RaceSave, FinishedCarsTakeTheirTimesBackFromTheSavedStandings) {
    constexpr int32_t kLeft = 12345;
    weekendState().phase = kPhaseRaceResume;
    session().raceLaps = 10;
    const struct {
        bool finished;
        int32_t lapsToGo, lineTime;
        int32_t reasonOut;
        int32_t restored;
    } cars[] = {
        {true, 0, 300000, kReasonRunning, 300000},      // the winner
        {true, 0, 301500, kReasonRunning, 301500},      // on the lead lap
        {true, 1, 302000, kReasonRunning, kLeft},       // a lap down
        {true, 0, 303000, kReasonDq, kLeft},            // out
        {false, 1, 299000, kReasonRunning, kLeft},      // still running
    };
    RaceRoots& roots = raceRoots();
    CarRecord* car = roots.leader;
    std::vector<CarRecord*> order;
    for (const auto& c : cars) {
        ASSERT_NE(car, nullptr);
        car->finished = c.finished ? 1 : 0;
        car->lapsToGo = c.lapsToGo;
        car->lineTime = c.lineTime;
        car->prevLineTime = c.lineTime - 30000;
        car->reasonOut = c.reasonOut;
        order.push_back(car);
        car = car->raceNext;
    }
    save();
    for (CarRecord* c : order) c->lineTime = kLeft;
    ASSERT_EQ(saveRestoreGame(), 0);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i]->lineTime, cars[i].restored) << "car " << i << " of the race order";
}
