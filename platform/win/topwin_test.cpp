/*
 * Exercises the window registry against a throwaway runtime folder, with this process and a forked
 * child in the role of registered programs. The fixture points TORVA_RUNTIME_DIR at the folder
 * before a test registers, and unregisters before deleting it, so tests share no records. Requests
 * go out to the test's own pid and are read back through the request pipe. The record format is
 * checked apart from this, on plain strings.
 */
#include "platform/win/topwin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A private runtime folder of the test's own.
class TopWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid in the name keeps test processes that run at the same time apart.
        folder = fs::temp_directory_path() / ("topwin-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Replaces the mode the umask gave, so group and others have no access.
        fs::permissions(folder, fs::perms::owner_all);
        ::setenv("TORVA_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override {
        // Comes first, while the variable and the folder its record lives in still exist.
        winUnregisterTopWindow();
        ::unsetenv("TORVA_RUNTIME_DIR");
        fs::remove_all(folder);
    }
    // Field 22 of the stat line, the process's start time. Field 2 is the program name in
    // parentheses and may itself hold spaces or brackets, so counting starts after the last ')':
    // the rest begins at field 3 and 19 cuts reach field 22.
    static unsigned long long startTime(int pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string rest = text.substr(text.rfind(')') + 2);
        for (int field = 3; field < 22; ++field) rest = rest.substr(rest.find(' ') + 1);
        return std::stoull(rest);
    }
    void writeRecord(int pid, const std::string& text) const {
        std::ofstream(folder / ("window-" + std::to_string(pid))) << text;
    }
    // Waits up to two seconds, so a request that does not arrive fails the expectation as none and
    // does not hang the test.
    static WinWindowRequest nextRequest() {
        pollfd p{winTopWindowRequests(), POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return WinWindowRequest::none;
        return winReadTopWindowRequest();
    }
    fs::path folder;
};

TEST_F(TopWindows, ARegisteredWindowIsListedAndTakesRequests) {
    std::string why;
    ASSERT_TRUE(winRegisterTopWindow("VorWinMain", "Torva", &why)) << why;
    const std::vector<WinTopWindow> windows = winTopWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, ::getpid());
    EXPECT_EQ(windows[0].className, "VorWinMain");
    EXPECT_EQ(windows[0].title, "Torva");
    EXPECT_TRUE(winTopWindowExists(::getpid()));

    ASSERT_TRUE(winBringTopWindowToFront(::getpid()));
    EXPECT_EQ(nextRequest(), WinWindowRequest::front);
    ASSERT_TRUE(winCloseTopWindow(::getpid()));
    EXPECT_EQ(nextRequest(), WinWindowRequest::close);
    // Read without polling first: both requests are taken, and an empty pipe has to give none at
    // once.
    EXPECT_EQ(winReadTopWindowRequest(), WinWindowRequest::none);

    winUnregisterTopWindow();
    EXPECT_TRUE(winTopWindows().empty());
    EXPECT_FALSE(winTopWindowExists(::getpid()));
}

TEST_F(TopWindows, RecordsOfEndedOrOtherProcessesAreNotWindows) {
    // A child that runs until killed stands for another program.
    const pid_t child = ::fork();
    // The child must not return into the test body; _exit also skips the exit handlers and
    // buffered output copied from the parent.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeRecord(child, winPackTopWindowRecord(startTime(child), "VorWinMain", "Other"));
    ASSERT_EQ(winTopWindows().size(), 1u);
    EXPECT_EQ(winTopWindows()[0].title, "Other");

    // The same pid with another start time is another process: never signalled.
    writeRecord(child, winPackTopWindowRecord(startTime(child) + 1, "VorWinMain", "Other"));
    EXPECT_TRUE(winTopWindows().empty());
    EXPECT_FALSE(winCloseTopWindow(child));
    EXPECT_TRUE(fs::exists(folder / ("window-" + std::to_string(child)))); // its process still runs

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The waitpid above matters: a killed child that is not yet reaped still has its pid and a
    // /proc entry.
    EXPECT_TRUE(winTopWindows().empty());
    EXPECT_FALSE(fs::exists(folder / ("window-" + std::to_string(child)))); // left behind: removed
}

TEST(TopWindowRecord, OnlyWholeRecordsRead) {
    // One character over the limit of 259.
    const std::string longField(260, 'x');
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {"123\nVorWinMain\nTorva\n", true},
        {"123\n\n\n", true},
        {"123\nVorWinMain\nTorva", false},       // cut short
        {"123\nVorWinMain\n", false},
        {"123\nVorWinMain\nTorva\nmore\n", false},
        {"-1\nVorWinMain\nTorva\n", false},
        {"\nVorWinMain\nTorva\n", false},
        {"99999999999999999999\nA\nB\n", false}, // over 64 bits
        {"1\n" + longField + "\nB\n", false},
    };
    for (const auto& t : cases) {
        unsigned long long start = 0;
        std::string className, title;
        EXPECT_EQ(winParseTopWindowRecord(t.text, start, className, title), t.read) << t.text;
    }
    unsigned long long start = 0;
    std::string className, title;
    // Packing has to make fields that read back: the line break in the class becomes a space, as
    // it would otherwise start a new field, and the title of 260 is cut to 259.
    ASSERT_TRUE(winParseTopWindowRecord(winPackTopWindowRecord(77, "A\nB", longField), start, className, title));
    EXPECT_EQ(start, 77u);
    EXPECT_EQ(className, "A B");
    EXPECT_EQ(title, std::string(259, 'x'));
}

} // namespace
