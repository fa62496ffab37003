// One world step of the player car's physics: at speed on the straight of
// the test oval, and held in its left-hand turn with the wheels turned in.
#include <benchmark/benchmark.h>

#include "sim/car.h"
#include "sim/physics.h"
#include "sim/trackfixture_testing.h"
#include "sim/world.h"

namespace {

void stepAt(benchmark::State& state, int32_t distance, int32_t steering) {
    trackInstallGeometry(fixture::oval());
    carResetModule();
    physReset();
    CarSessionSetup& s = carSessionSetup();
    s.carCount = 2;
    s.playerSlot = 1;
    raceInitCars();
    CarRecord* player = raceRoots().player = raceCar(1);
    DriverInputs in;
    in.throttle = 1024;
    in.steering = steering;
    in.shiftUp = in.shiftDown = -1;
    physSetDriverInputs(&in);
    for (auto _ : state) {
        // Each step starts from the same place and motion, so every
        // iteration does the same work.
        state.PauseTiming();
        raceCarPlace(player, distance, 0);
        player->speed = 100000;  // about 170 mph
        physInit(player);
        physPlaceFromCar(player);
        state.ResumeTiming();
        benchmark::DoNotOptimize(physPlayerStep(player));
    }
    physReset();
    carResetModule();
    trackFreeGeometry();
}

void BM_PhysicsStepOnTheStraight(benchmark::State& state) { stepAt(state, fixture::kStraight / 2, 0); }
BENCHMARK(BM_PhysicsStepOnTheStraight);

void BM_PhysicsStepInTheTurn(benchmark::State& state) {
    stepAt(state, fixture::kStraight + fixture::kArc / 2, -400);
}
BENCHMARK(BM_PhysicsStepInTheTurn);

}  // namespace
