/*
 * Feeds word lists to cmdParse through one sample option table and compares the result, the
 * message and the variables the options point to. Program holds those variables as members and
 * builds the table again in each parse call, so a new Program starts from the defaults. Messages
 * go to a temporary file that parse reads back as text. The last test covers the escaping done by
 * cmdPrintable.
 */
#include "support/cmdline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Parsed {
    CmdResult result;
    std::string message;
};

// The table of a small program: every kind once.
struct Program {
    bool live = false;
    std::string out;
    std::vector<std::string> drives;
    int32_t cars = 12;
    double heading = 0;
    std::string palette;

    Parsed parse(std::vector<const char*> args, std::vector<std::string>* words = nullptr) {
        // cmdParse starts at argv[1], so without a program name in front the first word under test
        // would be skipped.
        args.insert(args.begin(), "prog");
        const CmdOption options[] = {
            cmdFlag("--live", &live),
            cmdText("--out", &out),
            cmdList("--drive", &drives),
            cmdWhole("--cars", &cars, 0, 39),
            cmdReal("--heading", &heading, -360, 360),
            cmdNeeds(cmdText("--palette", &palette), "--out"),
        };
        std::FILE* err = std::tmpfile();
        const CmdResult result = cmdParse("prog", int(args.size()), args.data(), options, words, err);
        // A stream that was just written must be repositioned before it is read, and the text
        // starts at its beginning.
        std::rewind(err);
        char text[256] = {};
        std::fread(text, 1, sizeof text - 1, err);
        std::fclose(err);
        return {result, text};
    }
};

TEST(CmdParse, BadWordsAreRefusedWithTheOptionOrWordNamed) {
    // The rows fail at different points: "1.5" stops strtoll at the dot, "40" parses but exceeds
    // 39, twenty nines set errno, and "1e400" does so in strtod. An empty --cars value is refused
    // by the number parser, an empty --out by the earlier check in take.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } rows[] = {
        {{"--cars", "1.5"}, "prog: --cars takes a whole number from 0 to 39, not \"1.5\"\n"},
        {{"--cars", "-1"}, "not \"-1\""},
        {{"--cars", "40"}, "not \"40\""},
        {{"--cars", "1e12"}, "not \"1e12\""},
        {{"--cars", " 3"}, "not \" 3\""},
        {{"--cars", ""}, "not \"\""},
        {{"--cars", "99999999999999999999"}, "--cars takes"},
        {{"--heading", "nan"}, "prog: --heading takes a number from -360 to 360, not \"nan\"\n"},
        {{"--heading", "inf"}, "not \"inf\""},
        {{"--heading", "-400"}, "not \"-400\""},
        {{"--heading", "12x"}, "not \"12x\""},
        {{"--heading", "1e400"}, "not \"1e400\""},
        {{"--frob"}, "prog: unknown option --frob (see --help)\n"},
        {{"--frob", "3"}, "unknown option --frob"},
        {{"-x"}, "unknown option -x"},
        {{"extra"}, "prog: stray word \"extra\" (see --help)\n"},
        {{"--out"}, "prog: --out needs a value (see --help)\n"},
        {{"--out", "a.png", "\x1b[2J"}, "stray word \"\\x1B[2J\""},
        {{"--out", ""}, "prog: --out needs a value, not an empty word (see --help)\n"},
        {{"--drive", "D=a", "--drive", ""}, "--drive needs a value, not an empty word"},
        {{"--palette", "p.pcx"}, "prog: --palette has no effect without --out (see --help)\n"},
        {{"--palette", "p.pcx", "--live"}, "--palette has no effect without --out"},
    };
    for (const auto& row : rows) {
        Program p;
        const Parsed parsed = p.parse(row.args);
        EXPECT_EQ(parsed.result, CmdResult::Bad) << row.message;
        // The message is searched for as a substring, so a row may hold the whole line or just the
        // telling part.
        EXPECT_NE(parsed.message.find(row.message), std::string::npos)
            << parsed.message << " / " << row.message;
    }
}

TEST(CmdParse, GoodWordsSetTheirTargets) {
    Program p;
    std::vector<std::string> words;
    // "-12.5" is accepted because the word after an option is taken as its value without a look at
    // its dash. FILE stands between two --drive uses and still goes to words, which is not null
    // here.
    const Parsed parsed = p.parse({"--live", "--out", "-", "--cars", "0", "--heading", "-12.5",
                                   "--drive", "D=a", "FILE", "--drive", "E=b", "--palette", "p.pcx"},
                                  &words);
    ASSERT_EQ(parsed.result, CmdResult::Go) << parsed.message;
    EXPECT_TRUE(p.live);
    EXPECT_EQ(p.out, "-") << "a lone dash is a value, not an option";
    EXPECT_EQ(p.cars, 0);
    EXPECT_EQ(p.heading, -12.5);
    EXPECT_EQ(p.drives, (std::vector<std::string>{"D=a", "E=b"}));
    EXPECT_EQ(words, std::vector<std::string>{"FILE"});
    EXPECT_EQ(p.palette, "p.pcx") << "a companion given with the option it needs";
    EXPECT_EQ(parsed.message, "");
}

TEST(CmdParse, HelpWinsOverEverythingElse) {
    Program p;
    // cmdParse looks through all of argv for --help before it handles any option, so the unknown
    // option is never reached.
    EXPECT_EQ(p.parse({"--frob", "--help"}).result, CmdResult::Help);
    EXPECT_EQ(p.parse({"--cars", "nan", "--help"}).result, CmdResult::Help);
}

TEST(CmdPrintable, ControlBytesAndHighBytesAreEscaped) {
    EXPECT_EQ(cmdPrintable("SKY.3DO"), "SKY.3DO");
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // \x07 escape.
    EXPECT_EQ(cmdPrintable("A\x1b]0;x\x07" "B"), "A\\x1B]0;x\\x07B");
    // The explicit length of 4 keeps the leading NUL, at which a plain C string would end.
    EXPECT_EQ(cmdPrintable(std::string("\0\x7f\xff\\", 4)), "\\x00\\x7F\\xFF\\");
}

} // namespace
