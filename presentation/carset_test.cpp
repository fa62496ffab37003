// The car set: its objects bound to the slots and to the current body, at
// most 40 of a larger set, loads that fail leaving nothing loaded, and the
// slots' objects following a car-number claim.
#include "presentation/carset.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "presentation/carmodels.h"
#include "presentation/carmodels_testing.h"
#include "sim/car.h"
#include "sim/options.h"
#include "sim/roster.h"
#include "sim/tracklist.h"

namespace {

class CarSet : public CarModelFiles {
  protected:
    void SetUp() override {
        CarModelFiles::SetUp();
        optReset();
        rosterReset();
        trackListReset();
        carResetModule();
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        rosterFreeCarSet();
        objReset();
        rosterReset();
        trackListReset();
        carResetModule();
        CarModelFiles::TearDown();
    }
    static DlNode carBody(int slot) { return objSlotModel(objChildSlot(rosterCarModel(slot))); }
    static DlNode rootOf(ObjectRecord* o) { return {o, o->root}; }
};

TEST_F(CarSet, ASetOfFortyOneItemsBindsTheFirstFortyToTheCurrentBody) {
    putCarModels(kSetDir, 41);
    ASSERT_EQ(loadCarModels(), 0);
    EXPECT_EQ(rosterCarSetCount(), 40);
    EXPECT_EQ(trackFieldRule().carSetCount, 40);
    EXPECT_NE(rosterCarModel(39).object, nullptr);
    EXPECT_EQ(rosterCarModel(40).object, nullptr);
    EXPECT_EQ(carBody(0), rootOf(carCurrentBody()));
    EXPECT_EQ(carBody(39), rootOf(carCurrentBody()));
    EXPECT_EQ(itemColour(carCurrentBody(), 0), 200) << "the body's nodes are set up";
    carSelectBodyStyle(1);
    EXPECT_EQ(carBody(0), rootOf(carCurrentBody()));
    EXPECT_EQ(carBody(39), rootOf(carCurrentBody()));
    EXPECT_EQ(std::string(carCurrentBody()->name), "kestcar");
}

// A pace car of its own keeps its model through the binding and both body
// styles, and its wheel items take the wheels and wheel angles the body's
// take; one drawn on the shared body is bound like the rest.
TEST_F(CarSet, APaceCarOfItsOwnKeepsItsModelAndTakesTheBodysWheels) {
    putCarModels(kSetDir, 3, true);
    ASSERT_EQ(loadCarModels(), 0);
    ObjectRecord* pace = carPaceCarObject();
    ASSERT_NE(pace, nullptr);
    EXPECT_EQ(std::string(pace->name), "PACECAR");
    const auto wheelsAre = [&](int32_t front, int32_t rear) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(itemColour(pace, k), k < 2 ? front : rear) << k;
    };
    for (const int32_t style : {0, 1, 0}) {
        SCOPED_TRACE(style);
        carSelectBodyStyle(style);
        EXPECT_EQ(carBody(0), rootOf(pace));
        EXPECT_EQ(carBody(1), rootOf(carCurrentBody()));
        EXPECT_EQ(carBody(2), rootOf(carCurrentBody()));
        wheelsAre(200, 203); // standing wheels after set-up
    }
    carSetModelWheels(5000, 1);
    wheelsAre(208, 211);
    // The angles of the body's wheel nodes on the pace car's: the right
    // wheels face the other way and spin backwards, the rear ones do not steer.
    const auto angles = [](ObjectRecord* o, int k) {
        const DlNode node = objSlotModel(objGetItem(o, k));
        const int32_t* w = node.object->body.data() + node.word;
        return std::array<int32_t, 3>{w[DlPlaceNode::kHeading], w[DlPlaceNode::kPitch], w[DlPlaceNode::kBank]};
    };
    carSetModelWheelAngles(0x1000, 0x200);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(angles(pace, k), angles(carCurrentBody(), k)) << k;
        EXPECT_EQ(angles(pace, k)[1], k % 2 ? -0x1000 : 0x1000) << k;
    }
    EXPECT_EQ(angles(pace, 1)[0], int32_t(0x200u - 0x80000000u));
    EXPECT_EQ(angles(pace, 2)[0], 0);

    putCarModels(kSetDir, 3, false);
    ASSERT_EQ(loadCarModels(), 0);
    EXPECT_EQ(carPaceCarObject(), nullptr);
    EXPECT_EQ(carBody(0), rootOf(carCurrentBody())) << "a pace car on the shared body";
    carSetModelWheels(5000, 1); // no pace car nodes to write
    EXPECT_EQ(itemColour(carCurrentBody(), 0), 208);
}

TEST_F(CarSet, AnyMissingFileLeavesNothingLoaded) {
    const char* files[] = {"CARS", "RPIECES", "DKESTCAR", "FREARF", "ROADCAR"};
    for (const char* name : files) {
        putCarModels(kSetDir, 3);
        std::filesystem::remove(host(std::string(kSetDir) + name + ".3DO"));
        errClear();
        EXPECT_EQ(loadCarModels(), 1) << name;
        EXPECT_EQ(errFlag, 1) << name;
        EXPECT_EQ(objCachedObjects(), 0) << name;
        EXPECT_EQ(rosterCarSetCount(), 0) << name;
        EXPECT_EQ(rosterCarModel(0).object, nullptr) << name;
    }
    setOptionText(0, OPT_CAR_SET, "NOSUCH");
    errClear();
    EXPECT_EQ(loadCarModels(), 1);
    EXPECT_EQ(errFlag, 1);
}

TEST_F(CarSet, TheCarSetLoadsWithItsDriversOrNotAtAll) {
    putCarModels(kSetDir, 3);
    EXPECT_EQ(rosterLoadCarSet(), 1) << "no drivers file";
    EXPECT_EQ(objCachedObjects(), 0);
    put(std::string(kSetDir) + "DRIVERS.TXT",
        "DINFO 7 0 0 0 1 2 1 2 1 2 1 2 Pace _ _ _ _ _\r\n"
        "DINFO 8 0 0 0 1 2 1 2 1 2 1 2 Ann _ _ _ _ _\r\n"
        "DINFO 9 0 0 0 1 2 1 2 1 2 1 2 Bea _ _ _ _ _\r\n");
    errClear(); // the soft error protocol: cleared before a sequence of calls
    ASSERT_EQ(rosterLoadCarSet(), 0);
    EXPECT_EQ(rosterDriverName(2), "Bea");
    EXPECT_EQ(carSessionSetup().playerSlot, 1);
    // Claiming number 9 for slot 1 swaps the objects and numbers of slots 1 and 2.
    const ObjSlot one = rosterCarModel(1), two = rosterCarModel(2);
    EXPECT_EQ(rosterClaimCarNumber(1, 9), 1);
    EXPECT_EQ(rosterCarModel(1).word, two.word);
    EXPECT_EQ(rosterCarModel(2).word, one.word);
    rosterFreeCarSet();
    EXPECT_EQ(objCachedObjects(), 0);
    EXPECT_EQ(rosterCarModel(1).object, nullptr);
}

} // namespace
