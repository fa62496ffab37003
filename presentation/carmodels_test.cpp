// The shared car models: the wheel of each speed band and maker, the body's
// wheel and figure nodes, the damaged bodies' part model table, the body
// styles, and failed loads that leave nothing loaded.
#include "presentation/carmodels.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/carmodels_testing.h"
#include "support/fxmath.h"

namespace {

// The folder holds no "cars.3do", so no car set is loaded here and the pace car has no object of
// its own to take wheels.
class CarModels : public CarModelFiles {
  protected:
    void SetUp() override {
        CarModelFiles::SetUp();
        ASSERT_EQ(libInit(), 0);
        putCarModels("c/", 0);
    }
    void TearDown() override {
        // The damaged models go first, in the reverse of the load order. Both frees must also
        // accept having nothing to free: one test never loads the damaged models and frees the
        // wheels itself.
        freeDamagedModels();
        freeCarModels();
        objReset();
        CarModelFiles::TearDown();
    }
    // The cache name, as the load asked for it.
    static std::string nameOf(const ObjectRecord* o) {
        // The length is bounded by the field, so a name that fills it without a closing zero is
        // not read past its end.
        return o ? std::string(o->name, strnlen(o->name, sizeof o->name)) : "none";
    }
    // The wheels and bodies must come first and the nodes last, since the node set-up works on the
    // bodies. A failed ASSERT here leaves only this helper; the calling test goes on.
    void loadAll() {
        ASSERT_EQ(LoadCarModels(), 0);
        ASSERT_EQ(loadDamagedModels(), 0);
        carSetupModelNodes();
    }
};

TEST_F(CarModels, WheelsBySpeedBandMakerAndAxle) {
    ASSERT_EQ(LoadCarModels(), 0);
    struct Row {
        int32_t speed, maker;
        int rear;
        const char* model;
    };
    // Each band is tried on both sides of its limit: 1700 is still slow and 1701 medium, 3000
    // still medium and 3001 fast. Maker 9 falls to the second maker's wheels and -3 to the
    // first's.
    const Row rows[] = {
        {1, 0, 0, "sfront"},     {1700, 0, 0, "sfront"},  {1701, 0, 0, "mfront"},
        {3000, 0, 1, "mrear"},   {3001, 0, 1, "frear"},   {1700, 1, 1, "srearf"},
        {3001, 1, 0, "ffrontf"}, {2000, 9, 0, "mfrontf"}, {2000, -3, 1, "mrear"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(nameOf(carWheelModel(r.speed, r.maker, r.rear)), r.model)
            << r.speed << " " << r.maker << " " << r.rear;
    EXPECT_EQ(nameOf(carCurrentBody()), "roadcar");
    freeCarModels();
    EXPECT_EQ(carWheelModel(1, 0, 0), nullptr);
}

TEST_F(CarModels, TheBodysWheelNodesTakeTheWheelsOfASpeedAndMaker) {
    loadAll();
    ObjectRecord* body = carCurrentBody();
    // Standing wheels of the first maker after set-up.
    EXPECT_EQ(itemColour(body, 0), 200);
    EXPECT_EQ(itemColour(body, 1), 200);
    // A wheel's colour is 200 plus its place in kWheelNames, so the slow rear wheel, SREAR at
    // index 3, gives 203.
    EXPECT_EQ(itemColour(body, 2), 203);
    EXPECT_EQ(itemColour(body, 3), 203);
    struct Row {
        int32_t speed, maker, front, rear;
    };
    const Row rows[] = {
        {2500, 0, 201, 204}, // medium
        {5000, 1, 208, 211}, // fast, second maker
        {5000, 7, 208, 211}, // a later maker uses the second maker's wheels
        {1, 0, 200, 203},
    };
    for (const Row& r : rows) {
        carSetModelWheels(r.speed, r.maker);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(itemColour(body, k), k < 2 ? r.front : r.rear) << r.speed << " " << k;
    }
    // Item 4 of the road body was written with colour 10 + 4; wheel changes may touch items 0 to 3
    // only.
    EXPECT_EQ(itemColour(body, 4), 14) << "the figure keeps its model";
}

// A wheel node turned for any roll and steering keeps its wheel's axle where
// it stood (the model stands on the node's origin, the axle above it), and
// takes the turn's angles: the front pair steers, the right ones face out and
// roll the other way in their own frame.
TEST(CarWheelNodePose, TheWheelTurnsAboutItsAxle) {
    constexpr uint32_t kHalf = 0x80000000u;
    const WheelNodePose at = {32284, -17497, -2253, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        for (const uint32_t spin : {0u, 0x0CCCCCCDu, 0x40000000u, kHalf, 0xC0000000u, 0xF3333333u})
            for (const int32_t steer : {0, 0x0E38E38E, -0x0E38E38E}) {
                SCOPED_TRACE(testing::Message()
                             << "wheel " << k << " spin " << spin << " steer " << steer);
                const WheelNodePose p = carWheelNodePose(k, at, spin, steer);
                // Compared as unsigned so that the sum may wrap: steering -0x0E38E38E is
                // 0xF1C71C72, and half a turn more gives 0x71C71C72.
                EXPECT_EQ(uint32_t(p.a1), (k < 2 ? uint32_t(steer) : 0u) + (k % 2 ? kHalf : 0u));
                EXPECT_EQ(uint32_t(p.a2), k % 2 ? 0u - spin : spin);
                EXPECT_EQ(p.a3, 0);
                FxMat3 r;
                fxMatFromAnglesT(r, BinaryAngle(p.a1), BinaryAngle(p.a2), BinaryAngle(p.a3));
                const int64_t axle = kWheelAxleHeight[k >= 2 ? 1 : 0];
                // Elements 2, 5 and 8 are the node's own up axis in the world, with 16 fraction
                // bits. Walking the axle height along it from the moved node must lead back to the
                // axle. Upside down, a front wheel's node has to stand at -2253 + 15600 = 13347,
                // and 7800 down from there is 5547, the same as -2253 + 7800.
                const int32_t there[3] = {p.x + int32_t(axle * r.m[2] >> 16),
                                          p.y + int32_t(axle * r.m[5] >> 16),
                                          p.z + int32_t(axle * r.m[8] >> 16)};
                // Two units are allowed for the rounding of the matrix and the shifts.
                EXPECT_NEAR(there[0], at.x, 2);
                EXPECT_NEAR(there[1], at.y, 2);
                EXPECT_NEAR(there[2], at.z + axle, 2);
            }
}

TEST_F(CarModels, PartTableHoldsIntactDamagedAndEmptyModels) {
    loadAll();
    EXPECT_EQ(nameOf(carCurrentDamagedBody()), "droadcar");
    EXPECT_EQ(nameOf(carCurrentPieces()), "rpieces");
    for (int i = 0; i < 16; ++i) {
        const CarPartModels& p = carPartModels(i);
        // Part i owns items 2i and 2i + 1 of both files. For part 3 the body gives 46 and 47, the
        // pieces 126 and 127.
        EXPECT_EQ(slotColour(p.slot), 40 + 2 * i) << i;
        EXPECT_EQ(colourOf(p.model[0]), 40 + 2 * i) << i;
        EXPECT_EQ(colourOf(p.model[1]), 120 + 2 * i) << i;
        EXPECT_EQ(colourOf(p.model[2]), 121 + 2 * i) << i;
        // The empty model is no polygon, so it has no colour to compare and its node kind is
        // checked instead.
        EXPECT_EQ(dlKind(p.model[3].object->body[size_t(p.model[3].word)]), uint32_t(DL_NOP));
        EXPECT_EQ(slotColour(p.second), 41 + 2 * i) << i;
        EXPECT_EQ(colourOf(p.secondModel), 41 + 2 * i) << i;
    }
    EXPECT_EQ(colourOf(carPartModels(kCarFigurePart).model[0]), 72);
}

TEST_F(CarModels, BodyStyleOneThenZeroLeavesEveryPartIntactOnTheRoadBody) {
    loadAll();
    ObjectRecord* road = carCurrentDamagedBody();
    // Damage shown on the road body, as a damaged car's drawing leaves it.
    const auto damageAll = [] {
        for (int i = 0; i < 16; ++i) {
            objSetSlotModel(carPartModels(i).slot, carPartModels(i).model[1 + i % 3]);
            objSetSlotModel(carPartModels(i).second, objEmptyModel());
        }
    };
    damageAll();
    carSelectBodyStyle(1);
    EXPECT_EQ(nameOf(carCurrentBody()), "kestcar");
    EXPECT_EQ(nameOf(carCurrentDamagedBody()), "dkestcar");
    // Part 3 starts at item 6, hence 80 + 6 on the kest damaged body and 160 + 6 in its pieces:
    // the table was rebuilt for the new style.
    EXPECT_EQ(colourOf(carPartModels(3).model[0]), 86);
    EXPECT_EQ(colourOf(carPartModels(3).model[1]), 166);
    EXPECT_EQ(itemColour(carCurrentBody(), 2), 203) << "the kest body gets its wheels";
    damageAll();
    // Kept before the switch, because afterwards the getter returns the road body and the kest one
    // could not be checked.
    ObjectRecord* kest = carCurrentDamagedBody();
    carSelectBodyStyle(0);
    EXPECT_EQ(carCurrentDamagedBody(), road);
    // Sixteen parts of two items and the figure make 33. Both bodies must be whole, as each was
    // left damaged when the style changed away from it.
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(itemColour(road, i), 40 + i) << i;
        EXPECT_EQ(itemColour(kest, i), 80 + i) << i;
    }
    carSelectBodyStyle(5);
    EXPECT_EQ(nameOf(carCurrentBody()), "roadcar") << "another style keeps the set";
}

TEST_F(CarModels, TheFigureHidesOnBothBodiesAndComesBack) {
    loadAll();
    carHideCockpitFigure();
    // -1 stands for a node that is no polygon, here the empty model.
    EXPECT_EQ(itemColour(carCurrentBody(), 4), -1);
    EXPECT_EQ(itemColour(carCurrentDamagedBody(), 32), -1);
    carShowCockpitFigure();
    EXPECT_EQ(itemColour(carCurrentBody(), 4), 14);
    EXPECT_EQ(itemColour(carCurrentDamagedBody(), 32), 72);
}

TEST_F(CarModels, AMissingModelLeavesNoneOfItsGroupLoaded) {
    // The first and last wheel and both bodies, so the load breaks off at different depths and has
    // different amounts to free.
    const char* shared[] = {"SFRONT", "FREARF", "KESTCAR", "ROADCAR"};
    for (const char* name : shared) {
        const std::string file = std::string("c/") + name + ".3DO";
        const std::string bytes = get(file);
        std::filesystem::remove(host(file));
        // The flag of the previous round would otherwise still be set and the check below would
        // prove nothing.
        errClear();
        EXPECT_EQ(LoadCarModels(), 1) << name;
        EXPECT_EQ(errFlag, 1) << name;
        EXPECT_EQ(objCachedObjects(), 0) << name;
        EXPECT_EQ(carCurrentBody(), nullptr) << name;
        // Put back so that the next round lacks only its own file.
        put(file, bytes);
    }
    ASSERT_EQ(LoadCarModels(), 0);
    const char* damaged[] = {"DKESTCAR", "DROADCAR", "PIECES", "RPIECES"};
    for (const char* name : damaged) {
        const std::string file = std::string("c/") + name + ".3DO";
        const std::string bytes = get(file);
        std::filesystem::remove(host(file));
        errClear();
        EXPECT_EQ(loadDamagedModels(), 1) << name;
        EXPECT_EQ(errFlag, 1) << name;
        // Twelve wheels and two bodies were loaded before the loop and must survive each failure.
        EXPECT_EQ(objCachedObjects(), 14) << name << ": only the wheels and bodies stay";
        EXPECT_EQ(carCurrentDamagedBody(), nullptr) << name;
        EXPECT_EQ(carPartModels(0).slot.object, nullptr) << name;
        put(file, bytes);
    }
    // With every file back the load succeeds, so the failed attempts left nothing behind that
    // blocks another try.
    EXPECT_EQ(loadDamagedModels(), 0);
}

} // namespace
