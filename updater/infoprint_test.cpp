#include "updater/infoprint.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(InfoPrint, EveryLineIsPrintedWhateverItsLineEnd) {
    EXPECT_EQ(infoPrintLines("one\r\ntwo\r\n"), (Lines{"one", "two"}));
    EXPECT_EQ(infoPrintLines("one\ntwo\n"), (Lines{"one", "two"})); // LF only: no character lost
    EXPECT_EQ(infoPrintLines("one\r\nlast"), (Lines{"one", "last"})); // the last line without a line feed
    EXPECT_EQ(infoPrintLines("a\r\n\r\nb\r"), (Lines{"a", "", "b"}));
    EXPECT_EQ(infoPrintLines(""), Lines{});
}

TEST(InfoPrint, PagesBreakWhereTheNextLineWouldReachThePageHeight) {
    const Lines lines = {"1", "2", "3", "4", "5"};
    // 10 pixels a line on 35: lines at 0, 10, 20 (bottom 30); the fourth's bottom is 40.
    const auto pages = infoPrintPages(lines, 10, 35);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (Lines{"1", "2", "3"}));
    EXPECT_EQ(pages[1], (Lines{"4", "5"}));
    EXPECT_EQ(infoPrintPages(lines, 10, 30).front().size(), 2u); // a bottom at 30 is not above 30
    EXPECT_EQ(infoPrintPages(lines, 50, 30).size(), 5u);        // a line taller than the page: one a page
    EXPECT_TRUE(infoPrintPages({}, 10, 30).empty());
}

} // namespace
