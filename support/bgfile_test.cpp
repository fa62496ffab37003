/*
 * Drives a task through the timer with the Win32s mode switched on and checks that its memory,
 * file and directory calls succeed while fgActive() is 0. The task leaves what it saw in the
 * shared record seen, which the test reads once timerDispatch has returned. The remaining tests
 * call two wrappers from the foreground, where their assertion must end the process, and check the
 * two run-once helpers.
 */
#include "support/bgfile.h"

#include <gtest/gtest.h>

#include "platform/pacer/pacer.h"
#include "platform/win/sysinfo.h"
#include "support/bgmem.h"
#include "support/fgmem.h"
#include "support/hometree_testing.h"
#include "support/timer.h"

namespace {

// What a step of the background task saw.
struct Seen {
    int steps = 0;
    // Starts at -1 so that the 0 the test expects can only come from a step that ran; cwdResult
    // does the same.
    int foreground = -1;
    std::string bytes;
    bool allocated = false;
    int32_t cwdResult = -1;
};
Seen seen;

void loadingTask() {
    for (;;) {
        ++seen.steps;
        seen.foreground = fgActive();
        void* block = memAlloc(64);
        seen.allocated = block != nullptr;
        if (block) memFree(block);
        char data[16] = {};
        FileHandle h = fileOpen("CARS.TXT");
        if (h >= 0) {
            // The count fileRead returns sets the length, 10 for "forty cars". data is passed as a
            // pointer, so it is filled before assign copies from it.
            seen.bytes.assign(data, static_cast<size_t>(fileRead(h, data, sizeof data)));
            fileClose(h);
        }
        char dir[osMaxDir + 1];
        seen.cwdResult = fileGetCwd(dir);
        timerYield(1);
    }
}

class Background : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        timerReset();
        pacerReset();
        pacerUseManualClock(true);
        seen = {};
        put("c/CARS.TXT", "forty cars");
        ASSERT_EQ(libInit(), 0);
    }
    void TearDown() override {
        timerReset();
        pacerReset();
        winSetWin32s(0);
        HomeTree::TearDown();
    }
};

} // namespace

TEST_F(Background, FileAndMemoryCallsOfAWin32sStepReachTheSystemThroughTheWrappers) {
    winSetWin32s(1);
    ASSERT_EQ(timerBegin(loadingTask), 1);
    pacerAdvance(1);
    timerDispatch();
    EXPECT_EQ(seen.steps, 1);
    EXPECT_EQ(seen.foreground, 0) << "the step ran as the background task";
    EXPECT_TRUE(seen.allocated);
    EXPECT_EQ(seen.bytes, "forty cars");
    EXPECT_EQ(seen.cwdResult, 0);
    EXPECT_EQ(fgActive(), 1);
}

TEST_F(Background, WrappersRefuseForegroundCallers) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // pattern accepts any number after the @.
    EXPECT_EXIT(bgLibOpen("CARS.TXT"), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion !fgActive\\(\\) failed:  BGFILE @[0-9]+");
    EXPECT_EXIT(bgMemAvail(), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion !fgActive\\(\\) failed:  BGMEM @[0-9]+");
}

TEST(FgCall, VoidAndShortCallsRunOnceAndReturnNonzero) {
    // Static, because a lambda that captures cannot become the plain function pointer the helpers
    // take.
    static int runs = 0;
    static int16_t got = 0;
    runs = 0;
    while (!fgCallVoid([] { ++runs; })) {
    }
    while (!fgCallShort([](int16_t v) { got = v; }, 1012)) {
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(got, 1012);
}
