/*
 * Locates the server settings, reads them up to a size limit and fills an FtpServer, or gives a
 * reason for refusing. The file is opened first and then checked through its descriptor, so owner
 * and mode belong to the very file that is read. Missing keys get defaults, except the host, which
 * must be present.
 */
#include "updater/settings.h"

#include "platform/fs/dosfs.h"
#include "platform/win/profile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxSettings = 16 * 1024;

} // namespace

std::string serverSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/merkpat/server.ini";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/merkpat/server.ini";
}

bool loadServerSettings(FtpServer& server, std::string& why) {
    const std::string path = serverSettingsPath();
    const int fd = fsOpenRegular(path, O_RDONLY);
    if (fd < 0) {
        why = path + ": " + fsErrorText(errno) + " (the update server is set there: [Server] Host=...)";
        return false;
    }
    struct stat st {};
    // The mask covers the group and other bits: mode 0600 passes, 0640 leaves 040 and is refused.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        why = path + ": holds a password, so it must be this user's alone (chmod 600)";
        return false;
    }
    std::string text(kMaxSettings, '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    // A failed read leaves an empty text, which then ends in the missing-host error below.
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    server.host = winProfileString(text, "Server", "Host", "", 255);
    server.port = winProfileInt(text, "Server", "Port", 21);
    server.user = winProfileString(text, "Server", "User", "update", 255);
    server.password = winProfileString(text, "Server", "Password", "", 255);
    if (server.host.empty() || server.port <= 0 || server.port > 65535) {
        why = path + ": no update server ([Server] Host= and a Port from 1 to 65535)";
        return false;
    }
    return true;
}
