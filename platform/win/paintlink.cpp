/*
 * Carries one short notice between two processes of the same user over a Unix-domain stream socket
 * whose path is derived from the receiver's process id. The listening socket does not block, so a
 * receive call with nobody waiting returns at once. Receiving reads until the sender closes, then
 * leaves the decision to a check that works on the bytes alone. Sending gets no reply, so its
 * success means that the bytes were sent, not that the topic was accepted.
 */
#include "platform/win/paintlink.h"

#include "platform/win/instance.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A topic is a path or the no-car-file text; longer notices are refused.
constexpr size_t kMaxNotice = 4096;

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Listener and sender must arrive at the same name: for process 1234 both get paint-1234.sock in
// the runtime folder.
bool sessionPath(pid_t game, std::string& path, std::string* why) {
    std::string folder;
    if (!winRuntimeFolder(folder, why)) return false;
    path = folder + "/paint-" + std::to_string(game) + ".sock";
    return true;
}

} // namespace

// Overwrites out without closing what it held, so an open listener has to go through
// paintLinkClose first. On failure out is left untouched. The unlink comes before bind because
// bind refuses a path that already exists.
bool paintLinkListen(PaintLinkListener& out, std::string* why) {
    std::string path;
    if (!sessionPath(::getpid(), path, why)) return false;
    sockaddr_un addr{};
    if (!winSocketAddress(path, addr)) return fail(why, path + ": name too long for a socket");
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        // The text is built before the close, which may change errno.
        fail(why, path + ": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    out.fd = fd;
    out.path = path;
    return true;
}

void paintLinkClose(PaintLinkListener& listener) {
    if (listener.fd >= 0) {
        ::unlink(listener.path.c_str());
        ::close(listener.fd);
    }
    listener = PaintLinkListener{};
}

std::optional<std::string> paintLinkTopic(std::string_view message, bool sameUserPeer) {
    if (!sameUserPeer) return std::nullopt;
    const size_t serviceEnd = message.find('\0');
    if (serviceEnd == std::string_view::npos || message.substr(0, serviceEnd) != kPaintLinkService)
        return std::nullopt;
    const std::string_view rest = message.substr(serviceEnd + 1);
    const size_t topicEnd = rest.find('\0');
    // The second NUL must be the last byte: when rest is "a", NUL, "b", NUL, the first NUL is at
    // 1, and 1 + 1 is not the size 4.
    if (topicEnd == std::string_view::npos || topicEnd + 1 != rest.size()) return std::nullopt;
    const std::string_view topic = rest.substr(0, topicEnd);
    if (topic.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
    return std::string(topic);
}

std::optional<std::string> paintLinkReceive(const PaintLinkListener& listener) {
    const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool sameUser = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    std::string message;
    char buffer[1024];
    bool whole = false;
    // The limit covers the service name and both NULs too. It is tested before each read, so
    // message can reach 4096 + 1024 bytes at most.
    while (sameUser && message.size() <= kMaxNotice) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break; // a peer that stalls is not waited for
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only the peer's orderly close makes the notice whole; after a timeout or an error
            // the part already read is dropped.
            whole = n == 0;
            break;
        }
        message.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!whole || message.size() > kMaxNotice) return std::nullopt;
    return paintLinkTopic(message, sameUser);
}

std::string paintLinkPack(std::string_view service, std::string_view topic) {
    std::string message(service);
    message += '\0';
    message += topic;
    message += '\0';
    return message;
}

bool paintLinkNotify(pid_t game, std::string_view topic, std::string* why) {
    std::string path;
    if (!sessionPath(game, path, why)) return false;
    sockaddr_un addr{};
    if (!winSocketAddress(path, addr)) return fail(why, path + ": name too long for a socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(why, std::string("socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        fail(why, path + ": " + std::strerror(errno));
        ::close(fd);
        return false;
    }
    const bool sent = winSendAll(fd, paintLinkPack(kPaintLinkService, topic));
    ::close(fd);
    return sent || fail(why, path + ": the notice was not taken");
}
