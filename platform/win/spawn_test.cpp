#include "platform/win/spawn.h"

#include <gtest/gtest.h>

namespace {

TEST(Spawn, CommandLinesSplitAsAWindowsProgramSplitsThem) {
    using V = std::vector<std::string>;
    const struct {
        const char* line;
        V args;
    } cases[] = {
        {"", V{}},
        {"  SETUP.EXE   /Q\t-r ", V{"SETUP.EXE", "/Q", "-r"}},
        {"\"C:\\MY GAMES\\G.EXE\" -x", V{"C:\\MY GAMES\\G.EXE", "-x"}},
        {"a\\\\b c\\d", V{"a\\\\b", "c\\d"}},            // backslashes not before a quote stay
        {"\"a\\\"b\" c", V{"a\"b", "c"}},                // \" is a quote
        {"\"a\\\\\" b", V{"a\\", "b"}},                  // \\" is one backslash and the quote ends
        {"x\"y z\"w", V{"xy zw"}},                       // quotes group inside a word
        {"\"a\"\"b\"", V{"a\"b"}},                       // "" inside quotes
        {"; rm -rf / &", V{";", "rm", "-rf", "/", "&"}}, // no shell: these are words
    };
    for (const auto& t : cases) EXPECT_EQ(winSplitCommandLine(t.line), t.args) << t.line;
}

TEST(Spawn, AProgramsStatusTimeOutAndTermination) {
    WinProcess p;
    int code = -1;
    ASSERT_TRUE(winCreateProcess({"/bin/sh", "-c", "exit 3"}, p, nullptr));
    EXPECT_EQ(winWaitProcess(p, 5000, &code), WinWait::finished);
    EXPECT_EQ(code, 3);
    ASSERT_TRUE(winCreateProcess({"/bin/sleep", "10"}, p, nullptr));
    EXPECT_EQ(winWaitProcess(p, 50, &code), WinWait::timeout);
    winTerminateProcess(p);
    EXPECT_EQ(p.pid, -1);
    std::string why;
    EXPECT_FALSE(winCreateProcess({"/no/such/program"}, p, &why));
    EXPECT_FALSE(why.empty());
}

TEST(Spawn, AProgramStartsInTheFolderGiven) {
    WinProcess p;
    int code = -1;
    // The status says whether the program runs in /tmp.
    ASSERT_TRUE(winCreateProcess({"/bin/sh", "-c", "[ \"$(pwd -P)\" = \"$(cd /tmp && pwd -P)\" ]"}, p, nullptr, "/tmp"));
    EXPECT_EQ(winWaitProcess(p, 5000, &code), WinWait::finished);
    EXPECT_EQ(code, 0);
    std::string why;
    EXPECT_FALSE(winCreateProcess({"/bin/sh", "-c", "exit 0"}, p, &why, "/no/such/folder"));
    EXPECT_FALSE(why.empty());
}

} // namespace
