/*
 * Runs the colour-depth check against a registry made of folders under the temporary directory,
 * where a key is a folder and a value is a file holding its raw bytes. Message boxes take their
 * answers from a script and are read back from a log. The last test questions the registry reader
 * directly, without the fixture.
 */
#include "shell/colordepth.h"

#include "platform/win/msgbox.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ColorDepthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's trees.
        root = fs::temp_directory_path() / ("colordepth-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "registry/HKEY_CURRENT_CONFIG/Display/Settings");
        winSetSystemRoot(root.string());
        winResetMessageBoxes();
    }
    void TearDown() override {
        // The root outlives the test, so it is taken off this folder before the folder is deleted.
        winSetSystemRoot("");
        fs::remove_all(root);
    }
    void setValue(const std::string& bytes) {
        std::ofstream(root / "registry/HKEY_CURRENT_CONFIG/Display/Settings/BitsPerPixel", std::ios::binary)
            << bytes;
    }
    fs::path root;
};

// The size counts as well as the digit: "8" alone is one byte and warns, while "8 " has two and
// passes. The explicit lengths keep the zero byte, at which a string built from a plain literal
// would end.
TEST_F(ColorDepthTest, TheTextEightIs256ColoursAnythingElseWarns) {
    const struct {
        std::string value;
        int result;
        size_t boxes;
    } cases[] = {
        {std::string("8\0", 2), 1, 0}, {"8 ", 1, 0}, {"8", 0, 1}, {"16", 0, 1}, {std::string("32\0", 3), 0, 1},
    };
    for (const auto& c : cases) {
        // Without this the boxes of earlier rows would be counted again.
        winResetMessageBoxes();
        setValue(c.value);
        EXPECT_EQ(CheckColorDepth(), c.result) << c.value;
        ASSERT_EQ(winMessageBoxLog().size(), c.boxes) << c.value;
        if (c.boxes) {
            EXPECT_EQ(winMessageBoxLog()[0].buttons, WinButtons::ok);
        }
    }
}

TEST_F(ColorDepthTest, AMissingValueAsksRetryOrCancel) {
    // Retry makes the check read once more, still without a value, and Cancel then ends it with 1,
    // hence two boxes.
    winScriptMessageBoxAnswer(winIdRetry);
    winScriptMessageBoxAnswer(winIdCancel);
    EXPECT_EQ(CheckColorDepth(), 1);
    ASSERT_EQ(winMessageBoxLog().size(), 2u);
    EXPECT_EQ(winMessageBoxLog()[0].buttons, WinButtons::retryCancel);
    EXPECT_EQ(winMessageBoxLog()[0].caption, "ZOLT Zaruzu : video color depth error");
    // A value longer than the 4-byte buffer counts as unreadable.
    winResetMessageBoxes();
    setValue("88888");
    winScriptMessageBoxAnswer(winIdCancel);
    EXPECT_EQ(CheckColorDepth(), 1);
    EXPECT_EQ(winMessageBoxLog().size(), 1u);
}

TEST(Registry, KeyPartsThatLeaveTheRootAreRefused) {
    winSetSystemRoot("/tmp");
    // Joined to /tmp as it stands, this key would climb out of the root and reach /etc/passwd.
    EXPECT_FALSE(winRegQueryValue("HKEY_CURRENT_CONFIG", "..\\..\\etc", "passwd", 4096));
    EXPECT_FALSE(winRegQueryValue("..", "x", "y", 4));
    EXPECT_FALSE(winRegQueryValue("HKEY_CURRENT_CONFIG", "Display\\\\Settings", "BitsPerPixel", 4));
    EXPECT_FALSE(winRegQueryValue("HKEY_CURRENT_CONFIG", "Display", "a/b", 4));
    winSetSystemRoot("");
    EXPECT_FALSE(winRegQueryValue("HKEY_CURRENT_CONFIG", "Display\\Settings", "BitsPerPixel", 4));
}

} // namespace
