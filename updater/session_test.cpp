#include "updater/client.h"
#include "updater/session.h"

#include <gtest/gtest.h>

namespace {

TEST(Session, TheEstimateWaitsForARate) {
    TransferEstimate e;
    // The first call of a transfer (elapsed 0): the byte count alone.
    EXPECT_EQ(progressText(e, 0, 3000, 0), "0 bytes copied out of 3000\n");
    // 1000 bytes a second, 2000 bytes to go: two seconds left.
    EXPECT_EQ(progressText(e, 1000, 3000, 1), "1000 bytes copied out of 3000\nTime remaining:   0min   2sec");
    // Past ten seconds a sample is taken only every tenth call.
    TransferEstimate slow;
    EXPECT_EQ(progressText(slow, 500, 100000, 20), "500 bytes copied out of 100000\n");
    for (int i = 0; i < 8; ++i) progressText(slow, 500, 100000, 20);
    EXPECT_EQ(progressText(slow, 500, 100000, 20),
              "500 bytes copied out of 100000\nTime remaining:  66min  20sec");
    // An unknown size (total 0): no time left to show.
    TransferEstimate unknown;
    EXPECT_EQ(progressText(unknown, 512, 0, 1), "512 bytes copied out of 0\n");
}

TEST(Session, OnlyNamesOfThePatternExactlyAreTaken) {
    EXPECT_EQ(patchDigits("1.2.0.0"), "1200");
    EXPECT_EQ(patchDigits("1001"), "1001");
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"1001A001.EXE", true},   {"1001a001.exe", true}, {"1001ZZZZ.EXE", true},
        {"1001&rd&.EXE", false},  {"1001A0.EXE", false},  {"1001A0011.EXE", false},
        {"1002A001.EXE", false},  {"1001A001.TXT", false}, {"1001 A01.EXE", false},
        {"1001../.EXE", false},   {"1001A001.EXE ", false},
    };
    for (const auto& t : cases) EXPECT_EQ(updateNameMatches(t.name, "1001", "EXE"), t.taken) << t.name;
}

} // namespace
