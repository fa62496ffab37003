/*
 * Lets processes list each other's top windows and ask one to come to the front or close. Each
 * process leaves a record named after its pid in the runtime folder, and a record counts only
 * while the start time in it matches the running process. Requests travel as signals, SIGUSR1 for
 * front and SIGUSR2 for close; the handler passes each on as a byte in a pipe, which the owner
 * reads later in ordinary code. Registration comes first, as it sets up the pipe and the handlers.
 */
#include "platform/win/topwin.h"

#include "platform/win/instance.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxField = 259;
// Two full fields, 20 digits and three line ends come to 541 bytes, within this limit of 582.
constexpr size_t kMaxRecord = 2 * kMaxField + 64;
constexpr char kPrefix[] = "window-";

// Stays -1 until the first registration, then is kept for the life of the process, even after
// unregistering.
int requestPipe[2] = {-1, -1};
std::string ownRecord;

// Interrupts the program anywhere, so it makes just the one call to write, which is allowed in a
// handler, and restores errno for the code it interrupted.
void onRequestSignal(int signal) {
    const char byte = signal == SIGUSR2 ? 'c' : 'f';
    const int saved = errno;
    // The pipe does not block: when it is full the request is dropped instead of hanging the
    // process.
    [[maybe_unused]] const ssize_t n = ::write(requestPipe[1], &byte, 1);
    errno = saved;
}

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Field 22 of /proc/<pid>/stat (after the command name in parentheses):
// with the pid it names one process for as long as the system runs.
bool processStartTime(int pid, unsigned long long& start) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself hold blanks and parentheses, so the last closing one is the end
    // of it.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    const char* p = text.c_str() + close + 1;
    // p starts at the blank before field 3, and each step moves to the blank before the next
    // field; 19 steps lead to field 22.
    for (int field = 3; field < 22; ++field) {
        p = std::strchr(p + 1, ' ');
        if (!p) return false;
    }
    char* end = nullptr;
    start = std::strtoull(p + 1, &end, 10);
    return end != p + 1;
}

std::string recordPath(const std::string& folder, int pid) { return folder + "/" + kPrefix + std::to_string(pid); }

bool readRecord(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // One byte more than a record may have, so that a file that is too long shows as such instead
    // of being cut.
    char buffer[kMaxRecord + 1];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0 || static_cast<size_t>(n) > kMaxRecord) return false;
    text.assign(buffer, static_cast<size_t>(n));
    return true;
}

// The window of process id when its record is whole and names this very
// process (not an earlier one whose pid came round again).
bool liveWindow(const std::string& folder, int id, WinTopWindow& window) {
    std::string text, className, title;
    unsigned long long recorded = 0, running = 0;
    if (!readRecord(recordPath(folder, id), text) || !winParseTopWindowRecord(text, recorded, className, title))
        return false;
    if (!processStartTime(id, running) || running != recorded) return false;
    window = {id, className, title};
    return true;
}

// The record is checked just before the signal goes out, because SIGUSR1 and SIGUSR2 by default
// end a process that has no handler for them.
bool signalWindow(int id, int signal) {
    std::string folder;
    WinTopWindow window;
    if (!winRuntimeFolder(folder, nullptr) || !liveWindow(folder, id, window)) return false;
    return ::kill(id, signal) == 0;
}

} // namespace

std::string winPackTopWindowRecord(unsigned long long startTime, const std::string& className,
                                   const std::string& title) {
    const auto field = [](const std::string& text) {
        std::string out = text.substr(0, kMaxField);
        // A line end inside a title would add a fourth line, and the parser would refuse the
        // record.
        std::replace(out.begin(), out.end(), '\n', ' ');
        return out;
    };
    return std::to_string(startTime) + "\n" + field(className) + "\n" + field(title) + "\n";
}

// className and title are set only on success, but startTime may already have changed when the
// result is false.
bool winParseTopWindowRecord(const std::string& text, unsigned long long& startTime, std::string& className,
                             std::string& title) {
    if (text.size() > kMaxRecord) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Text after the last line end means the record was cut off, even if three lines came before
    // it.
    if (start != text.size() || lines.size() != 3) return false;
    const std::string& number = lines[0];
    // strtoull would also take blanks and a sign, so only digits are let through; 20 is the length
    // of the largest 64-bit number.
    if (number.empty() || number.size() > 20 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    errno = 0;
    startTime = std::strtoull(number.c_str(), nullptr, 10);
    // Twenty nines pass the length check but overflow, which strtoull reports as ERANGE.
    if (errno == ERANGE || lines[1].size() > kMaxField || lines[2].size() > kMaxField) return false;
    className = lines[1];
    title = lines[2];
    return true;
}

// May be called again, for instance with a new title: the record is replaced, and its fresh file
// time moves the window to the head of winTopWindows.
bool winRegisterTopWindow(const std::string& className, const std::string& title, std::string* why) {
    std::string folder;
    if (!winRuntimeFolder(folder, why)) return false;
    unsigned long long start = 0;
    if (!processStartTime(static_cast<int>(::getpid()), start)) return fail(why, "cannot read this process's start time");
    // Done once, and before the record is written: as soon as the record can be seen, others may
    // send signals.
    if (requestPipe[0] < 0) {
        if (::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail(why, std::string("pipe: ") + std::strerror(errno));
        struct sigaction action {};
        action.sa_handler = onRequestSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR1, &action, nullptr);
        ::sigaction(SIGUSR2, &action, nullptr);
    }
    // Written whole under a temporary name, so a reader never sees half a record.
    const std::string path = recordPath(folder, static_cast<int>(::getpid()));
    // The ending also hides the file from winTopWindows, which takes only digits after the prefix.
    const std::string temporary = path + ".new";
    const std::string text = winPackTopWindowRecord(start, className, title);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(why, temporary + ": " + std::strerror(errno));
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail(why, path + ": cannot be written");
    }
    ownRecord = path;
    return true;
}

// Removes the record only; the handlers stay, so a signal already on its way does not end the
// process.
void winUnregisterTopWindow() {
    if (!ownRecord.empty()) ::unlink(ownRecord.c_str());
    ownRecord.clear();
}

// The descriptor to watch for requests, or -1 before registration.
int winTopWindowRequests() { return requestPipe[0]; }

// Takes one request per call, so a caller reads until none comes back.
WinWindowRequest winReadTopWindowRequest() {
    char byte = 0;
    if (requestPipe[0] < 0 || ::read(requestPipe[0], &byte, 1) != 1) return WinWindowRequest::none;
    return byte == 'c' ? WinWindowRequest::close : WinWindowRequest::front;
}

std::vector<WinTopWindow> winTopWindows() {
    std::string folder;
    if (!winRuntimeFolder(folder, nullptr)) return {};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    struct Entry {
        WinTopWindow window;
        timespec registered;
    };
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0) continue;
        const std::string digits = name.substr(sizeof kPrefix - 1);
        // Nine digits always fit an int, so atoi cannot overflow.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int id = std::atoi(digits.c_str());
        struct stat st {};
        Entry found{};
        if (::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A record that fails here is deleted only when no process has its id. If the id now
        // belongs to another program, the file is just skipped.
        if (!liveWindow(folder, id, found.window)) {
            // Left by a program that ended without unregistering.
            if (::kill(id, 0) != 0 && errno == ESRCH) ::unlink((folder + "/" + name).c_str());
            continue;
        }
        found.registered = st.st_mtim;
        entries.push_back(found);
    }
    ::closedir(dir);
    // The latest registration comes first; equal times fall back to the lower id, so the order is
    // fixed.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.registered.tv_sec != b.registered.tv_sec) return a.registered.tv_sec > b.registered.tv_sec;
        if (a.registered.tv_nsec != b.registered.tv_nsec) return a.registered.tv_nsec > b.registered.tv_nsec;
        return a.window.id < b.window.id;
    });
    std::vector<WinTopWindow> windows;
    for (const Entry& entry : entries) windows.push_back(entry.window);
    return windows;
}

bool winTopWindowExists(int id) {
    std::string folder;
    WinTopWindow window;
    return winRuntimeFolder(folder, nullptr) && liveWindow(folder, id, window);
}

// True means that the signal was sent, not that the window has acted on it.
bool winBringTopWindowToFront(int id) { return signalWindow(id, SIGUSR1); }

bool winCloseTopWindow(int id) { return signalWindow(id, SIGUSR2); }
