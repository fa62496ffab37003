// The damage drawing: a damaged car drawn through the damaged body with each
// part at the model of its level, the wheels placed for theirs, and the
// shared models as they were once the car is drawn.
#include "presentation/dmgmodels.h"

#include "graphics/dlrender.h"
#include "graphics/flatpoly.h"
#include "graphics/testing_frame.h"
#include "graphics/view.h"
#include "presentation/carmodels.h"
#include "sim/damage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "presentation/carmodels_testing.h"

namespace {

// The colours of the polygons a draw hands on, in order.
std::vector<int32_t> drawn;
void recordFlat(int32_t, ModelVertex* const*) {
    drawn.push_back(polyColour & 0xFF);
}

// The damage word of per-part levels.
uint32_t wordOf(const std::vector<int>& levels) {
    uint32_t word = 0;
    for (size_t p = 0; p < levels.size(); ++p) word |= uint32_t(levels[p]) << (2 * p);
    return word;
}

class DmgModels : public CarModelFiles {
  protected:
    GuardedFrame frame{320, 200, 120};
    ObjectRecord* cars = nullptr;
    DlNode carBodies[2];

    void SetUp() override {
        CarModelFiles::SetUp();
        ASSERT_EQ(libInit(), 0);
        putCarModels("c/", 2);
        ASSERT_EQ(LoadCarModels(), 0);
        cars = objLoad("cars");
        ASSERT_NE(cars, nullptr);
        ASSERT_EQ(dmgLoadModels(), 0);
        for (int n = 0; n < 2; ++n) carBodies[n] = bodyOf(n);
        // An identity node: model x is view depth, so the car sits ahead.
        ASSERT_EQ(viewInitViewports(), 0);
        ASSERT_NE(selectIdentityNode(), nullptr);
        dlReset();
        dlSetRasteriser({recordFlat, nullptr, nullptr, nullptr});
    }
    void TearDown() override {
        dlReset();
        dmgFreeModels();
        if (cars) objFree(cars);
        freeCarModels();
        objReset();
        CarModelFiles::TearDown();
    }

    ObjSlot car(int n) { return objGetItem(cars, n); }
    std::vector<int32_t> drawDamaged(int n, uint32_t word, int32_t speed = 1, int32_t maker = 0, uint32_t spin = 0,
                                     int32_t steer = 0) {
        drawn.clear();
        EXPECT_TRUE(viewPushObject(100000, 0, 0, 0, 0, 0));
        carSetWheelSlots(speed, maker);
        dmgApplyPartModels(car(n), word, spin, steer);
        viewPop();
        return drawn;
    }
    // The pose words of the damaged body's placement of a wheel.
    std::vector<int32_t> wheelPose(int wheel) {
        const DlNode node = objSlotModel(objGetItem(carCurrentDamagedBody(), 2 * wheel));
        const int32_t* w = node.object->body.data() + node.word;
        return {w[DlPlaceNode::kX],       w[DlPlaceNode::kY],     w[DlPlaceNode::kZ],
                w[DlPlaceNode::kHeading], w[DlPlaceNode::kPitch], w[DlPlaceNode::kBank]};
    }
    // The body a car object is on.
    DlNode bodyOf(int n) { return objSlotModel(objChildSlot(car(n))); }
    // Every part of the damaged body on its intact model, and the car
    // objects on the bodies they were on.
    void expectSharedModelsIntact() {
        for (int p = 0; p < 16; ++p) {
            const CarPartModels& m = carPartModels(p);
            EXPECT_EQ(objSlotModel(m.slot), m.model[0]) << "part " << p;
            EXPECT_EQ(objSlotModel(m.second), m.secondModel) << "part " << p;
        }
        for (int n = 0; n < 2; ++n) EXPECT_EQ(bodyOf(n), carBodies[n]) << "car " << n;
    }
};

} // namespace

// The damaged body draws its 33 items in order: item 2i part i at the model
// of its level (the wheels the models of the slots, parts 4-15 the piece
// set's dented 120 + 2i or crushed 121 + 2i, nothing when destroyed), item
// 2i + 1 its second node 41 + 2i, item 32 the figure 72.
TEST_F(DmgModels, EachPartDrawsAtTheModelOfItsLevel) {
    struct Case {
        const char* what;
        std::vector<int> levels;
        int32_t speed, maker;
    };
    const Case cases[] = {
        {"every part intact but the nose dented", {0, 0, 0, 0, 0, 0, 1}, 1, 0},
        {"levels 0-3 round the car", {1, 2, 3, 0, 3, 2, 1, 0, 1, 2, 3, 0, 1, 2, 3, 1}, 2000, 1},
        {"every part destroyed", std::vector<int>(16, 3), 4000, 0},
        {"wheels gone, the rest crushed", {3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t word = wordOf(c.levels);
        std::vector<int32_t> expected;
        for (int p = 0; p < 16; ++p) {
            const int level = p < int(c.levels.size()) ? c.levels[p] : 0;
            if (p < 4 && level < 3) {
                // The wheel colours 200 + load index: maker, axle, speed band.
                const int band = c.speed <= 1700 ? 0 : c.speed <= 3000 ? 1 : 2;
                expected.push_back(200 + 6 * c.maker + 3 * (p >= 2) + band);
            } else if (p >= 4 && level < 3) {
                expected.push_back(level == 0 ? 40 + 2 * p : 120 + 2 * p + (level - 1));
            }
            expected.push_back(41 + 2 * p);
        }
        expected.push_back(72);
        EXPECT_EQ(drawDamaged(1, word, c.speed, c.maker), expected);
        expectSharedModelsIntact();
    }
}

// Each wheel's placement follows its level on every draw: the nodes are
// shared, so a wheel knocked askew on one car stands straight on the next.
// A wheel in its place rolls by the spin about its axle (the right ones,
// facing out, the other way in their own frame) and the front pair steers;
// a knocked one keeps its tilt whatever the car's wheels do.
TEST_F(DmgModels, WheelsArePlacedForTheirLevelOnEveryDraw) {
    constexpr int32_t kHalf = int32_t(0x80000000u), kSpin = 0x0CCCCCCD, kSteer = 0x0E38E38E;
    const std::vector<int32_t> knocked[4] = {
        {29784, 13997, 247, 0x10000000, 0x20000000, int32_t(0xF5555556u)},
        {28784, -12997, -253, 0x75555556, 0x40000000, 0x12492492},
        {-26926, 12248, -753, int32_t(0xF6DB6DB7u), 0x2AAAAAAA, 0x0BA2E8BA},
        {-31426, -12748, 247, int32_t(0x8CCCCCCCu), 0x19999999, int32_t(0xF6DB6DB7u)}};
    const WheelNodePose inPlace[4] = {{32284, 17497, -2253, 0, 0, 0},
                                      {32284, -17497, -2253, 0, 0, 0},
                                      {-29426, 16248, -2253, 0, 0, 0},
                                      {-29426, -16248, -2253, 0, 0, 0}};
    const struct {
        const char* what;
        uint32_t spin;
        int32_t steer;
        int32_t angles[4][2]; // heading and roll of each wheel in its place
    } cases[] = {
        {"standing straight", 0, 0, {{0, 0}, {kHalf, 0}, {0, 0}, {kHalf, 0}}},
        {"rolling and steered left",
         uint32_t(kSpin),
         kSteer,
         {{kSteer, kSpin}, {kSteer + kHalf, -kSpin}, {0, kSpin}, {kHalf, -kSpin}}},
        {"rolling back, steered right",
         uint32_t(-kSpin),
         -kSteer,
         {{-kSteer, -kSpin},
          {int32_t(uint32_t(-kSteer) + 0x80000000u), kSpin},
          {0, -kSpin},
          {kHalf, kSpin}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drawDamaged(0, wordOf({2, 2, 2, 2, 1}), 1, 0, c.spin, c.steer);
        for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelPose(w), knocked[w]) << "wheel " << w;
        drawDamaged(1, wordOf({1, 0, 1, 0, 1}), 1, 0, c.spin, c.steer);
        for (int w = 0; w < 4; ++w) {
            // Where the node goes to keep the axle still is the pose's own
            // business (CarModels); the angles are the car's.
            const WheelNodePose e = carWheelNodePose(w, inPlace[w], c.spin, c.steer);
            EXPECT_EQ(wheelPose(w),
                      (std::vector<int32_t>{e.x, e.y, e.z, c.angles[w][0], c.angles[w][1], 0}))
                << "wheel " << w;
        }
    }
}

// The disabled flag is part 15's top level bit: a car with nothing else
// draws part 15 crushed, as the word reads.
TEST_F(DmgModels, TheDisabledFlagReadsAsPart15sLevel) {
    CarRecord record{};
    dmgSetDisabled(record);
    const std::vector<int32_t> colours = drawDamaged(0, record.damage);
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(colours[colours.size() - 3], 120 + 2 * 15 + (damageLevel(record, 15) - 1));
    expectSharedModelsIntact();
}

// Without the damaged models (their load failed) a damaged car draws
// nothing and stays on its body.
TEST_F(DmgModels, WithoutTheDamagedModelsNothingIsDrawn) {
    dmgFreeModels();
    std::filesystem::remove(host("c/RPIECES.3DO"));
    errClear();
    EXPECT_EQ(dmgLoadModels(), 1);
    EXPECT_EQ(errFlag, 1);
    EXPECT_TRUE(drawDamaged(0, wordOf({1, 1, 1, 1, 1})).empty());
    EXPECT_EQ(bodyOf(0), carBodies[0]);
}

// From the cockpit only the damaged and badly damaged wing halves and nose
// show, each at its level's model through its placement.
TEST_F(DmgModels, TheCockpitShowsTheDamagedFrontParts) {
    struct Case {
        std::vector<int> levels;
        std::vector<int32_t> colours;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 3, 2}, {128, 133}},
        {{0, 0, 0, 0, 2, 1, 1}, {129, 130, 132}},
        {{3, 3, 3, 3, 0, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {}},
    };
    for (const Case& c : cases) {
        drawn.clear();
        ASSERT_TRUE(viewPushObject(100000, 0, 0, 0, 0, 0));
        dmgDrawCockpitParts(wordOf(c.levels));
        viewPop();
        EXPECT_EQ(drawn, c.colours) << wordOf(c.levels);
        expectSharedModelsIntact();
    }
}
