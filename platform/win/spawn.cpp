// Processes for the programs that start others (the updater's unpacking and
// its scripts' programs, restart commands). posix_spawn with the standard
// streams inherited; waiting polls waitpid in 10 ms steps up to the limit.
#include "platform/win/spawn.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The child is given the caller's environment unchanged.
extern char** environ;

bool winCreateProcess(const std::vector<std::string>& argv, WinProcess& process, std::string* why,
                      const std::string& folder) {
    if (argv.empty() || argv[0].empty()) {
        if (why) *why = "no program";
        return false;
    }
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call; posix_spawn takes char*
    // but does not change the text.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // The folder change takes place in the child, so the caller's own folder stays, and a relative
    // argv[0] is looked up from the new one.
    int error = folder.empty() ? 0 : ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // posix_spawn returns its error number instead of setting errno.
    if (error == 0) error = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (why) *why = std::strerror(error);
        return false;
    }
    process.pid = pid;
    return true;
}

WinWait winWaitProcess(WinProcess& process, uint32_t ms, int* exitCode) {
    if (process.pid <= 0) return WinWait::failed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(process.pid, &status, WNOHANG);
        if (done == process.pid) {
            // Once reaped, the id may be given to another process; -1 keeps later calls from
            // waiting for or killing that one.
            process.pid = -1;
            // A program ended by signal 9 gives 137.
            if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return WinWait::finished;
        }
        if (done < 0 && errno != EINTR) {
            process.pid = -1;
            return WinWait::failed;
        }
        // Tested after the poll, so ms = 0 still checks once. On a timeout the pid is kept for
        // another wait or a terminate.
        if (std::chrono::steady_clock::now() >= until) return WinWait::timeout;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void winTerminateProcess(WinProcess& process) {
    if (process.pid <= 0) return;
    ::kill(process.pid, SIGKILL);
    // The wait may block because SIGKILL cannot be caught; it also clears the zombie.
    int status = 0;
    while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    process.pid = -1;
}

std::vector<std::string> winSplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            // Backslashes are counted first, since their meaning depends on whether a quote
            // follows.
            size_t slashes = 0;
            while (i < n && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote.
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"'; // "" inside quotes is a literal quote
                    ++i;
                } else {
                    // The quote itself is not copied, so a bare "" yields an empty argument.
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                // The character after the backslashes may be a blank that ends the argument, so it
                // is tested again.
                if (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}
