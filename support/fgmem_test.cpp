/*
 * Checks the heap layer's edge cases: size 0, the budget's default and setting, and the fatal free
 * of null.
 */
#include "support/fgmem.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Memory, ZeroSizeGivesAUsableBlock) {
    for (void* (*alloc)(int32_t) : {memAlloc, memAllocLarge}) {
        void* p = alloc(0);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xAB, 1);
        memFree(p);
    }
}

TEST(Memory, BudgetStartsAtOneMegabyteThenFollowsTheSetting) {
    // The budget outlives a test, so it is reset before and after.
    memReset();
    EXPECT_EQ(memAvail(0), 1048576);
    memSetAvail(4096 * 1024);
    EXPECT_EQ(memAvail(123), 4096 * 1024);
    memReset();
}

TEST(Memory, FreeingNullIsFatal) {
    EXPECT_EXIT(memFree(nullptr), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion mem != NULL failed:  FGMEM @[0-9]+");
}
