// The object list: its order against a sort of the same items, its limit,
// and the sections and the leftover span handing the entries out.
#include "presentation/objlist.h"

#include "sim/trackfixture_testing.h"
#include "support/fxmath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ObjList : public ::testing::Test {
  protected:
    void SetUp() override { trackInstallGeometry(fixture::oval()); }
    void TearDown() override { trackFreeGeometry(); }
};

ObjListItem itemAt(int32_t index, int32_t distance, int32_t lateral) {
    WorldPose pose{};
    trackToWorld(&pose, distance, lateral);
    return {kObjListParticle, index, distance, lateral, pose.x, pose.y, pose.z, 0, 0, 0};
}

TEST_F(ObjList, EntriesStandFarFirstAsASortOfTheSameItemsWithTheNewerFirstOfEquals) {
    fxRandomSeed(7);
    effectListBegin(0, 0, 0, 0);
    std::vector<ObjListEntry> added;
    for (int32_t k = 0; k < 150; ++k) {
        // Coarse positions: many equal keys.
        const int32_t distance = int32_t(fxRandom() % 20) * 50000, lateral = int32_t(fxRandom() % 3) * 50000;
        ASSERT_EQ(effectListAdd(itemAt(k, distance, lateral)), 0);
        added.push_back(*std::find_if(effectListEntries().begin(), effectListEntries().end(),
                                      [&](const ObjListEntry& e) { return e.item.index == k; }));
    }
    std::reverse(added.begin(), added.end()); // newest first
    std::stable_sort(added.begin(), added.end(),
                     [](const ObjListEntry& a, const ObjListEntry& b) { return a.depthKey > b.depthKey; });
    const std::vector<ObjListEntry>& listed = effectListEntries();
    ASSERT_EQ(listed.size(), added.size());
    for (size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(listed[k].item.index, added[k].item.index) << k;
}

TEST_F(ObjList, TheTwoHundredAndFirstObjectIsLeftOut) {
    effectListBegin(0, 0, 0, 0);
    for (int32_t k = 0; k < kObjListMax; ++k) ASSERT_EQ(effectListAdd(itemAt(k, 1000 * k, 0)), 0);
    EXPECT_EQ(effectListAdd(itemAt(kObjListMax, 500, 0)), 1);
    EXPECT_EQ(effectListEntries().size(), size_t(kObjListMax));
}

TEST_F(ObjList, ASectionTakesWhatSortsIntoItFarFirstAndTheRestGoWithTheParticles) {
    const int32_t eye = 100000;
    effectListBegin(0, 0, 0, eye);
    const struct {
        int32_t distance, lateral, sortDistance;
    } cases[] = {
        {eye + 40000, 0, eye},                      // near the viewer: the viewer's distance
        {eye + 400000, 0, eye + 400000 - 47500},     // ahead: moved toward it
        {fixture::kLap - 200000, 0, fixture::kLap - 200000 + 47500}, // behind, across the line
        {eye + 410000, 900000, eye + 410000 - 47500}, // off the section's sides
    };
    for (int32_t k = 0; k < 4; ++k) effectListAdd(itemAt(k, cases[k].distance, cases[k].lateral));
    for (const ObjListEntry& e : effectListEntries())
        EXPECT_EQ(e.sortDistance, cases[e.item.index].sortDistance) << e.item.index;
    std::vector<ObjListItem> out;
    effectListTakeSection(eye + 360000, eye + 405000, -200000, 200000, &out);
    EXPECT_TRUE(out.empty()) << "the sort shift moved the object out of its own section";
    effectListTakeSection(eye, eye + 400000, -200000, 200000, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].index, 1);
    EXPECT_EQ(out[1].index, 0);
    effectListTakeSection(fixture::kLap - 300000, 0, -200000, 200000, &out); // to the lap's end
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 2);
    effectListTakeParticles(eye, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 3);
    EXPECT_TRUE(effectListEntries().empty());
}

// The cars no section drew, by where the view looks: the span behind
// when it looks ahead, either side when it looks sideways, ahead when it
// looks back. Particles stay for the leftover pass.
TEST_F(ObjList, TheRestTakesTheCarsWhereTheViewLooksAwayFrom) {
    const int32_t eye = 100000;
    const struct {
        const char* what;
        int32_t relative;
        std::vector<int32_t> taken; // indices
    } cases[] = {
        {"looking ahead: behind, across the line", 0, {2, 1}},
        {"45 degrees is still ahead", 0x1FFFFFFF, {2, 1}},
        {"looking right: either side", 0x30000000, {1, 3}},
        {"looking left: either side", -0x30000000, {1, 3}},
        {"looking back: ahead", int32_t(0x80000000u), {4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        effectListBegin(0, 0, 0, eye);
        const auto car = [](int32_t index, int32_t distance) {
            ObjListItem item = itemAt(index, distance, 0);
            item.kind = kObjListCar;
            return item;
        };
        effectListAdd(car(1, eye - 300000));
        effectListAdd(car(2, fixture::kLap - 1500000)); // behind, across the line
        effectListAdd(car(3, eye + 300000));
        effectListAdd(car(4, eye + 2500000));
        effectListAdd(itemAt(5, eye - 200000, 0)); // a particle
        std::vector<ObjListItem> out;
        effectListTakeRest(eye, c.relative, &out);
        std::vector<int32_t> taken;
        for (const ObjListItem& item : out) taken.push_back(item.index);
        std::vector<int32_t> expected = c.taken;
        std::sort(taken.begin(), taken.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(taken, expected);
        effectListTakeParticles(eye, &out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().index, 5);
    }
}

} // namespace
