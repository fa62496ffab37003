#include "platform/win/profile.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("winprofile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        winSetSystemRoot(root_.string());
    }
    void TearDown() override {
        winSetSystemRoot("");
        std::filesystem::remove_all(root_);
    }
    void write(const char* text) { std::ofstream(root_ / "WIN.INI") << text; }
    std::filesystem::path root_;
};

} // namespace

TEST_F(Profile, KeysAreFoundInTheirSectionWithoutCase) {
    write("[Desktop]\nKeyboardDelay=9\n; KeyboardDelay=7\n[windows]\n  keyboarddelay = 1 \nSpeed=x\n"
          "Big=99999999999\n");
    struct Case {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Windows", "KeyboardDelay", 1}, // the [windows] one, not [Desktop]'s
        {"Desktop", "KeyboardDelay", 9},
        {"Windows", "Speed", 0},         // not a number
        {"Windows", "Missing", 2},       // the fallback
        {"Other", "KeyboardDelay", 2},
        {"Windows", "Big", 2147483647},  // clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(winGetProfileInt(c.section, c.key, 2), c.expected) << c.section << " " << c.key;
}

TEST(ProfileText, LinesWithoutAnEndOrWithCarriageReturnsAreRead) {
    EXPECT_EQ(winProfileInt("[Windows]\r\nKeyboardDelay=3\r\n", "Windows", "KeyboardDelay", 2), 3);
    EXPECT_EQ(winProfileInt("[Windows]\nKeyboardDelay=-1", "Windows", "KeyboardDelay", 2), -1);
    EXPECT_EQ(winProfileInt("[Windows\nKeyboardDelay=1", "Windows", "KeyboardDelay", 2), 2) << "no section";
    EXPECT_EQ(winProfileInt("", "Windows", "KeyboardDelay", 2), 2);
}

TEST_F(Profile, NoFileOrNoSystemRootGivesTheFallback) {
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 2);
    write("[Windows]\nKeyboardDelay=0\n");
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 0);
    winSetSystemRoot("");
    EXPECT_EQ(winGetProfileInt("Windows", "KeyboardDelay", 2), 2);
}
