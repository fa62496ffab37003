/*
 * Checks the progress text as a pure function of its counts, then the line drawer against a
 * temporary file and a pseudo-terminal. Inner scopes end the drawer's life before the last check,
 * so what its destructor writes is tested too.
 */
#include "tools/racesim/progress.h"

#include <gtest/gtest.h>

#include "tools/racesim/pty_testing.h"

TEST(ProgressText, TheBarFillsWithTheShareDoneAndStaysInRange) {
    struct Row {
        int32_t done, total;
        const char* text;
    };
    // The bar has 20 cells and rounds down: 1 of 3 gives 1 * 20 / 3 = 6 marks. A total of 0 must
    // skip the division, and the largest counts need the 64-bit product.
    const Row rows[] = {
        {0, 20, "race  lap 0 of 20  [....................]"},
        {1, 20, "race  lap 1 of 20  [#...................]"},
        {7, 20, "race  lap 7 of 20  [#######.............]"},
        {20, 20, "race  lap 20 of 20  [####################]"},
        {1, 3, "race  lap 1 of 3  [######..............]"},
        {25, 20, "race  lap 20 of 20  [####################]"},  // the leader past the flag
        {-1, 20, "race  lap 0 of 20  [....................]"},
        {0, 0, "race  lap 0 of 0  [....................]"},
        {2147483647, 2147483647, "race  lap 2147483647 of 2147483647  [####################]"},
    };
    for (const Row& row : rows) EXPECT_EQ(progressText("race", "lap", row.done, row.total), row.text);
}

TEST(ProgressLine, NothingIsWrittenToAFileOrAPipe) {
    std::FILE* file = std::tmpfile();
    {
        ProgressLine line(file);
        EXPECT_FALSE(line.active());
        line.show("race", "lap", 3, 20);
        line.clear();
    }
    // The position still at 0 covers show, clear and the destructor together.
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

// On a terminal each change is drawn over the line before, an unchanged
// text is not drawn again, and clearing (or the end of the line) erases it.
TEST(ProgressLine, ATerminalSeesEachChangeOnceAndTheLineErasedAtTheEnd) {
    TestTerminal terminal;
    if (!terminal.open()) GTEST_SKIP() << "no pseudo-terminal";
    {
        ProgressLine line(terminal.slave);
        ASSERT_TRUE(line.active());
        line.show("race", "lap", 1, 2);
        line.show("race", "lap", 1, 2);
        line.show("race", "lap", 2, 2);
        // Drained while the drawer lives, so its closing erase is left for the check below.
        EXPECT_EQ(terminal.drain(), "\r\033[Krace  lap 1 of 2  [##########..........]"
                                    "\r\033[Krace  lap 2 of 2  [####################]");
    }
    EXPECT_EQ(terminal.drain(), "\r\033[K");
}
