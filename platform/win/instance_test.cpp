/*
 * Checks claiming, handing over and releasing a home tree with real locks and sockets under a
 * temporary folder, and the wire form of the words by itself. Both copies live in one process and
 * one thread: each open of the lock file is locked separately, and a handed message waits in the
 * socket until the test receives it.
 */
#include "platform/win/instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The pid in the folder name keeps test processes running side by side apart. TORVA_RUNTIME_DIR
// belongs to the whole process, so it is set before each test and removed afterwards.
class InstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("instance-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "homeA");
        fs::create_directories(root / "homeB");
        // Not created here, so the first claim has to make it, which lets the test check its 0700
        // mode.
        runtime = root / "run";
        ::setenv("TORVA_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TORVA_RUNTIME_DIR");
        fs::remove_all(root);
    }
    fs::path root, runtime;
};

TEST_F(InstanceTest, ASecondCopyOnTheSameTreeHandsOverItsWordsAnotherTreeRuns) {
    WinInstance first, other, second;
    std::string why;
    ASSERT_EQ(winClaimInstance((root / "homeA").string(), {"torva"}, first, &why), WinClaim::First) << why;
    EXPECT_EQ(fs::status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_EQ(winClaimInstance((root / "homeB").string(), {"torva"}, other, &why), WinClaim::First) << why;

    const std::vector<std::string> words = {"torva", "C:\\SAVED\\my race.rac", "", std::string(300, 'x')};
    EXPECT_EQ(winClaimInstance((root / "homeA").string(), words, second, &why), WinClaim::Handed) << why;
    // A handed claim leaves its out argument untouched.
    EXPECT_EQ(second.lockFd, -1);
    const std::vector<std::string> got = winReceiveHandedWords(first);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "C:\\SAVED\\my race.rac");
    EXPECT_EQ(got[2], "");
    EXPECT_EQ(got[3], std::string(259, 'x'));
    EXPECT_TRUE(winReceiveHandedWords(other).empty()); // nothing waiting there

    // Once the first copy has gone, the tree is free again.
    winReleaseInstance(first);
    WinInstance again;
    EXPECT_EQ(winClaimInstance((root / "homeA").string(), {"torva"}, again, &why), WinClaim::First) << why;
    winReleaseInstance(again);
    winReleaseInstance(other);
}

TEST_F(InstanceTest, ARuntimeFolderOthersCanEnterOrAMissingHomeIsRefused) {
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0755);
    WinInstance instance;
    std::string why;
    // Mode 0755 leaves 055 under the mask 077, access for group and others, so the folder is
    // refused.
    EXPECT_EQ(winClaimInstance((root / "homeA").string(), {"torva"}, instance, &why), WinClaim::Failed);
    EXPECT_NE(why.find("not a private folder"), std::string::npos) << why;
    ::chmod(runtime.c_str(), 0700);
    EXPECT_EQ(winClaimInstance((root / "missing").string(), {"torva"}, instance, &why), WinClaim::Failed);
    EXPECT_EQ(instance.lockFd, -1);
}

} // namespace

namespace {

TEST(HandedWords, PackedWordsReadBackAndTheReaderKeepsItsCaps) {
    const std::vector<std::string> words = {"torva", "", "C:\\a b.rac", std::string(300, 'y')};
    const std::vector<std::string> back = winParseHandedWords(winPackHandedWords(words));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[2], "C:\\a b.rac");
    EXPECT_EQ(back[3].size(), 259u);
    // The length 7 keeps the NUL inside the string; the second word has no terminator, so only the
    // first comes back.
    EXPECT_EQ(winParseHandedWords(std::string("one\0two", 7)), std::vector<std::string>{"one"});
    std::string many;
    // The words run from w0 to w149, and the reader stops after w99.
    for (int i = 0; i < 150; ++i) many += "w" + std::to_string(i) + '\0';
    EXPECT_EQ(winParseHandedWords(many).size(), 100u);
}

} // namespace
