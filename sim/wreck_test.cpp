// The wreck's handler is part of the car state table itself.
#include <gtest/gtest.h>

#include "sim/car.h"
#include "sim/wreck.h"

TEST(WreckHandler, IsInTheStateTableFromTheStartAndAfterEveryReset) {
    EXPECT_EQ(carStateHandlers(kStateComputer, kSubWrecked).update, &wreckUpdate);
    carSetStateHandlers(kStateComputer, kSubWrecked, {});
    carResetModule();
    CarRecord* car = raceCar(3);
    setCarState(car, kStateComputer, kSubWrecked);
    EXPECT_EQ(car->update, &wreckUpdate);
    carResetModule();
}
