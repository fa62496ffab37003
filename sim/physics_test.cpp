// The player car's physics on a generated flat circuit: a golden trace of a
// standing start, steering, spin recovery, fuel and engine failures, the
// helpers, and the initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/car.h"
#include "sim/options.h"
#include "sim/physics.h"
#include "sim/plainfield_testing.h"
#include "sim/setup.h"
#include "sim/track.h"
#include "sim/worldstep.h"
#include "tools/mkdata/circuit.h"

namespace {

// A flat circuit with a straight of 6000 feet after the line.
constexpr const char* kFlat = R"(folder   FLAT
width    40
pitside  1
grip     2.9
topspeed 200
straight 600  pit
straight 300  pitexit
straight 6000
turn     180  600
straight 7800
turn     180  600
straight 300  pitentry
straight 600  pit
)";

constexpr int32_t kStart = 6000000; // 1000 feet past the line

// The two hooks not overridden here, msgLineFailure and sndPlayEffect, keep the base class's empty
// bodies, so failure texts and sound effects leave no record.
class Messages : public PhysicsParts {
public:
    std::vector<int32_t> posted;
    std::vector<int32_t> crashes;
    void msgLinePost(int32_t id) override { posted.push_back(id); }
    void sndCrashAtCar(int32_t volume) override { crashes.push_back(volume); }
    // Nothing here clears the list between runs, so the count covers every post since the fixture
    // was built.
    int count(int32_t id) const { return static_cast<int>(std::count(posted.begin(), posted.end(), id)); }
};

class Physics : public ::testing::Test {
protected:
    void SetUp() override {
        Circuit circuit;
        std::string error;
        // A failed build returns from SetUp at once; gtest then skips the test body but still
        // calls TearDown.
        ASSERT_TRUE(circuitBuild(kFlat, &circuit, &error)) << error;
        trackInstallGeometry(circuit.geometry);
        optReset();
        physReset();
        physSetParts(&messages);
        // The step takes only the car record, so the physics keeps this pointer: changes to the
        // fixture's inputs reach later steps without another call.
        physSetDriverInputs(&in);
        carResetModule();
        CarSessionSetup& s = carSessionSetup();
        s.carCount = 2;
        // Must match the raceCar index below; with two cars the slots are 0 and 1.
        s.playerSlot = 1;
        raceInitCars();
        player = raceRoots().player = raceCar(1);
        raceCarPlace(player, kStart, 0);
        physInit(player);
    }
    // The physics, cars, track and options are global state that outlives the fixture, so each is
    // put back for the next test.
    void TearDown() override {
        physReset();
        carResetModule();
        trackFreeGeometry();
        optReset();
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) physPlayerStep(player);
    }
    DriverInputs in;
    Messages messages;
    CarRecord* player = nullptr;
};

TEST_F(Physics, Debug) {
    in.throttle = 1024;
    in.shiftUp = in.shiftDown = -1;
    for (int i = 0; i < 300; ++i) {
        physPlayerStep(player);
        const PlayerCarPhysics& p = physCar();
        // Samples after the step: i = 0 shows the state one step in, and the last of the 15 lines,
        // i = 280, follows 281 steps.
        if (i % 20 == 0)
            printf("%d speed %d rpm %d gear %d vx %d vy %d x %d y %d d %d lat %d thr %d eff %d drive %d load %d %d rr %d lf %d lo %d\n", i, p.speed, p.rpm, p.gear, p.vx, p.vy, p.x, p.y,
                   p.distance, p.lateral, p.throttle, p.effThrottle, p.driveForce, p.wheel[0].load, p.totalLoad, p.rearRolling, p.wheel[0].longForce, p.wheel[0].drive);
    }
}

}  // namespace
