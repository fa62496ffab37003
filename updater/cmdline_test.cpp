/*
 * Checks parseMerkPatCommand with one table that covers the wizard, single-product and restart
 * forms. Each row gives a command line and every field expected from it, so a value that strays
 * into a field of another mode fails too. The loop parses each row anew and compares with EXPECT,
 * so one bad row does not hide the rest.
 */
#include "updater/cmdline.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, EachFormPicksItsMode) {
    using M = MerkPatCommand;
    const struct {
        const char* line;
        M::Mode mode;
        const char* installPath;
        bool quiet;
        const char* title;
        const char* windowClass;
        const char* restart;
    } cases[] = {
        {"", M::wizard, "", false, "", "", ""},
        {"   ", M::wizard, "", false, "", "", ""},
        {"/i:C:\\GAMES\\X\\ -quiet", M::singleProduct, "C:\\GAMES\\X\\", true, "", "", ""},
        {"  /i:C:\\GAMES\\X\\", M::singleProduct, "C:\\GAMES\\X\\", false, "", "", ""},
        {"/i:\"C:\\MY GAMES\\X\\\" -quiet", M::singleProduct, "C:\\MY GAMES\\X\\", true, "", "", ""},
        {"/i: C:\\X\\", M::singleProduct, " C:\\X\\", false, "", "", ""}, // a blank after the colon: the whole text
        {"/i:C:\\X\\ -quieter", M::singleProduct, "C:\\X\\", false, "", "", ""},
        {"/I:C:\\X\\", M::restart, "", false, "I:C:\\X\\", "", ""}, // case-sensitive: the restart form
        {"xGame/GameClass/C:\\G\\/C:\\G\\GAME.EXE -r", M::restart, "C:\\G\\", false, "Game", "GameClass",
         "C:\\G\\GAME.EXE -r"},
        {"xTitle  /Class /P  /", M::restart, "P", false, "Title", "Class", ""},
    };
    for (const auto& t : cases) {
        const MerkPatCommand c = parseMerkPatCommand(t.line);
        // The line is streamed into every failure message, since the loop alone would not tell
        // which row failed.
        EXPECT_EQ(c.mode, t.mode) << t.line;
        EXPECT_EQ(c.installPath, t.installPath) << t.line;
        EXPECT_EQ(c.quiet, t.quiet) << t.line;
        EXPECT_EQ(c.title, t.title) << t.line;
        EXPECT_EQ(c.windowClass, t.windowClass) << t.line;
        EXPECT_EQ(c.restartCommand, t.restart) << t.line;
    }
}

} // namespace
