/*
 * Checks the detail switches by driving them as the game would: option modes are written, applied
 * to the detail word and the three flags, and then moved by number keys or by the frame rate
 * adjustment. A mode written with setOption reaches the switches only through detailApplySettings,
 * so the tests call the two in that order. Modes, switches and the adjustment's call count outlive
 * a test, so the fixture resets them before each one. The last test runs the adjustment on a
 * second thread beside the keys and the reads.
 */
#include "graphics/detail.h"

#include "sim/options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

class DetailTest : public ::testing::Test {
  protected:
    // The modes and the priority ranks live in the option block and the switches outside it, so
    // both resets are needed for a known start. The pressed keys are static and would otherwise
    // carry over too.
    void SetUp() override {
        optReset();
        detailReset();
        pressedKeys.clear();
    }

    // Options 1-9 all at one mode, then applied.
    static void allModes(int32_t mode) {
        // Relies on the nine detail options being numbered without a gap from grass to skids and
        // paint.
        for (int32_t option = OPT_GRASS_TEXTURE; option <= OPT_SKIDS_PAINT; ++option)
            setOption(0, option, mode);
        detailApplySettings();
    }
    // Twenty calls make one adjustment, so adjust(100) gives the control five chances to move a
    // detail.
    static void adjust(int calls) {
        for (int i = 0; i < calls; ++i) detailAutoAdjust();
    }
    static void press(std::initializer_list<int32_t> digits) {
        for (int32_t d : digits) {
            // Digit d has scan code d + 1, so key 5 is scan code 6. Erasing the code as it is
            // asked for makes a press count once, as the real key query does.
            pressedKeys = {d + 1};
            detailHandleKeys([](int32_t scan) { return pressedKeys.erase(scan) > 0; });
        }
    }
    // Static because the lambda handed to detailHandleKeys must convert to a plain function
    // pointer and so cannot capture anything.
    static inline std::set<int32_t> pressedKeys;
};

TEST_F(DetailTest, ApplySettings_SwitchesFollowTheModes) {
    struct Case {
        const char* what;
        int32_t option, mode;
        // Grass is bit 1, so switching it off gives 0xFF - 0x02 = 0xFD. Smoke, skids and objects
        // have flags of their own, which is why their rows can leave the word at 0xFF.
        uint32_t word; // with bit 7 always on
        bool objects, smoke, skids;
    };
    const Case cases[] = {
        {"all automatic start on", 0, 0, 0xFF, true, true, true},
        {"grass off", OPT_GRASS_TEXTURE, 0, 0xFD, true, true, true},
        {"asphalt off", OPT_ASPHALT_TEXTURE, 0, 0xFE, true, true, true},
        {"objects without textures", OPT_OBJECTS, 0, 0xF7, true, true, true},
        {"objects off", OPT_OBJECTS, 3, 0xFF, false, true, true},
        {"grandstand off", OPT_GRANDSTAND_TEXTURE, 0, 0xBF, true, true, true},
        {"smoke off", OPT_SMOKE_DIRT, 0, 0xFF, true, false, true},
        {"skids off", OPT_SKIDS_PAINT, 0, 0xFF, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        allModes(2);
        // Option 0 stands for no change, leaving all nine on automatic.
        if (c.option) setOption(0, c.option, c.mode);
        detailOn(20); // bits outside the tabled ones are cleared
        detailApplySettings();
        EXPECT_EQ(detailWord(), c.word);
        EXPECT_EQ(detailObjectsOn(), c.objects);
        EXPECT_EQ(detailSmokeDirtOn(), c.smoke);
        EXPECT_EQ(detailSkidsPaintOn(), c.skids);
    }
    allModes(0);
    EXPECT_EQ(detailWord(), 0x80u);
}

TEST_F(DetailTest, AutoAdjust_LowersFromTheLastRankEveryTwentiethCall) {
    allModes(2);
    detailSetFrameRate(10);
    adjust(19);
    EXPECT_EQ(detailIsOn(0), 1);
    adjust(1);
    EXPECT_EQ(detailIsOn(0), 0); // rank 9: Asphalt Texture
    EXPECT_EQ(detailIsOn(1), 1);
    adjust(19);
    EXPECT_EQ(detailIsOn(1), 1);
    adjust(1);
    EXPECT_EQ(detailIsOn(1), 0); // rank 8: Grass Texture
    adjust(20);
    EXPECT_FALSE(detailSkidsPaintOn()); // rank 7
}

TEST_F(DetailTest, AutoAdjust_RaisesOnlyWhatIsAutomaticAndOff) {
    allModes(2);
    detailSetFrameRate(40);
    adjust(100);
    EXPECT_EQ(detailWord(), 0xFFu); // everything started on

    // A fixed detail is never touched.
    setOption(0, OPT_WALL_TEXTURE, 0);
    // Mode 0 is fixed off, so even five adjustments at a high rate must not raise bit 2.
    detailApplySettings();
    adjust(100);
    EXPECT_EQ(detailIsOn(2), 0);
    detailSetFrameRate(5);
    setOption(0, OPT_WALL_TEXTURE, 1);
    for (int32_t option = OPT_GRASS_TEXTURE; option <= OPT_SKIDS_PAINT; ++option)
        if (option != OPT_WALL_TEXTURE) setOption(0, option, 1);
    // Now all nine are fixed on, and a rate of 5 has nothing it may lower.
    detailApplySettings();
    adjust(100);
    EXPECT_EQ(detailWord(), 0xFFu);
}

TEST_F(DetailTest, AutoAdjust_RaisesFromTheFirstRankOneItemAtATime) {
    allModes(2);
    detailSetFrameRate(10);
    adjust(3 * 20); // ranks 9, 8, 7 off: asphalt, grass, skids/paint
    ASSERT_EQ(detailIsOn(0) + detailIsOn(1), 0);
    ASSERT_FALSE(detailSkidsPaintOn());
    // Raising runs from the lowest rank number upwards, the reverse of lowering, so the details
    // come back in the order 7, 8, 9.
    detailSetFrameRate(40);
    adjust(20);
    EXPECT_TRUE(detailSkidsPaintOn()); // rank 7 is the first one off
    EXPECT_EQ(detailIsOn(1), 0);
    adjust(20);
    EXPECT_EQ(detailIsOn(1), 1);
    EXPECT_EQ(detailIsOn(0), 0);
    adjust(20);
    EXPECT_EQ(detailIsOn(0), 1);
}

TEST_F(DetailTest, AutoAdjust_AsphaltNeedsHalfTheRateAboveTheLowerThreshold) {
    struct Case {
        int32_t fps;
        bool raised;
    };
    // In whole numbers half of 28 is 14 and half of 27 is 13, so the two cases sit on either side
    // of the limit.
    for (const Case c : {Case{28, true}, Case{27, false}}) {
        SCOPED_TRACE(c.fps);
        allModes(0);
        // With everything else fixed off, asphalt is the only item the adjustment can move. It
        // starts on and must first be lowered before a raise can be seen.
        setOption(0, OPT_ASPHALT_TEXTURE, 2);
        detailApplySettings();
        detailSetFrameRate(5);
        adjust(20);
        ASSERT_EQ(detailIsOn(0), 0);
        detailSetFrameRate(c.fps);
        adjust(20);
        EXPECT_EQ(detailIsOn(0) != 0, c.raised);
    }
}

TEST_F(DetailTest, GrandstandBlock_HoldsAgainstKeysAndAdjustment) {
    allModes(2);
    detailBlockFeature6();
    EXPECT_EQ(detailIsOn(6), 0);
    detailSetFrameRate(40);
    adjust(200);
    EXPECT_EQ(detailIsOn(6), 0);
    // A blocked key changes neither the switch nor the mode; the mode must stay 2 so that lifting
    // the block can bring the textures back.
    press({4});
    EXPECT_EQ(detailIsOn(6), 0);
    EXPECT_EQ(getOption(0, OPT_GRANDSTAND_TEXTURE), 2);
    detailApplySettings();
    EXPECT_EQ(detailIsOn(6), 0);
    detailAllowFeature6();
    EXPECT_EQ(detailIsOn(6), 1);
}

TEST_F(DetailTest, Keys_ToggleAModeWithItsSwitch) {
    struct Case {
        int32_t mode;
        bool on;
        int32_t newMode;
        bool newOn;
    };
    const Case cases[] = {
        {1, true, 0, false},
        {0, false, 1, true},
        {2, true, 0, false}, // automatic and on: fixed off
        {2, false, 1, true}, // automatic and off: fixed on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.on ? " on" : " off"));
        setOption(0, OPT_WALL_TEXTURE, c.mode);
        detailApplySettings();
        // Applying mode 2 turns the switch on, so the automatic and off case has to be made by
        // hand.
        if (!c.on) detailOff(2);
        press({5});
        EXPECT_EQ(getOption(0, OPT_WALL_TEXTURE), c.newMode);
        EXPECT_EQ(detailIsOn(2) != 0, c.newOn);
    }
    setOption(0, OPT_SMOKE_DIRT, 1);
    detailApplySettings();
    press({8});
    EXPECT_FALSE(detailSmokeDirtOn());
    EXPECT_EQ(getOption(0, OPT_SMOKE_DIRT), 0);
}

TEST_F(DetailTest, Keys_ThreeCyclesObjectsBackToBothOn) {
    setOption(0, OPT_OBJECTS, 1);
    detailApplySettings();
    // Key 3 steps from both on (1) to objects without textures (0), to no objects (3), and back to
    // 1.
    const int32_t expected[] = {0, 3, 1};
    for (int32_t mode : expected) {
        press({3});
        EXPECT_EQ(getOption(0, OPT_OBJECTS), mode);
        EXPECT_EQ(detailIsOn(3) != 0, mode == 1);
        EXPECT_EQ(detailObjectsOn(), mode != 3);
    }
    // From automatic the cycle starts where the switches stand.
    setOption(0, OPT_OBJECTS, 2);
    detailApplySettings();
    // Objects on with bit 3 off looks like mode 0, so the next step is 3.
    detailOff(3);
    press({3});
    EXPECT_EQ(getOption(0, OPT_OBJECTS), 3);
    EXPECT_FALSE(detailObjectsOn());
}

TEST_F(DetailTest, Priority_MovesShiftTheRanksBetween) {
    // Item 7 moves from rank 7 to 2, and items 2 to 6 each move one rank later to make room; the
    // others stay.
    detailSetPriority(7, 2);
    int32_t ranks[kDetailItemCount];
    detailGetPriorities(ranks);
    const int32_t expected[kDetailItemCount] = {0, 1, 3, 4, 5, 6, 7, 2, 8, 9};
    for (int32_t i = 0; i < kDetailItemCount; ++i) {
        EXPECT_EQ(ranks[i], expected[i]) << "item " << i;
        EXPECT_EQ(optDetailRank(i), expected[i]);
        EXPECT_EQ(detailFeatureAtRank(expected[i]), i);
    }
    detailSetPriority(7, 7); // and back to a worse rank
    detailGetPriorities(ranks);
    for (int32_t i = 0; i < kDetailItemCount; ++i) EXPECT_EQ(ranks[i], i);

    detailSetPriority(3, 10); // out of range: ignored
    detailSetPriority(-1, 0);
    detailGetPriorities(ranks);
    for (int32_t i = 0; i < kDetailItemCount; ++i) EXPECT_EQ(ranks[i], i);
}

// A whole order set at once comes out as given, whatever moves it takes.
TEST_F(DetailTest, Priority_AnOrderSetWholeIsKept) {
    // The index is the item and the value its rank. Moving items singly in item order would fail
    // for the last row: from the plain order, item 0 goes to rank 1, but moving item 1 to rank 2
    // then shifts item 0 back to 0.
    const std::array<int32_t, kDetailItemCount> orders[] = {
        {4, 2, 3, 1, 0, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}};
    for (const auto& order : orders) {
        detailSetPriority(DETAIL_SMOKE_DIRT, 0); // from some other order
        detailSetPriorities(order.data());
        int32_t ranks[kDetailItemCount];
        detailGetPriorities(ranks);
        for (int32_t i = 0; i < kDetailItemCount; ++i) {
            EXPECT_EQ(ranks[i], order[size_t(i)]) << "item " << i << " of order " << order[0];
            EXPECT_EQ(detailFeatureAtRank(order[size_t(i)]), i);
        }
    }
}

TEST_F(DetailTest, Priority_OrderDecidesWhatGoesFirst) {
    allModes(2);
    // Asphalt slides from rank 9 to 8, so the first lowering takes horizon, which is item 4 but
    // bit 5.
    detailSetPriority(DETAIL_HORIZON_TEXTURE, 9);
    detailSetFrameRate(10);
    adjust(20);
    EXPECT_EQ(detailIsOn(5), 0);
    EXPECT_EQ(detailIsOn(0), 1);
}

TEST_F(DetailTest, SaveAndRestore_CoverTheItemsAroundAllOn) {
    allModes(2);
    detailOff(1);
    detailSetFrameRate(10);
    // Key 9 turns skids and paint off, so the saved state holds a cleared flag as well as a
    // cleared bit.
    press({9});
    detailSaveState();
    detailAllOn();
    EXPECT_EQ(detailWord(), 0xFFFFFFFFu);
    EXPECT_TRUE(detailSkidsPaintOn());
    detailRestoreState();
    EXPECT_EQ(detailIsOn(1), 0);
    EXPECT_FALSE(detailSkidsPaintOn());
    EXPECT_EQ(detailIsOn(20), 1); // outside the items: left as it is
}

TEST_F(DetailTest, AdjustmentOnThePhysicsThreadWhileKeysAndDrawingRun) {
    allModes(2);
    detailSetFrameRate(5);
    std::atomic<bool> stop{false};
    std::thread physics([&] {
        // The rate is set after each call, so every twentieth call sees 18 and 38 by turns.
        for (int i = 0; i < 20000 && !stop.load(); ++i) {
            detailAutoAdjust();
            detailSetFrameRate(i % 40);
        }
    });
    uint32_t seen = 0;
    for (int i = 0; i < 2000; ++i) {
        press({1 + i % 9});
        seen |= detailWord();
        seen |= detailObjectsOn() ? 1u << 31 : 0;
    }
    stop = true;
    // Joining first means the final check reads switches no other thread is still changing.
    physics.join();
    EXPECT_NE(seen, 0u);
    EXPECT_EQ(detailIsOn(7), 1); // never touched by keys or the adjustment
}

} // namespace
