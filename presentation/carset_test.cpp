// The car set's objects: one per slot, at most 40 of a larger set.
#include "presentation/carset.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/assetfile.h"
#include "graphics/dlbuild.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/tracklist.h"
#include "support/hometree_testing.h"

namespace {

std::string carsObject(int items) {
    DlBuilder b;
    std::vector<int32_t> list;
    for (int i = 0; i < items; ++i) list.push_back(b.place(i, 0, 0, 0, 0, 0, b.nop()));
    const std::vector<uint8_t> bytes = objEncodeFile(b.file(b.items(list.front(), list)));
    return std::string(bytes.begin(), bytes.end());
}

class CarSetObjects : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        optReset();
        rosterReset();
        trackListReset();
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        freeCarSetObjects();
        rosterReset();
        trackListReset();
        HomeTree::TearDown();
    }
};

TEST_F(CarSetObjects, ASetOfFortyOneItemsBindsTheFirstForty) {
    put("c/CARS/CARS95/CARS.3DO", carsObject(41));
    ASSERT_EQ(loadCarSetObjects(), 0);
    EXPECT_EQ(rosterCarSetCount(), 40);
    EXPECT_EQ(trackFieldRule().carSetCount, 40);
    EXPECT_NE(rosterCarModel(39).object, nullptr);
    EXPECT_EQ(rosterCarModel(40).object, nullptr);
}

TEST_F(CarSetObjects, SmallSetAndMissingFile) {
    put("c/CARS/CARS95/CARS.3DO", carsObject(3));
    ASSERT_EQ(loadCarSetObjects(), 0);
    EXPECT_EQ(rosterCarSetCount(), 3);
    EXPECT_EQ(trackFieldRule().carSetCount, 3);
    EXPECT_NE(rosterCarModel(2).object, nullptr);
    EXPECT_EQ(rosterCarModel(3).object, nullptr);
    freeCarSetObjects();
    EXPECT_EQ(rosterCarModel(0).object, nullptr);
    std::filesystem::remove(host("c/CARS/CARS95/CARS.3DO"));
    EXPECT_EQ(loadCarSetObjects(), 1);
    EXPECT_EQ(errFlag, 1);
}

} // namespace
