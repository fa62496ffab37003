// The status box's requests: the latest between two takes wins, each is
// taken once, and a text is cut to 79 characters.
#include "multiplayer/status.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StatusBox, TheLatestRequestWinsAndIsTakenOnce) {
    StatusChange change;
    mpStatusTake(change);
    EXPECT_FALSE(mpStatusTake(change)) << "nothing asked";

    mpStatusShow("Waiting for ring");
    mpStatusHide();
    ASSERT_TRUE(mpStatusTake(change));
    EXPECT_FALSE(change.open) << "a close after the text leaves the box closed";

    mpStatusHide();
    std::thread([] { mpStatusShow(std::string(100, 'x').c_str()); }).join();
    ASSERT_TRUE(mpStatusTake(change));
    EXPECT_TRUE(change.open);
    EXPECT_EQ(change.text, std::string(kStatusTextMax, 'x'));
    EXPECT_FALSE(mpStatusTake(change));
}

} // namespace
