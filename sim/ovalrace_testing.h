// A race on the test oval (sim/trackfixture_testing.h) with its pit lane: a
// racing line at lateral 60000 all round, the pit lane's info line, and a
// field of the given size with the player in slot 1, set up for a race.
// The caller resets the modules first and frees the line and the geometry.
#pragma once

#include "sim/car.h"
#include "sim/lines.h"
#include "sim/session.h"
#include "sim/trackfixture_testing.h"
#include "sim/tracklist.h"

#include <memory>

namespace fixture {

inline void installOvalRace(int32_t cars) {
    trackInstallGeometry(oval());
    auto table = std::make_unique<DrivingLineTable>();
    table->points.assign(size_t(linePointCount(trackLapLength())), {60000, 0, 0});
    lineInstall(kLineRace, std::move(table));
    trackInfoLine("PIT   -240000 1000000 2000000 4000000 2100000 3900000 -150000 10 5000000 -108000 0");
    CarSessionSetup& s = carSessionSetup();
    s.carCount = cars;
    s.playerSlot = 1;
    s.sessionType = kSessionRace;
    raceInitCars();
}

} // namespace fixture
