/*
 * Keeps registry keys as folders and values as files below one root folder. Each operation first
 * has keyFolder turn the key into a host path; an empty path means the key is refused, and callers
 * report that as missing or failed. Nothing is cached, so a call sees the disk as it is at that
 * moment. The shared state is the root and the switch that makes key creation fail.
 */
#include "platform/win/registry.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemRoot;
// Read by winRegCreateKey alone; values can still be set in keys that exist.
bool refuseCreate = false;

// One path part: no separators, not empty, "." or "..".
bool safePart(std::string_view part) {
    // A NUL would end the path early at c_str(), and a different file would be used than the one
    // named.
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

// The host folder of a key, or empty when a part is not a safe name.
std::string keyFolder(std::string_view rootKey, std::string_view subKey) {
    // For root key R and sub key A\B the result is <root>/registry/R/A/B.
    if (systemRoot.empty() || !safePart(rootKey)) return {};
    std::string path = systemRoot + "/registry/" + std::string(rootKey);
    size_t start = 0;
    for (;;) {
        const size_t end = subKey.find('\\', start);
        const std::string_view part = subKey.substr(start, end == std::string_view::npos ? end : end - start);
        // An empty sub key, a doubled backslash or one at the end yields an empty part, so the
        // whole key is refused.
        if (!safePart(part)) return {};
        path += "/" + std::string(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return path;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void winSetSystemRoot(const std::string& root) { systemRoot = root; }
const std::string& winSystemRoot() { return systemRoot; }

std::optional<std::vector<uint8_t>> winRegQueryValue(std::string_view rootKey, std::string_view subKey,
                                                     std::string_view name, size_t maxSize) {
    std::string path = keyFolder(rootKey, subKey);
    if (path.empty() || !safePart(name)) return std::nullopt;
    path += "/" + std::string(name);
    // Without O_NONBLOCK, opening a FIFO at this path would wait for a writer; the check for a
    // regular file then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Type and size are taken from the open descriptor, so they describe the very file that is
    // read. A value that is too long is refused, not cut.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxSize) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // The file may have shrunk since its size was taken; the bytes read so far are kept and
        // the vector is trimmed to them.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> winRegQueryString(std::string_view rootKey, std::string_view subKey,
                                             std::string_view name, size_t maxChars) {
    // This limit comes before the cut to maxChars: a value above 64 KB counts as missing, however
    // small maxChars is.
    const auto bytes = winRegQueryValue(rootKey, subKey, name, 64 * 1024);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), std::find(bytes->begin(), bytes->end(), uint8_t{0}));
    return text.substr(0, maxChars);
}

bool winRegOpenKey(std::string_view rootKey, std::string_view subKey) {
    const std::string path = keyFolder(rootKey, subKey);
    return !path.empty() && isFolder(path) && ::access(path.c_str(), W_OK) == 0;
}

bool winRegSetValue(std::string_view rootKey, std::string_view subKey, std::string_view name,
                    const std::vector<uint8_t>& bytes) {
    const std::string folder = keyFolder(rootKey, subKey);
    if (folder.empty() || !isFolder(folder) || !safePart(name)) return false;
    const std::string path = folder + "/" + std::string(name);
    // Lies in the same folder as the value, so the rename stays within one file system and
    // replaces the old value in a single step.
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The close comes first in the condition so that the descriptor is released even after a
    // failed write; the rename is reached only when all bytes went out.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool winRegDeleteValue(std::string_view rootKey, std::string_view subKey, std::string_view name) {
    const std::string folder = keyFolder(rootKey, subKey);
    if (folder.empty() || !safePart(name)) return false;
    const std::string path = folder + "/" + std::string(name);
    struct stat st {};
    // lstat does not follow links, so a link is left alone, as is a sub key's folder of the same
    // name.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

WinRegCreate winRegCreateKey(std::string_view rootKey, std::string_view subKey) {
    const std::string path = keyFolder(rootKey, subKey);
    // The switch is tested before the folder, so even a key that exists reports failed while it is
    // on.
    if (path.empty() || refuseCreate) return WinRegCreate::failed;
    if (isFolder(path)) return WinRegCreate::opened;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && isFolder(path) ? WinRegCreate::created : WinRegCreate::failed;
}

WinRegEnum winRegEnumKey(std::string_view rootKey, std::string_view subKey, size_t index, size_t bufferSize,
                         std::string& name) {
    const std::string path = keyFolder(rootKey, subKey);
    if (path.empty() || !isFolder(path)) return WinRegEnum::noMoreItems;
    std::vector<std::string> keys;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        if (entry.is_directory(error)) keys.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets a caller step through index 0, 1, 2 and meet
    // each key once while the keys stay unchanged.
    std::sort(keys.begin(), keys.end());
    if (index >= keys.size()) return WinRegEnum::noMoreItems;
    // The NUL counts: a name of 3 characters needs a buffer of 4. On this path name is left as it
    // was.
    if (keys[index].size() + 1 > bufferSize) return WinRegEnum::nameTooLong;
    name = keys[index];
    return WinRegEnum::ok;
}

void winRegRefuseCreate(bool refuse) { refuseCreate = refuse; }
