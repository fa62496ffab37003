// RACEFIELD - a race of computer cars.
//
// The session starters are not part of the simulation yet; this module is
// the least of them a headless race needs. raceFieldStart seeds the random
// generator, loads the drivers' circuit values, gives every slot of the
// field the same ability ranges (there is no roster yet), lets the car
// initialisation set up each driver (pit box, then setupComputerDriver),
// places the cars two by two behind the line on the racing line and starts
// the race under green: every car in state 2, sub-state 6. Every car of the
// field is driven by the program; the player's car record is slot 0's, kept
// off the track, so the race loop runs its ticks and the view has a car to
// follow while the pace car is not needed - unless the setup names a slot of
// the field as the player's, which the caller then drives. RaceFieldParts hands the
// world tick the drivers' dynamics pass, their distance steps and the line
// crossings for the lap bookkeeping.
#include "sim/racefield.h"

#include <algorithm>

#include "sim/cardyn.h"
#include "sim/drivers.h"
#include "sim/lanes.h"
#include "sim/lines.h"
#include "sim/racelaps.h"
#include "sim/ringorder.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/worldstep.h"
#include "support/fxmath.h"
#include "support/wrap.h"

namespace {

constexpr int32_t kRowSpacing = 150000;  // 25 ft between grid rows
constexpr int32_t kFirstRow = 60000;     // the front row's distance behind the line
constexpr int32_t kColumnOffset = 29437; // half a lane either side of the racing line
constexpr int32_t kBoxWidth = 150000;

// The car's pit box: boxes in slot order from the first box distance.
void assignPitBox(CarRecord* car) {
    const TrackPitArea& p = trackInfo().pit[0];
    const int32_t lap = trackLapLength();
    const int32_t boxes = std::max(p.value[7], 1);
    const int32_t first = p.value[4];
    const int32_t last = p.value[5];
    const int64_t span = lap > 0 ? ((int64_t{last} - first) % lap + lap) % lap : 0;
    const int64_t step = boxes > 1 ? span / (boxes - 1) : 0;
    const int64_t centre = first + step * (car->index % boxes);
    car->pitArea = 0;
    car->pitCentre = static_cast<int32_t>(lap > 0 ? centre % lap : centre);
    car->pitStart =
        static_cast<int32_t>(lap > 0 ? ((centre - kBoxWidth / 2) % lap + lap) % lap : centre);
    car->pitEnd = static_cast<int32_t>(lap > 0 ? (centre + kBoxWidth / 2) % lap : centre);
    car->pitInterval = std::max(trackInfo().speedwayLaps[1], 1);
    car->pitCountdown = car->pitInterval;
}

// The computer cars' set-up as the car initialisation asks for it.
class FieldCars : public CarParts {
public:
    void setupComputerCar(CarRecord* car) override {
        assignPitBox(car);
        setupComputerDriver(car);
    }
};
FieldCars fieldCars;

} // namespace

void RaceFieldParts::computerDynamics() {
    updateComputerCarDynamics();
}

int32_t RaceFieldParts::distanceStepAt(const CarRecord& car, int32_t speed) {
    return carDistanceStep(car, speed);
}

void RaceFieldParts::lineCrossedForward(CarRecord& car, int32_t time) {
    raceLapsCrossedForward(car, time);
    fuelLoadFactor(&car);
}

void RaceFieldParts::lineCrossedBackward(CarRecord& car) {
    raceLapsCrossedBackward(car);
}

void raceFieldStart(const RaceFieldSetup& setup) {
    const int cars = std::clamp(setup.cars, 1, kCarSlots - 1);
    carResetModule();
    driversReset();
    lanesReset();
    cardynReset();
    fxRandomSeed(setup.seed);
    driversTrackLoad();
    driversLinesLoaded();

    CarSessionSetup& s = carSessionSetup();
    s.carCount = cars + 1;
    const bool player = setup.playerSlot >= 1 && setup.playerSlot <= cars;
    s.playerSlot = player ? setup.playerSlot : kPaceCarSlot;
    s.sessionType = kSessionRace;
    for (auto& slot : s.ability)
        for (CarAbilityRange& r : slot) r = setup.ability;
    carSetParts(&fieldCars);
    raceInitCars();
    driversRegisterHandlers();

    const int32_t lap = trackLapLength();
    raceRemoveCar(kPaceCarSlot);
    CarRecord* prev = nullptr;
    for (int k = 1; k <= cars; ++k) {
        CarRecord* car = raceCar(k);
        const int row = (k - 1) / 2;
        const int32_t distance =
            wrapSub(lap, kFirstRow + row * kRowSpacing + ((k - 1) % 2) * kRowSpacing / 2);
        const int32_t lateral = wrapAdd(lineLateralAt(kLineRace, distance),
                                        (k - 1) % 2 == 0 ? kColumnOffset : -kColumnOffset);
        raceCarPlace(car, distance, lateral);
        if (k != s.playerSlot) setCarState(car, kStateComputer, kSubGreen);
        car->lineOffset = wrapSub(lateral, lineLateralAt(kLineRace, distance));
        car->racePrev = prev;
        car->raceNext = nullptr;
        if (prev) prev->raceNext = car;
        prev = car;
    }
    raceLapsStart(setup.laps);
    RaceRoots& roots = raceRoots();
    roots.leader = roots.timingHead = raceCar(1);

    // The road ring in distance order.
    CarRecord* sorted[kCarSlots] = {};
    const int count = cars + 1;
    for (int i = 0; i < count; ++i) {
        CarRecord* car = raceCar(i);
        int j = i;
        for (; j > 0 && sorted[j - 1]->distance > car->distance; --j) sorted[j] = sorted[j - 1];
        sorted[j] = car;
    }
    for (int i = 0; i < count; ++i) {
        sorted[i]->roadAhead = sorted[(i + 1) % count];
        sorted[i]->roadBehind = sorted[(i + count - 1) % count];
    }
    roots.roadHead = sorted[0];
    raceRebuildActiveRing();
    raceRecordOrder();
    raceClockReset();
    raceSessionInit(0);
}
