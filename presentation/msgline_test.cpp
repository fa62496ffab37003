#include <gtest/gtest.h>

#include "presentation/msgline.h"

#include <string>

namespace {

class MessageLine : public ::testing::Test {
protected:
    void SetUp() override { msgLineClear(); }
    void TearDown() override { msgLineClear(); }
};

TEST_F(MessageLine, PostingRules) {
    const struct {
        const char* what;
        int32_t shown, posted, result;
    } cases[] = {
        {"nothing shown: anything shows", -1, 3, 3},
        {"a lower message does not replace the black flag", 12, 3, 12},
        {"a higher one does", 12, 13, 13},
        {"the same message shows again", 12, 12, 12},
        {"messages 24-26 give way to message 0", 24, 0, 0},
        {"and to any other", 26, 5, 5},
        {"message 0 gives way to anything", 0, 26, 26},
        {"a number outside the table is ignored", 3, 27, 3},
        {"a negative one too", 3, -1, 3},
    };
    for (const auto& c : cases) {
        msgLineClear();
        if (c.shown >= 0) msgLinePost(c.shown);
        msgLinePost(c.posted);
        EXPECT_EQ(msgLineShown(), c.result) << c.what;
    }
}

TEST_F(MessageLine, LivesForItsDisplayTimeAndRestartsWhenPostedAgain) {
    msgLinePost(7); // "Pit Open", 75 ticks
    EXPECT_STREQ(msgLineText(), "Pit Open");
    for (int32_t i = 0; i < 74; ++i) msgLineTick();
    EXPECT_EQ(msgLineTicksLeft(), 1);
    msgLinePost(7);
    EXPECT_EQ(msgLineTicksLeft(), 75);
    for (int32_t i = 0; i < 75; ++i) msgLineTick();
    EXPECT_EQ(msgLineShown(), -1);
    EXPECT_EQ(msgLineText(), nullptr);
}

TEST_F(MessageLine, TogglesAndFailuresShowTheirTexts) {
    msgLineShowToggle("Autoshift OFF");
    EXPECT_STREQ(msgLineText(), "Autoshift OFF");
    msgLineFailure("Turbo failure");
    EXPECT_EQ(msgLineShown(), kMsgFailure);
    EXPECT_STREQ(msgLineText(), "Turbo failure");
}

TEST_F(MessageLine, OrdinalSuffixes) {
    const struct {
        int32_t place;
        const char* suffix;
    } cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},  {13, "th"},
                 {21, "st"}, {22, "nd"}, {23, "rd"}, {101, "st"}, {111, "th"}, {112, "th"}, {0, "th"}};
    for (const auto& c : cases) EXPECT_STREQ(ordinalSuffix(c.place), c.suffix) << c.place;
}

} // namespace
