/*
 * Decides whether this process becomes the one copy on a home tree, with a file lock for ownership
 * and a Unix-domain socket for messages. winClaimInstance finds the runtime folder, names both
 * files from the home's device and inode, and either takes the lock and listens or sends its words
 * to the lock's holder. The holder collects them with winReceiveHandedWords, one connection per
 * call, and gives the tree up with winReleaseInstance. Packing and parsing share the caps below,
 * so both ends agree on the largest message.
 */
#include "platform/win/instance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxWords = 100;
constexpr size_t kMaxWordLength = 259;
// The extra 1 is each word's NUL, so a full message is 100 * 260 = 26000 bytes.
constexpr size_t kMaxMessage = kMaxWords * (kMaxWordLength + 1);

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// A folder of this user that nobody else may enter.
bool privateFolder(const std::string& path, std::string* why) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(why, path + ": " + std::strerror(errno));
    // lstat looks at the path itself, so a symbolic link is refused even when it points to a good
    // folder.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fail(why, path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return fail(why, path + ": not a private folder of this user");
    return true;
}

} // namespace

bool winRuntimeFolder(std::string& folder, std::string* why) {
    if (const char* own = std::getenv("TORVA_RUNTIME_DIR"); own && *own) {
        folder = own;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        folder = std::string(xdg) + "/torva";
        // The XDG folder must itself be private, or the one in /tmp is used; its reason goes to
        // parentWhy so that why reports only on the final choice.
        std::string parentWhy;
        if (!privateFolder(xdg, &parentWhy)) folder = "/tmp/torva-" + std::to_string(::getuid());
    } else {
        folder = "/tmp/torva-" + std::to_string(::getuid());
    }
    return privateFolder(folder, why);
}

bool winSocketAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // An equal size is refused too, because the NUL copied below needs the last byte.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool winSendAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

bool handTo(const std::string& path, const std::vector<std::string>& words, std::string* why) {
    sockaddr_un addr{};
    if (!winSocketAddress(path, addr)) return fail(why, path + ": name too long for a socket");
    const std::string message = winPackHandedWords(words);
    // The first copy may still be starting: try for about two seconds.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // The holder takes the lock before its socket listens, so connect can fail in between; 40
        // tries with 50 ms pauses give the two seconds.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail(why, std::string("socket: ") + std::strerror(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            // The close after the send is what marks the end of the message for the receiver.
            const bool ok = winSendAll(fd, message);
            ::close(fd);
            return ok || fail(why, path + ": the running copy did not take the command line");
        }
        ::close(fd);
        const timespec pause{0, 50 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return fail(why, path + ": the running copy does not answer");
}

} // namespace

WinClaim winClaimInstance(const std::string& homeDir, const std::vector<std::string>& words,
                          WinInstance& out, std::string* why) {
    struct stat home {};
    if (::stat(homeDir.c_str(), &home) != 0) {
        fail(why, homeDir + ": " + std::strerror(errno));
        return WinClaim::Failed;
    }
    std::string folder;
    if (!winRuntimeFolder(folder, why)) return WinClaim::Failed;
    const std::string base = folder + "/home-" + std::to_string(home.st_dev) + "-" + std::to_string(home.st_ino);
    // The lock lasts as long as this open file, so O_CLOEXEC keeps a child program from inheriting
    // it and holding the tree after this copy ends.
    const int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        fail(why, base + ".lock: " + std::strerror(errno));
        return WinClaim::Failed;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        if (errno != EWOULDBLOCK) {
            fail(why, base + ".lock: " + std::strerror(errno));
            return WinClaim::Failed;
        }
        return handTo(base + ".sock", words, why) ? WinClaim::Handed : WinClaim::Failed;
    }
    // Holding the lock, any socket left by an earlier copy is stale.
    const std::string path = base + ".sock";
    ::unlink(path.c_str());
    sockaddr_un addr{};
    // Non-blocking, so that winReceiveHandedWords returns at once when no copy is waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || !winSocketAddress(path, addr) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        fail(why, path + ": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        ::close(lock);
        return WinClaim::Failed;
    }
    out.lockFd = lock;
    out.listenFd = fd;
    out.socketPath = path;
    return WinClaim::First;
}

std::vector<std::string> winReceiveHandedWords(const WinInstance& instance) {
    const int fd = ::accept4(instance.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return {};
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return {};
    }
    std::string message;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break; // a sender that stalls loses its words
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // Only the sender's close completes a message; a timeout, an error or too many bytes drops
        // everything received.
        if (n <= 0) {
            if (n == 0) {
                ::close(fd);
                return winParseHandedWords(message);
            }
            break;
        }
        message.append(buffer, static_cast<size_t>(n));
        if (message.size() > kMaxMessage) break;
    }
    ::close(fd);
    return {};
}

std::string winPackHandedWords(const std::vector<std::string>& words) {
    std::string message;
    for (size_t i = 0; i < words.size() && i < kMaxWords; ++i) {
        const std::string_view w(words[i]);
        // Cuts at the first NUL or at 259 characters, since a NUL inside a word would read back as
        // two words; without one, find gives npos and min picks 259.
        message += w.substr(0, std::min(kMaxWordLength, w.find('\0')));
        message += '\0';
    }
    return message;
}

// For example "a", NUL, NUL, "b" gives a and an empty word; b has no terminator and is dropped.
std::vector<std::string> winParseHandedWords(std::string_view message) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < message.size() && words.size() < kMaxWords) {
        const size_t end = message.find('\0', start);
        if (end == std::string_view::npos) break;
        words.emplace_back(message.substr(start, std::min(end - start, kMaxWordLength)));
        start = end + 1;
    }
    return words;
}

void winReleaseInstance(WinInstance& instance) {
    if (instance.listenFd >= 0) {
        ::unlink(instance.socketPath.c_str());
        ::close(instance.listenFd);
    }
    // The lock goes last: released earlier, a new copy could bind the same path and have its
    // socket removed by the unlink above.
    if (instance.lockFd >= 0) ::close(instance.lockFd);
    instance = WinInstance{};
}
