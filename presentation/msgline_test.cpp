/*
 * Drives the message line through its free functions and reads back the shown number, remaining
 * ticks and text. The line keeps its state between calls, so every test begins and ends with a
 * clear. The stay-behind and finishing tests also write the roster, the session setup and the
 * cars' reasons out, and put values back before they end.
 */
#include <gtest/gtest.h>

#include "presentation/msgline.h"

#include "sim/car.h"
#include "sim/roster.h"

#include <string>

namespace {

class MessageLine : public ::testing::Test {
protected:
    void SetUp() override { msgLineClear(); }
    void TearDown() override { msgLineClear(); }
};

TEST_F(MessageLine, PostingRules) {
    // The threshold is not simply the shown number: 12 refuses 3, yet 24 gives way to 0. Number 27
    // equals kMsgCount, the first one past the table.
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
        // A message left by the previous case could refuse this case's first post.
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
    // Posting again restarts the time instead of adding to it: 1 tick left becomes 75, not 76.
    msgLinePost(7);
    EXPECT_EQ(msgLineTicksLeft(), 75);
    for (int32_t i = 0; i < 75; ++i) msgLineTick();
    EXPECT_EQ(msgLineShown(), -1);
    EXPECT_EQ(msgLineText(), nullptr);
}

TEST_F(MessageLine, TogglesAndFailuresShowTheirTexts) {
    msgLineShowToggle("Autoshift OFF");
    EXPECT_STREQ(msgLineText(), "Autoshift OFF");
    // No clear is needed in between, since failure 18 outranks toggle 6.
    msgLineFailure("Turbo failure");
    EXPECT_EQ(msgLineShown(), kMsgFailure);
    EXPECT_STREQ(msgLineText(), "Turbo failure");
}

TEST_F(MessageLine, OrdinalSuffixes) {
    // The last two digits decide before the last one: 11 to 13, 111 and 112 take "th", while 21
    // and 101 go back to "st".
    const struct {
        int32_t place;
        const char* suffix;
    } cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},  {13, "th"},
                 {21, "st"}, {22, "nd"}, {23, "rd"}, {101, "st"}, {111, "th"}, {112, "th"}, {0, "th"}};
    for (const auto& c : cases) EXPECT_STREQ(ordinalSuffix(c.place), c.suffix) << c.place;
}

TEST_F(MessageLine, StayBehindNamesTheCarWhileNothingAboveItIsShown) {
    rosterReset();
    RosterDriver driver = rosterDriver(3);
    // A number unlike the slot shows that the text carries the car's number, 27, and not slot 3.
    driver.carNumber = 27;
    rosterSetDriver(3, driver);
    const struct {
        const char* what;
        int32_t shown;
        int32_t result;
        const char* text;
    } cases[] = {
        {"nothing shown", -1, kMsgStayBehindCar, "Stay Behind #27"},
        {"over a lower message", 3, kMsgStayBehindCar, "Stay Behind #27"},
        {"over itself", kMsgStayBehindCar, kMsgStayBehindCar, "Stay Behind #27"},
        {"not over the pace car's", kMsgStayBehindPace, kMsgStayBehindPace, "Stay Behind Pace Car"},
        {"not over messages 24-26 either", 24, 24, "Pit Crew Is Stupid"},
    };
    for (const auto& c : cases) {
        msgLineClear();
        if (c.shown >= 0) msgLinePost(c.shown);
        // A refused call must leave the old text too. Message 24 gives way to an ordinary post of
        // 0, but here it stays because 24 is above 4.
        msgLineStayBehind(3);
        EXPECT_EQ(msgLineShown(), c.result) << c.what;
        EXPECT_STREQ(msgLineText(), c.text) << c.what;
    }
    rosterReset();
}

TEST_F(MessageLine, FinishingTextCountsTheStartersAndNamesThePlace) {
    CarSessionSetup& setup = carSessionSetup();
    // A copy by value, because setup refers to the live session data.
    const CarSessionSetup saved = setup;
    setup.carCount = 13; // the pace car and twelve cars, one of which did not start
    // A reason left over in another slot could change the count of starters.
    for (int slot = 0; slot < kCarSlots; ++slot) raceCar(slot)->reasonOut = kReasonRunning;
    raceCar(5)->reasonOut = kReasonDns;
    // A car that retired still started: 13 less the pace car and the one in slot 5 gives 11.
    raceCar(6)->reasonOut = kReasonEngine;
    // Places beyond the field of 11 are there for their suffixes; the place is printed as given.
    const struct {
        int32_t place;
        const char* text;
    } cases[] = {{1, "You finished 1st of 11"},   {11, "You finished 11th of 11"}, {12, "You finished 12th of 11"},
                 {13, "You finished 13th of 11"}, {21, "You finished 21st of 11"}, {22, "You finished 22nd of 11"},
                 {23, "You finished 23rd of 11"}, {112, "You finished 112th of 11"}};
    for (const auto& c : cases) {
        msgLineClear();
        msgLineFinished(c.place);
        EXPECT_EQ(msgLineShown(), kMsgFinished) << c.place;
        EXPECT_STREQ(msgLineText(), c.text) << c.place;
    }
    // Relies on the last case's placing still being shown.
    msgLinePost(kMsgYouWon);
    EXPECT_EQ(msgLineShown(), kMsgFinished) << "the placing stays over \"You Won!\"";
    raceCar(5)->reasonOut = raceCar(6)->reasonOut = kReasonRunning;
    setup = saved;
}

} // namespace
