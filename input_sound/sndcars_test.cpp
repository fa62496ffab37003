#include "input_sound/sndcars.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/options.h"
#include "sim/physics.h"
#include "sim/roster.h"
#include "sim/trackfixture_testing.h"
#include "support/fxmath.h"

namespace {

class CarEngines : public ::testing::Test {
protected:
    void SetUp() override {
        carResetModule();
        optReset();
        sndReset();
        sndResetCarEngines();
        trackInstallGeometry(fixture::oval());
        setOption(0, OPT_ENGINES_HEARD, 7);
    }
    void TearDown() override {
        trackFreeGeometry();
        carResetModule();
        optReset();
        sndReset();
    }
    // The player (slot 0) and other cars on the active ring in the order
    // given, each at its track distance, all on the centre line.
    static void ring(const std::vector<int32_t>& distances) {
        std::vector<CarRecord*> cars;
        for (size_t k = 0; k <= distances.size(); ++k) {
            CarRecord* car = raceCar(static_cast<int>(k));
            car->index = static_cast<int32_t>(k);
            car->distance = k == 0 ? 0 : distances[k - 1];
            car->lateral = 0;
            car->speed = 100000;
            cars.push_back(car);
        }
        for (size_t k = 0; k < cars.size(); ++k) {
            cars[k]->activeAhead = cars[(k + 1) % cars.size()];
            cars[k]->activeBehind = cars[(k + cars.size() - 1) % cars.size()];
        }
        raceRoots().player = cars[0];
    }
    static void update() { sndUpdateCarEngines(0, 0, 0, 0, 100000, 0); }
    // The car index on each slot, -1 for none.
    static std::vector<int32_t> heard() {
        std::vector<int32_t> out;
        for (const CarEngineSlot& s : sndCarEngineSlots()) out.push_back(s.car ? s.car->index : -1);
        return out;
    }
};

TEST_F(CarEngines, SelectionOnTheRing) {
    // A lone other car is heard on slot 0.
    ring({500000});
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{1, -1, -1, -1, -1, -1, -1}));

    // Option 32 at 0 chooses none.
    setOption(0, OPT_ENGINES_HEARD, 0);
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>(7, -1)));
    setOption(0, OPT_ENGINES_HEARD, 7);

    // Ahead (1, 2) and behind (3, 4 from the far side): the nearer first; a
    // tie goes behind; no car is taken twice in a small field.
    const int32_t lap = fixture::kLap;
    ring({100000, 300000, lap - 300000, lap - 100000});
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{4, 1, 3, 2, -1, -1, -1}));

    // A disabled car is passed over.
    raceCar(4)->damage = kDamageDisabled;
    sndResetCarEngines();
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{1, 3, 2, -1, -1, -1, -1}));
    raceCar(4)->damage = 0;

    setOption(0, OPT_ENGINES_HEARD, 2);
    sndResetCarEngines();
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{4, 1, -1, -1, -1, -1, -1}));
}

TEST_F(CarEngines, SlotsStayWithTheirCarsWhenNearnessChanges) {
    setOption(0, OPT_ENGINES_HEARD, 3);
    ring({100000, 200000, 300000, 400000});
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{1, 2, 3, -1, -1, -1, -1}));
    // Car 3 passes car 2 and car 1 falls back behind the player: 4 comes in
    // on the slot car 1 left, 2 and 3 stay.
    raceCar(1)->distance = fixture::kLap - 900000;
    raceCar(2)->distance = 300000;
    raceCar(3)->distance = 200000;
    update();
    EXPECT_EQ(heard(), (std::vector<int32_t>{4, 2, 3, -1, -1, -1, -1}));
}

TEST_F(CarEngines, GearModelWithHysteresisPerEngine) {
    // Engine 0 (shift up at 6250, down at 3750) on the default gearing.
    auto rpm = [](int32_t speed, int g) {
        const int32_t f[6] = {52089, 33396, 22847, 22410, 22410, 22410};
        return fxMulDiv(speed, f[g], 512000);
    };
    struct Step {
        int32_t engine, speed, row, pitch;
    } steps[] = {
        {0, 30000, 0, fxMulShift(2 * rpm(30000, 0), 256, 8)},      // first gear
        {0, 70000, 1, fxMulShift(2 * rpm(70000, 1), 256, 8)},      // above 6250 in first: up
        {0, 60000, 1, fxMulShift(2 * rpm(60000, 1), 256, 8)},      // first would do, second still above 3750
        {0, 40000, 0, fxMulShift(2 * rpm(40000, 0), 256, 8)},      // second below 3750: down
        {0, 120000, 2, fxMulShift(2 * rpm(120000, 2), 256, 8)},    // jumps of two or more follow at once
        {0, 0, 0, fxMulShift(2 * 1000, 256, 8)},                   // clamped to 1000
        {2, 100000, 1, fxMulShift(2 * rpm(100000, 1), 240, 8)},    // row 2: up only at 6750
        {5, 100000, 1, fxMulShift(2 * rpm(100000, 1), 240, 8)},    // engines past 2 sound as 2
        {1, 100000, 2, fxMulShift(2 * rpm(100000, 2), 252, 8)},    // row 1 shifts up at 6400
        {2, 293000, 5, fxMulShift(2 * std::min(10000, rpm(293000, 5)), 240, 8)}, // top gear
    };
    int32_t row = -3;
    for (const Step& s : steps) {
        EXPECT_EQ(sndGearPitch(s.speed, s.engine, &row), s.pitch) << s.engine << " " << s.speed;
        EXPECT_EQ(row, s.row) << s.engine << " " << s.speed;
    }
}

// Each car sounds like the engine of its roster slot, taken at the reset
// that starts a session.
TEST_F(CarEngines, EachCarSoundsLikeItsRosterEngine) {
    ring({fixture::kLap - 50000});
    for (int32_t engine : {0, 1, 2}) {
        rosterSetEngineIndex(1, engine);
        sndResetCarEngines();
        sndCarVoice(0).pitch = 0;
        sndUpdateCarEngines(0, 0, 0, 0, 100000, 0);
        int32_t row = -3;
        EXPECT_EQ(sndCarVoice(0).pitchStep.load(), sndGearPitch(100000, engine, &row) / 4)
            << engine;
    }
    rosterReset();
}

TEST_F(CarEngines, LineOfSightSpeedBendsThePitchAndDistanceFades) {
    ring({fixture::kLap - 50000}); // just behind the player
    const int32_t base = [] {
        int32_t row = -3;
        return sndGearPitch(100000, 0, &row);
    }();
    struct Case {
        int32_t listenerSpeed, pitch;
    } cases[] = {
        {100000, base},                 // same speed: no shift
        {100000 - 436000, 2 * base},    // closing at 436000
        {100000 + 436000, 0},           // leaving at 436000
    };
    for (const Case& c : cases) {
        sndResetCarEngines();
        sndCarVoice(0).pitch = 0;
        sndCarVoice(0).volume = 0;
        sndUpdateCarEngines(0, 0, 0, 0, c.listenerSpeed, 0);
        EXPECT_EQ(sndCarVoice(0).pitchStep.load(), c.pitch / 4) << c.listenerSpeed;
    }
    // The loudness filter starts at c = -1000 (loudness 40), faded for 50000 units.
    const int32_t loud = fxMulDiv(40, 61440000 / std::max(fxMulShift(50000, 50000, 20), 512001), 127);
    EXPECT_EQ(sndCarVoice(0).volumeStep.load(), loud / 4);

    // Out of hearing: quiet slots go to 0, an emptied slot fades out.
    raceCar(1)->lateral = 40000000;
    sndCarVoice(0).volume = 3;
    update();
    EXPECT_EQ(sndCarVoice(0).volume.load(), 0);
    EXPECT_EQ(sndCarVoice(0).volumeStep.load(), 0);
    sndCarVoice(0).volume = 100;
    setOption(0, OPT_ENGINES_HEARD, 0);
    update();
    EXPECT_EQ(sndCarVoice(0).volumeStep.load(), -25);
    EXPECT_EQ(sndCarEngineSlots()[0].gearRow, -3);
}

// The replay's frames: cars of slots 1.. at the distances given, on the
// centre line.
ReplayRenderFrame replayFrame(const std::vector<int32_t>& distances) {
    ReplayRenderFrame f;
    for (size_t k = 0; k < distances.size(); ++k) {
        ReplayCarPose c{};
        c.slot = static_cast<int32_t>(k + 1);
        c.distance = distances[k];
        f.cars.push_back(c);
    }
    return f;
}

std::vector<int32_t> replayHeard() {
    std::vector<int32_t> out;
    for (const CarEngineSlot& s : sndCarEngineSlots()) out.push_back(s.replayCar);
    return out;
}

// The walk starts at the first car at or past the camera and takes the
// nearer of the two cursors to the followed car (the one behind on ties);
// a car that stays heard keeps its slot; padding is never heard.
TEST_F(CarEngines, ReplayChoosesTheCarsAroundTheCamera) {
    const std::vector<int32_t> far = {0, 100000, 200000, 300000, 400000};
    const struct {
        int heard;
        int32_t camera, followed;
        std::vector<int32_t> slots;
    } cases[] = {
        {2, 190000, 3, {3, 2, -1, -1, -1, -1, -1}},
        {3, 190000, 5, {4, 5, 3, -1, -1, -1, -1}}, // the cursor ahead is nearer
        {7, 390000, 5, {5, 4, 3, 2, 1, -1, -1}},
        {7, 450000, 1, {1, 2, 3, 4, 5, -1, -1}}, // none past the camera: from the first
        {0, 190000, 3, {-1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        sndResetCarEngines();
        setOption(0, OPT_ENGINES_HEARD, c.heard);
        const ReplayRenderFrame shown = replayFrame(far);
        sndReplayCarEngines(shown, shown, true, {c.camera, 0, 0, c.followed, false, true});
        EXPECT_EQ(replayHeard(), c.slots) << c.heard << " " << c.camera;
    }
    // The nearest two change places in the walk: each keeps its slot.
    setOption(0, OPT_ENGINES_HEARD, 2);
    sndResetCarEngines();
    ReplayRenderFrame shown = replayFrame(far);
    sndReplayCarEngines(shown, shown, true, {190000, 0, 0, 3, false, true});
    shown = replayFrame({0, 195000, 200000, 300000, 400000});
    sndReplayCarEngines(shown, shown, true, {190000, 0, 0, 2, false, true});
    EXPECT_EQ(replayHeard(), (std::vector<int32_t>{3, 2, -1, -1, -1, -1, -1}));
    // Padding is passed over.
    shown.cars[1].empty = true;
    shown.cars[2].empty = true;
    sndReplayCarEngines(shown, shown, true, {190000, 0, 0, 4, false, true});
    EXPECT_EQ(replayHeard(), (std::vector<int32_t>{4, 5, -1, -1, -1, -1, -1}));
}

// Heard in the centre, louder near the camera, silent out of its hearing,
// higher for a car that covered more between the two frames; every voice
// fades out while the replay does not play.
TEST_F(CarEngines, ReplayVoicesFollowTheFramesAndFadeWhenStopped) {
    setOption(0, OPT_ENGINES_HEARD, 1);
    const ReplayRenderFrame before = replayFrame({95000}), slow = replayFrame({100000}), fast = replayFrame({120000});
    struct Voice {
        int32_t pitch, volume, pan;
    };
    const auto hear = [&](const ReplayRenderFrame& shown, int32_t camera) {
        sndResetCarEngines();
        sndCarVoice(0).pitch = 0;
        sndCarVoice(0).volume = 0;
        sndCarVoice(0).pan = 0;
        sndReplayCarEngines(shown, before, true, {camera, 0, 0, 1, true, true});
        return Voice{sndCarVoice(0).pitchStep.load(), sndCarVoice(0).volumeStep.load(), sndCarVoice(0).pan.load()};
    };
    const Voice nearSlow = hear(slow, 100000), nearFast = hear(fast, 120000), away = hear(slow, 100000 + 2000000),
                gone = hear(slow, 100000 + 40000000);
    EXPECT_EQ(nearSlow.pan, 0x8000);
    EXPECT_GT(nearSlow.volume, 0);
    EXPECT_GT(nearFast.pitch, nearSlow.pitch);
    EXPECT_LT(away.volume, nearSlow.volume);
    EXPECT_EQ(gone.volume, 0);

    sndCarVoice(0).volume = 100;
    sndReplayCarEngines(slow, before, true, {100000, 0, 0, 1, true, false});
    EXPECT_EQ(sndCarVoice(0).volumeStep.load(), -25);
}

}  // namespace
