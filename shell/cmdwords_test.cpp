/*
 * Checks the command-line splitter and the file classifier with tables of literal inputs, each row
 * pairing an input with the exact result wanted. A row that fails prints its input and the loop
 * goes on to the next. The limits on word count and length have a test of their own, with input
 * built at run time.
 */
#include "shell/cmdwords.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, CutsAtBlanksAndKeepsQuotedStretches) {
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"torva.exe a.rac", {"torva.exe", "a.rac"}},
        {"  torva.exe    a.rac  ", {"torva.exe", "a.rac"}},
        {"torva \"C:\\My Games\\x.rac\"", {"torva", "C:\\My Games\\x.rac"}},
        // A quoted pair with a blank, then a blank and a third letter: two words.
        {"\"a b\" c", {"a b", "c"}},
        // The quoted stretch continues the word begun before it and ends it.
        {"pre\"fix x\"post", {"prefix x", "post"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"\"", {""}},
        {"", {}},
        {"   ", {}},
        {"a\tb", {"a", "b"}},
        {"\"open to the end", {"open to the end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(SplitCommandLine, BoundsTheWordCountAndLength) {
    std::string many;
    // Offers 150 words, w0 to w149. The hundred that are kept end at w99, so the surplus is
    // dropped from the end of the line.
    for (int i = 0; i < 150; ++i) many += "w" + std::to_string(i) + " ";
    const Words words = SplitCommandLine(many);
    ASSERT_EQ(words.size(), kMaxCommandWords);
    EXPECT_EQ(words.back(), "w99");

    const std::string longWord(1000, 'x');
    // The long word is cut alike when bare, quoted or between other words. Its surplus has to
    // vanish: if it began new words, 1000 characters would give three full words of 259 and the
    // count below would be 3, not 1.
    for (const std::string& line : {longWord, "\"" + longWord + "\"", "a " + longWord + " b"}) {
        const Words cut = SplitCommandLine(line);
        for (const std::string& w : cut) EXPECT_LE(w.size(), kMaxCommandWordLength);
        EXPECT_EQ(std::count(cut.begin(), cut.end(), std::string(kMaxCommandWordLength, 'x')), 1);
    }
    // The splitter skips the surplus up to the next blank and goes on, so the word after a cut one
    // still arrives.
    EXPECT_EQ(SplitCommandLine("a " + longWord + " b").back(), "b");
}

// The rows x.st1 and ctrlswin.cfg show that these extensions count only with the exact names, and
// notdefault.st1 that such a name must match whole, not just at its end.
TEST(ClassifyFile, ExactNamesFirstThenTheLastExtension) {
    const struct {
        const char* name;
        FileKind kind;
    } cases[] = {
        {"race.rac", FileKind::SingleRace},
        {"C:\\SAVED\\SEASON.CMP", FileKind::Season},
        {"car.stg", FileKind::GarageSetup},
        {"C:\\TRACKS\\OVAL\\DEFAULT.ST1", FileKind::GarageSetup},
        {"x.st1", FileKind::Unknown},
        {"mine.cf1", FileKind::Controls},
        {"controls.cfg", FileKind::Controls},
        {"C:\\Controls.CFG", FileKind::Controls},
        {"ctrlswin.cfg", FileKind::Unknown},
        {"noextension", FileKind::Unknown},
        {"C:\\a.rac\\file", FileKind::Unknown},       // the dot is in a folder name
        {"C:\\a.b\\race.rac", FileKind::SingleRace},
        {"race.rac.txt", FileKind::Unknown},
        {"/home/p/default.st1", FileKind::GarageSetup},
        {"notdefault.st1", FileKind::Unknown},
        {"", FileKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyFile(c.name), c.kind) << c.name;
}

} // namespace
