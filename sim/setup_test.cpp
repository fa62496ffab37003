// The car setup: every setter's clamps and rounding, the wheel shares, the
// garage corners against the physics wheels, tyre changes and the
// circuit's tyre tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "sim/physics.h"
#include "sim/setup.h"
#include "sim/tracklist.h"

namespace {

// Drives the setup accessors and checks both the values they return and the words they leave in
// physCar(). Settings, physics record and circuit tyre tables are shared global state, so the
// fixture resets them before and after each test. The tests go from plain limits to derived terms,
// weight shares and corner mapping, and end with tyre changes that depend on compound tables,
// first the built-in ones and then a circuit's own.
class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        physReset();
        trackListReset();
        // Written after the resets so they cannot replace it. The raw word is 16928 / 32 - 459 =
        // 70, and being positive it lets setupSetPressure derive a hot pressure.
        physCar().ambient = 16928;  // 70 deg F
    }
    void TearDown() override {
        // The last test loads circuit tyre tables; without these resets they would carry over into
        // whatever runs next in the process.
        physReset();
        trackListReset();
    }
};

TEST_F(Setup, EverySetterKeepsTheValueInItsRange) {
    struct Row {
        const char* name;
        // The lambdas fix the corner, axle or gear, so every setter fits one shape that takes a
        // value and returns the value kept.
        std::function<int32_t(int32_t)> set;
        int32_t in, kept;
    };
    const Row rows[] = {
        {"fuel", setupSetFuel, 49, 100},
        {"fuel", setupSetFuel, 4049, 4000},
        {"fuel", setupSetFuel, 1249, 1200},
        {"fuel", setupSetFuel, 1250, 1300},
        {"pressure", [](int32_t v) { return setupSetPressure(kCornerRF, v); }, 46, 45},
        {"pressure", [](int32_t v) { return setupSetPressure(kCornerRF, v); }, 22, 23},
        {"anti-roll bar", [](int32_t v) { return setupSetAntiRollBar(0, v); }, 0, 1},
        {"anti-roll bar", [](int32_t v) { return setupSetAntiRollBar(1, v); }, 9, 8},
        {"boost", setupSetBoost, 12, 9},
        {"boost", setupSetBoost, 0, 1},
        {"front wing", [](int32_t v) { return setupSetWing(0, v); }, 299, 300},
        {"rear wing", [](int32_t v) { return setupSetWing(1, v); }, 1801, 1800},
        {"stagger", setupSetStagger, -1001, -1000},
        {"stagger", setupSetStagger, 1001, 1000},
        {"camber", [](int32_t v) { return setupSetCamber(kCornerLR, v); }, -301, -300},
        {"camber", [](int32_t v) { return setupSetCamber(kCornerLR, v); }, 301, 300},
        {"shock", [](int32_t v) { return setupSetShock(kCornerLF, v); }, -1, 0},
        {"shock", [](int32_t v) { return setupSetShock(kCornerLF, v); }, 101, 100},
        {"gear 1", [](int32_t v) { return setupSetGearRatio(1, v); }, 249, 250},
        {"gear 6", [](int32_t v) { return setupSetGearRatio(6, v); }, 1191, 1190},
        {"brake bias", setupSetBrakeBias, 0, 1},
        {"brake bias", setupSetBrakeBias, 9, 8},
        {"steering lock", setupSetSteerLock, 4, 5},
        {"steering lock", setupSetSteerLock, 31, 30},
        {"cross weight", setupSetCrossWeight, -151, -150},
        {"cross weight", setupSetCrossWeight, 151, 150},
        {"compound", [](int32_t v) { return setupSetCompound(kCornerRR, v); }, 4, 3},
        {"compound", [](int32_t v) { return setupSetCompound(kCornerRR, v); }, -1, 0},
    };
    // Rows run in order on the same state, so the last row for each setting decides what the
    // checks after the loop find: rear bar 8 and boost 1.
    for (const Row& row : rows) EXPECT_EQ(row.set(row.in), row.kept) << row.name << " " << row.in;
    EXPECT_EQ(setupSetGearRatio(7, 500), 0) << "there are six gears";
    EXPECT_EQ(setupGetAntiRollBar(1), 8);
    EXPECT_EQ(setupGetBoost(), 1);
    EXPECT_EQ(physCar().boostTarget, 1 * 2048 - 18433 + 65536);
}

TEST_F(Setup, DerivedTermsFollowTheSettings) {
    setupSetBoost(9);
    EXPECT_EQ(physCar().boostTarget, 0xFFFF);
    setupSetBrakeBias(1);
    // The factor is a fraction of 32768: step 1 turns 900 into 1575, a ratio of 1.75, and step 8
    // into 225, a ratio of 0.25.
    EXPECT_EQ(900 * physCar().rearBrakeFactor / 32768, 1575);
    setupSetBrakeBias(8);
    EXPECT_EQ(900 * physCar().rearBrakeFactor / 32768, 225);
    setupSetShock(kCornerRF, 100);
    EXPECT_EQ(physCar().wheel[kWheelRF].spring, 4095);
    setupSetPressure(kCornerLF, 45);
    // 45 * 444 = 19980, which lies inside the cold pressure limits.
    EXPECT_EQ(physCar().wheel[kWheelLF].coldPressure, 19980);
    setupSetFuel(1000);
    // In whole numbers this is 320 tank units and then 1000 again. The next check shows that the
    // setter also loaded the running car's tank.
    EXPECT_EQ(setupGetFuel(), 1000 * 20972 / 65536 * 3200 / 1024);
    EXPECT_EQ(physFuelNow(), setupGetFuel());
}

TEST_F(Setup, WheelSharesCarryTheWholeCar) {
    for (int32_t x = -150; x <= 150; ++x) {
        setupSetCrossWeight(x);
        int64_t sum = 0;
        for (int w = 0; w < kWheelCount; ++w) {
            EXPECT_GT(setupWeightShare(w), 0) << x;
            sum += setupWeightShare(w);
        }
        // The sum must be exact, not merely near, because the left front share takes the rounding
        // remainder.
        EXPECT_EQ(sum, int64_t{1} << 30) << x;
    }
    setupSetCrossWeight(0);  // X = 0.5
    const double one = double(1 << 30);
    // The tolerance is about two units of 2^30, enough for the truncated fractions and halving.
    EXPECT_NEAR(setupWeightShare(kWheelRF) / one, 0.2, 2e-9);
    EXPECT_NEAR(setupWeightShare(kWheelRR) / one, 0.3, 2e-9);
    EXPECT_NEAR(setupWeightShare(kWheelLR) / one, 0.3, 2e-9);
    EXPECT_NEAR(setupWeightShare(kWheelLF) / one, 0.2, 2e-9);
}

TEST_F(Setup, GarageCornersReachTheirPhysicsWheels) {
    const int expected[4] = {kWheelRF, kWheelRR, kWheelLR, kWheelLF};
    for (int corner = 0; corner < 4; ++corner) {
        // Clears the camber set in the previous pass, so exactly one wheel may differ from zero:
        // 250 * 32 / 25 = 320.
        physReset();
        setupSetCamber(corner, 250);
        for (int w = 0; w < kWheelCount; ++w)
            EXPECT_EQ(physCar().wheel[w].staticCamber, w == expected[corner] ? 320 : 0) << corner << " " << w;
    }
    EXPECT_EQ(setupWheelOf(4), kWheelLR);
    EXPECT_EQ(setupWheelOf(-1), kWheelLR);
}

TEST_F(Setup, SettingACompoundAlwaysFitsAFreshTyre) {
    setupSetCompound(kCornerLF, kCompoundHard);
    PhysWheelState& w = physCar().wheel[kWheelLF];
    // Wears and heats the tyre, then sets its status bit, so that each value checked later must
    // come from the new tyre.
    w.life /= 2;
    w.middle = 25000;
    physCar().status |= 1u << kWheelLF;
    EXPECT_EQ(physTyreLifePct(kCornerLF), 0) << "blown";
    EXPECT_EQ(physHotPressure(kCornerLF), 0) << "blown";
    // The same compound is chosen again on purpose: the tyre must be renewed even when the setting
    // does not change.
    setupSetCompound(kCornerLF, kCompoundHard);
    EXPECT_EQ(physTyreLifePct(kCornerLF), 100);
    const TyreTemps t = physTyreTemps(kCornerLF);
    EXPECT_EQ(t.inner, 150);
    EXPECT_EQ(t.middle, 150);
    EXPECT_EQ(t.outer, 150);
    EXPECT_EQ(w.gripLimit, 51140) << "the hard front grip";
    // The front factor 47514 / 32768 is about 1.45, so 6000 becomes 8700.
    EXPECT_EQ(w.heatGain, 6000 * 47514 / 32768) << "front wheels heat faster";
}

TEST_F(Setup, TheCircuitsTyreTablesReplaceTheBuiltInOnes) {
    // The first column is the soft compound, whose wear value here is 0. There is no TCFF line, so
    // the front grip table must stay as built in.
    const char* text = "THEAT 20000 8520 6000 18198 5400 4200 3600 10500\r\n"
                       "TCFR  60000 56700 55100 58200 34800 33989 33989 49000\r\n"
                       "TWEAR 0 1158 1158 0\r\n";
    trackReadInfoText(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    // Fits a rear tyre from the new tables; its heat gain is the plain 20000, without the front
    // factor.
    setupSetCompound(kCornerRR, kCompoundSoft);
    const PhysWheelState& rear = physCar().wheel[kWheelRR];
    EXPECT_EQ(rear.heatGain, 20000);
    EXPECT_EQ(rear.gripLimit, 60000);
    EXPECT_EQ(physTyreLifePct(kCornerRR), 0) << "a worn-out reference life reads 0, never divides by it";
    EXPECT_EQ(physTyreFrontGrip(kCompoundSoft), 53460) << "TCFF kept its values";
    EXPECT_EQ(physTyreLife(kCompoundRain), 1158 * 65536) << "the file carries compounds 0-2 only";
}

}  // namespace
