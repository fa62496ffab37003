#include "support/err.h"

#include <gtest/gtest.h>

TEST(ErrFlag, StaysRaisedUntilCleared) {
    errClear();
    errReport("note", "TEST", 1, 0);
    EXPECT_EQ(errFlag, 0) << "a note with isError 0 leaves no trace";
    errReport("failure", "TEST", 2, 1);
    errReport("note", "TEST", 3, 0);
    EXPECT_EQ(errFlag, 1) << "later notes do not clear the flag";
    errClear();
    EXPECT_EQ(errFlag, 0);
}

TEST(ErrAssert, EndsTheProgramWithTheTextAndAFailureStatus) {
    EXPECT_EXIT(errAssertFail("mem != NULL", "FGMEM", 146), testing::ExitedWithCode(EXIT_FAILURE),
                "Assertion mem != NULL failed:  FGMEM @146");
}
