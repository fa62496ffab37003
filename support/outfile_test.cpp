/*
 * Checks that a tool's output file appears whole or not at all. Each test works in its own
 * temporary folder, saves through the outfile functions, and then compares both the target's text
 * and the list of names in the folder, because a leftover temporary file is as much a failure as a
 * damaged target. Failures are provoked with real system means: odd targets, a file-size limit and
 * signals sent to a child process.
 */
#include "support/outfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class OutFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/torva-outfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty text.
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder: no temporary file may be left behind.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Only a view: text must outlive it. A temporary string in the call's arguments does, as it
    // lives until the full expression ends.
    static std::span<const uint8_t> bytes(const std::string& text) {
        return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    }

    fs::path dir;
};

TEST_F(OutFileTest, AWholeWriteReplacesTheTargetAndLeavesNothingElse) {
    put("OUT.DAT", "old");
    // A temporary file named simply after the target would overwrite this one; the unique name
    // leaves it alone.
    put("OUT.DAT.tmp", "a user's file");
    std::string why;
    ASSERT_TRUE(outFileSave((dir / "OUT.DAT").string(), bytes("new bytes"), &why)) << why;
    EXPECT_EQ(get("OUT.DAT"), "new bytes");
    EXPECT_EQ(get("OUT.DAT.tmp"), "a user's file");
    EXPECT_EQ(names(), (std::vector<std::string>{"OUT.DAT", "OUT.DAT.tmp"}));
}

TEST_F(OutFileTest, SomethingOtherThanAFileAtTheTargetIsRefusedBeforeWriting) {
    fs::create_directory(dir / "FOLDER");
    ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
    const struct {
        std::string target;
        const char* why;
    } rows[] = {
        {(dir / "FOLDER").string(), "Is a directory"},
        {(dir / "PIPE").string(), "not a regular file"},
        {"/dev/full", "not a regular file"},
        {(dir / "NO" / "OUT.DAT").string(), "No such file or directory"},
        {(dir / std::string(300, 'x')).string(), "File name too long"},
    };
    // The rows fail at different stages. The folder, the pipe and the device are turned away by
    // stat, without an open that could block on the pipe. The missing folder fails when the
    // temporary file is created. The 300-character name gets as far as the rename, as the
    // temporary name is short, so the final list of names also shows that this file was removed.
    for (const auto& row : rows) {
        std::string why;
        EXPECT_FALSE(outFileSave(row.target, bytes("x"), &why)) << row.target;
        EXPECT_EQ(why, row.why) << row.target;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"FOLDER", "PIPE"}));
}

TEST_F(OutFileTest, AFailedWriteOrAnAbandonedFileLeavesTheOldTarget) {
    put("OUT.DAT", "old");
    OutFile file;
    std::string why;
    ASSERT_TRUE(outFileBegin(file, (dir / "OUT.DAT").string(), &why));
    outFileWrite(file, "part", 4);
    // No write failed here; ok false alone makes outFileEnd drop the temporary file.
    EXPECT_FALSE(outFileEnd(file, false, &why));
    EXPECT_EQ(get("OUT.DAT"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.DAT"});

    // A full disc: past the file-size limit the system refuses bytes
    // (SIGXFSZ ignored, so the write just fails).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ would end the test process. Ignored, it lets write return
    // EFBIG.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so the process may raise it again. Of the 5000 bytes the first
    // 1000 fit; the write of the rest fails, and that error must survive until outFileEnd.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = outFileSave((dir / "OUT.DAT").string(), bytes(std::string(5000, 'n')), &why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal action belong to the whole process, so both are put back before the checks.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "File too large");
    EXPECT_EQ(get("OUT.DAT"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"OUT.DAT"});
}

} // namespace

// A run ended by a signal midway leaves the old target and no temporary file
// beside it, for each of the signals that end a program.
TEST_F(OutFileTest, ARunEndedBySignalLeavesTheOldTargetAlone) {
    put("OUT.WAV", "old");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // The signal must end a process, so a child takes it. The parent reads the outcome from
        // the wait status and the folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutFile file;
            std::string why;
            // _exit skips the exit handlers and stream buffers copied from the parent. Codes 3 and
            // 4 tell a failed begin from a signal that did not end the child.
            if (!outFileBegin(file, (dir / "OUT.WAV").string(), &why)) ::_exit(3);
            outFileWrite(file, "half", 4);
            // outFileEnd is not reached, so only the signal handler can remove the temporary file.
            std::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The handler restores the default action and raises the signal again, so the child counts
        // as killed by it rather than as having exited.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(get("OUT.WAV"), "old") << signal;
        EXPECT_EQ(names(), std::vector<std::string>{"OUT.WAV"}) << signal;
    }
}
