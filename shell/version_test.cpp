// The version reader over the game's own resource and over fixtures.
#include "shell/version.h"

#include "resources/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the version reader at two levels: through the getters of ProjectRCVersion, and through
// the query functions that take a path directly. One block is the program's own and the others are
// built here. The same strings serve the fixture with a translation and the one without, so a miss
// on the latter comes from the absent translation and not from a missing name. The tests share
// constant data only and can run in any order.
constexpr ui::VersionString kFixtureStrings[] = {
    {"ProductName", "Fixture"},
    {"ProductVersion", "2.3.4"},
    {"LegalCopyright", "(c) Nobody"},
    {"SpecialBuild", "nightly"},
};
// German, Unicode code page: the halves must be swapped to find the strings.
constexpr ui::VersionInfo kFixture{{2, 3, 4, 0}, {2, 3, 4, 0}, 0x0407, 0x04B0, kFixtureStrings};

TEST(VersionReader, TheGameResourceGivesItsVersionUnderItsTranslation) {
    const ProjectRCVersion version(&resVersionInfo());
    // The stored value is 0x04E40409, code page high; the constructor's swap brings the language
    // 0x0409 to the front.
    EXPECT_EQ(version.Translation(), 0x040904E4u);
    std::string text;
    ASSERT_TRUE(version.GetProductVersion(&text));
    EXPECT_EQ(text, "1.0.1");
    ASSERT_TRUE(version.GetProductName(&text));
    EXPECT_EQ(text, "ZOLT Zaruzu");
    EXPECT_TRUE(version.GetCopyright(&text));
    text = "kept";
    EXPECT_FALSE(version.GetSpecialBuild(&text));
    EXPECT_EQ(text, "kept"); // a missing value leaves the text alone
}

TEST(VersionReader, EveryGetterReadsItsOwnValue) {
    const ProjectRCVersion version(&kFixture);
    EXPECT_EQ(version.Translation(), 0x040704B0u);
    // One string for each getter and four different values: a getter that asked for another's name
    // would fail its comparison below.
    std::string name, number, legal, build;
    ASSERT_TRUE(version.GetProductName(&name));
    ASSERT_TRUE(version.GetProductVersion(&number));
    ASSERT_TRUE(version.GetCopyright(&legal));
    ASSERT_TRUE(version.GetSpecialBuild(&build));
    EXPECT_EQ(name, "Fixture");
    EXPECT_EQ(number, "2.3.4");
    EXPECT_EQ(legal, "(c) Nobody");
    EXPECT_EQ(build, "nightly");
}

TEST(VersionReader, WithoutABlockOrATranslationNothingIsFound) {
    // Language and code page both 0 count as no translation. The constructor then keeps no block,
    // and get() refuses before it builds a path, although the strings are there.
    const ui::VersionInfo noTranslation{{1, 0, 0, 0}, {1, 0, 0, 0}, 0, 0, kFixtureStrings};
    // The cast gives both list elements one type; a bare nullptr beside &noTranslation would not
    // compile.
    for (const ui::VersionInfo* block : {static_cast<const ui::VersionInfo*>(nullptr), &noTranslation}) {
        const ProjectRCVersion version(block);
        std::string text;
        EXPECT_FALSE(version.GetProductName(&text));
        EXPECT_FALSE(version.GetProductVersion(&text));
        EXPECT_EQ(version.Translation(), 0u);
    }
}

TEST(VersionReader, OnlyAWellFormedPathOfTheBlocksTranslationFindsAString) {
    const struct {
        const char* path;
        bool found;
        const char* why;
    } cases[] = {
        {"\\StringFileInfo\\040704b0\\ProductVersion", true, "the block's own translation"},
        {"\\StringFileInfo\\040704B0\\ProductVersion", true, "hex digits of either case"},
        {"\\StringFileInfo\\04b00407\\ProductVersion", false, "halves not swapped"},
        {"\\StringFileInfo\\040904e4\\ProductVersion", false, "another translation"},
        {"\\StringFileInfo\\40704b0\\ProductVersion", false, "seven digits"},
        {"\\StringFileInfo\\040704bx\\ProductVersion", false, "not hex"},
        {"\\StringFileInfo\\040704b0\\CompanyName", false, "a value the block lacks"},
        {"\\StringFileInfo\\040704b0", false, "no name"},
        {"\\VarFileInfo\\040704b0\\ProductVersion", false, "another table"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so the empty text expected of a failed lookup shows that
        // nothing was written.
        std::string text;
        EXPECT_EQ(verQueryString(kFixture, c.path, &text), c.found) << c.why;
        EXPECT_EQ(text, c.found ? "2.3.4" : "") << c.why;
    }
    uint32_t translation = 0;
    ASSERT_TRUE(verQueryTranslation(kFixture, "\\VarFileInfo\\Translation", &translation));
    EXPECT_EQ(translation, 0x04B00407u); // as stored: code page high, language low
    EXPECT_FALSE(verQueryTranslation(kFixture, "\\VarFileInfo\\Other", &translation));
}

} // namespace
