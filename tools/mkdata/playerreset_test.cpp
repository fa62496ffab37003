// The player's car put back in its stall on a generated circuit: always at
// the stall with its laps to go kept and its physics on the same place; the
// full reset also takes the tyres, the fuel and the damage from the setup.
#include <gtest/gtest.h>

#include "sim/car.h"
#include "sim/physics.h"
#include "sim/physstate.h"
#include "sim/session.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/weekend.h"
#include "sim/world.h"
#include "sim/worldstep.h"
#include "support/err.h"
#include "tools/mkdata/circuits_testing.h"

namespace {

constexpr uint32_t kBentFrontWing = 1u << 3;
constexpr int32_t kPsi = 444;      // the physics' pressure unit
constexpr int32_t kNewTyre = 19488; // 150 deg F

class PlayerReset : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(circuitInstallSource("LAKEVIEW", &error)) << error;
        worldSetParts(&parts);
        setupReset();
        sessionPrepareField({6, 1, {350, 650}, 1});
        raceStartPractice();
        raceSessionInit(0);
    }
    void TearDown() override {
        weekendReset();
        setupReset();
        carResetModule();
        worldReset();
        worldStepReset();
        circuitUninstall();
        errClear();
    }
    // The car out on the lap with some laps run: hot tyres, a lighter tank,
    // a bent wing.
    static void runSomeLaps(CarRecord* player) {
        raceCarPlace(player, trackLapLength() / 2, player->lateral);
        physPlaceFromCar(player);
        player->lapsToGo = 7;
        player->damage |= kBentFrontWing;
        PlayerCarPhysics& p = physCar();
        for (PhysWheelState& w : p.wheel) w.inner = w.middle = w.outer = (230 + 459) * 32;
        p.fuel = 3 * 65536;
    }
    SessionParts parts;
};

TEST_F(PlayerReset, PutsTheCarInItsStallAndFullyFromTheSetup) {
    struct Case {
        bool full;
        int32_t temp;     // every tyre zone, deg F
        bool damaged;     // the wing still bent
        bool tankFromSetup;
    };
    const Case cases[] = {
        {true, 150, false, true},
        {false, 230, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full ? "full" : "re-placed");
        CarRecord* player = raceRoots().player;
        ASSERT_NE(player, nullptr);
        runSomeLaps(player);
        raceResetPlayerCar(c.full);

        EXPECT_EQ(player->distance, player->pitCentre);
        EXPECT_EQ(player->lateral, trackPitArea(player->pitArea).value[PitAreaValue::kLaneLateral]);
        EXPECT_EQ(player->lapsToGo, 7);
        EXPECT_EQ(player->speed, 0);
        const PlayerCarPhysics& p = physCar();
        EXPECT_EQ(p.distance, player->distance);
        EXPECT_EQ(p.lateral, player->lateral);
        for (int corner = 0; corner < 4; ++corner) {
            const TyreTemps t = physTyreTemps(corner);
            EXPECT_EQ(t.inner, c.temp) << corner;
            EXPECT_EQ(t.middle, c.temp) << corner;
            EXPECT_EQ(t.outer, c.temp) << corner;
        }
        EXPECT_EQ((player->damage & kBentFrontWing) != 0, c.damaged);
        EXPECT_EQ(physFuelNow() == setupGetFuel(), c.tankFromSetup) << physFuelNow();
        TearDown();
        SetUp();
    }
}

// After the full reset the hot pressure is the cold one the setup gives
// warmed from the air to the new tyres' temperature.
TEST_F(PlayerReset, TheFullResetTakesThePressuresAndFuelJustSet) {
    setupSetPressure(kCornerLF, 30);
    setupSetFuel(2500);
    physCar().fuel = 65536;
    for (PhysWheelState& w : physCar().wheel) w.hotPressure = 0;
    raceResetPlayerCar(true);
    const PlayerCarPhysics& p = physCar();
    EXPECT_EQ(physHotPressure(kCornerLF), (int64_t{30 * kPsi} * kNewTyre / p.ambient + kPsi / 2) / kPsi);
    EXPECT_GT(physHotPressure(kCornerLF), 30);
    EXPECT_EQ(physFuelNow(), setupGetFuel());
    EXPECT_EQ(setupGetFuel(), 2500);
}

// Qualifying once the player has run it only puts the car back in its stall:
// the field keeps its places and times.
TEST_F(PlayerReset, QualifyingAlreadyRunOnlyResetsThePlayer) {
    CarRecord* other = raceCar(3);
    const int32_t otherDistance = other->distance;
    const int32_t type = sessionType();
    CarRecord* player = raceRoots().player;
    runSomeLaps(player);
    weekendState().playerQualRun = 1;
    raceStartQualifying(kQualKindTimed, 10);
    EXPECT_EQ(sessionType(), type);
    EXPECT_EQ(other->distance, otherDistance);
    EXPECT_EQ(player->distance, player->pitCentre);
    EXPECT_EQ(player->lapsToGo, 7);
    EXPECT_EQ(player->damage & kBentFrontWing, 0u);
}

} // namespace
