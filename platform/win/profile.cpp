/*
 * Reads and edits INI-style profiles, made of bracketed sections, key=value lines and ; comments,
 * with names compared without regard to case. One layer works on text alone: its functions take
 * the whole profile and return a value, a list or a changed text, and share one line parser. The
 * other layer loads a file, calls the first and, for a change, writes a new file that replaces the
 * old one by rename. A file name without a folder is taken from the current windows folder, while
 * WIN.INI is read from the system root.
 */
#include "platform/win/profile.h"

#include "platform/fs/dosfs.h"
#include "platform/win/registry.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr std::streamsize kMaxProfile = 64 * 1024; // a profile is small; the rest is not read

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string windowsFolder = "C:\\WINDOWS";

// One line of a profile: a section header, a key with its value, or other.
struct ProfileLine {
    enum Kind { other, section, key } kind = other;
    // Both are views into the parsed text, so they must not be used once that text is changed or
    // gone.
    std::string_view name, value;
};

// Blanks around names and values are dropped, and a CR at the line's end goes with them. "[ Main ]
// x" is the section "Main"; "k = a=b" is the key "k" with the value "a=b", since only the first =
// splits; "=5" is a key with an empty name. A [ without its ] and a line without = count as other,
// like blank lines and comments.
ProfileLine parseLine(std::string_view raw) {
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == ';') return {};
    if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close == std::string_view::npos) return {};
        return {ProfileLine::section, trimmed(line.substr(1, close - 1)), {}};
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    return {ProfileLine::key, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))};
}

// Calls f(line, parsed) for each line of text; f returns false to stop.
template <typename F>
void eachLine(std::string_view text, F&& f) {
    // A final newline ends the last line and does not start an empty one, so a text of two lines
    // gives two calls with or without it.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!f(raw, parseLine(raw))) return;
    }
}

// The text's lines as they stand (a CR stays at a line's end), and whether
// lines added to it end with CR LF (an empty file gets them).
std::vector<std::string> rawLines(std::string_view text) {
    std::vector<std::string> lines;
    eachLine(text, [&](std::string_view raw, const ProfileLine&) {
        lines.emplace_back(raw);
        return true;
    });
    return lines;
}

// One CR LF anywhere decides for the whole text, so in a file with mixed endings the added lines
// get CR LF.
bool endsLinesWithCrLf(std::string_view text) { return text.empty() || text.find("\r\n") != std::string_view::npos; }

// Puts an LF after each line, the last included, so a text without a final newline gains one when
// it is edited.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// A name with a backslash, slash or colon is taken as it stands. A resolved path has one of these,
// so resolving it a second time changes nothing and readProfile accepts both forms.
std::string resolveProfilePath(const std::string& file) {
    if (file.find_first_of("\\/:") == std::string::npos) return windowsFolder + "\\" + file;
    return file;
}

bool readProfile(const std::string& file, std::string& text) {
    const int fd = fsOpen(resolveProfilePath(file), true);
    if (fd < 0) return false;
    text.assign(static_cast<size_t>(kMaxProfile), '\0');
    size_t done = 0;
    // A single read may return fewer bytes than asked for, so it is repeated until nothing more
    // comes or the buffer is full.
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return true;
}

} // namespace

void winSetWindowsFolder(const std::string& dosPath) { windowsFolder = dosPath; }
const std::string& winWindowsFolder() { return windowsFolder; }
std::string winSystemFolder() { return windowsFolder + "\\SYSTEM"; }

// The first match wins, and when a section's header appears twice both parts are searched. A key
// with nothing after its = gives an empty string, not the fallback. maxChars cuts the fallback as
// well as a found value.
std::string winProfileString(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view fallback, size_t maxChars) {
    std::string_view found = fallback;
    bool inSection = false;
    eachLine(text, [&](std::string_view, const ProfileLine& line) {
        if (line.kind == ProfileLine::section) inSection = sameName(line.name, section);
        if (line.kind != ProfileLine::key || !inSection || !sameName(line.name, key)) return true;
        found = line.value;
        return false;
    });
    return std::string(found.substr(0, maxChars));
}

// Returns the names that would fit a buffer of bufferSize characters holding each name with its
// NUL. With size 10, room starts at 9: "alpha" takes 6 and leaves 3, then "beta" is cut to "be"
// and takes the last 3. A cut name ends the list.
std::vector<std::string> winProfileKeys(std::string_view text, std::string_view section, size_t bufferSize) {
    std::vector<std::string> keys;
    size_t room = bufferSize > 0 ? bufferSize - 1 : 0; // the list ends with a second NUL
    bool inSection = false;
    eachLine(text, [&](std::string_view, const ProfileLine& line) {
        if (line.kind == ProfileLine::section) inSection = sameName(line.name, section);
        if (line.kind != ProfileLine::key || !inSection || line.name.empty()) return true;
        if (room <= 1) return false;
        const size_t take = std::min(line.name.size(), room - 1);
        keys.emplace_back(line.name.substr(0, take));
        room -= take + 1;
        return take == line.name.size();
    });
    return keys;
}

// No value means remove the key, while an empty value writes "key=". Only the first section of
// that name is edited, and in it only the first line with that key.
std::string winProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                                std::optional<std::string_view> value) {
    const bool crlf = endsLinesWithCrLf(text);
    // rawLines leaves the CR on each line and joinLines adds just the LF, so a new line has to
    // bring its own CR.
    const std::string entry = std::string(key) + "=" + std::string(value.value_or("")) + (crlf ? "\r" : "");
    std::vector<std::string> lines = rawLines(text);
    // Where the key goes: over its old line, else after the section's last key.
    bool inSection = false;
    std::optional<size_t> insertAt; // empty: no such section yet
    for (size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine line = parseLine(lines[i]);
        if (line.kind == ProfileLine::section) {
            // insertAt still points behind the section's last key here, so a new key lands before
            // the blank lines that part two sections. With the lines [a], x=1, blank, [b], a key
            // added to a goes in at index 2.
            if (inSection) break;
            inSection = sameName(line.name, section);
            if (inSection) insertAt = i + 1;
        } else if (inSection && line.kind == ProfileLine::key) {
            if (sameName(line.name, key)) {
                if (value)
                    lines[i] = entry;
                else
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                return joinLines(lines);
            }
            insertAt = i + 1;
        }
    }
    // Nothing to remove: the text comes back byte for byte, without passing through joinLines.
    if (!value) return std::string(text);
    if (insertAt) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), entry);
    } else {
        lines.push_back("[" + std::string(section) + "]" + (crlf ? "\r" : ""));
        lines.push_back(entry);
    }
    return joinLines(lines);
}
// Returns the lines in file order and keeps repeated keys, and unlike winProfileKeys also those
// with an empty name.
std::vector<WinProfileLine> winProfileLines(std::string_view text, std::string_view section) {
    std::vector<WinProfileLine> found;
    bool inSection = false;
    eachLine(text, [&](std::string_view, const ProfileLine& line) {
        if (line.kind == ProfileLine::section) inSection = sameName(line.name, section);
        if (line.kind == ProfileLine::key && inSection) found.emplace_back(line.name, line.value);
        return true;
    });
    return found;
}

// With keep, the entries go behind the section's last key and the old keys stay, even one of the
// same name. Without it, the section's keys are erased and the entries go directly under the
// header, so its comments and blank lines remain, now below them.
std::string winProfileWithLines(std::string_view text, std::string_view section,
                                const std::vector<WinProfileLine>& entries, bool keep) {
    const bool crlf = endsLinesWithCrLf(text);
    std::vector<std::string> lines = rawLines(text);
    bool inSection = false;
    std::optional<size_t> insertAt; // empty: no such section yet
    for (size_t i = 0; i < lines.size();) {
        const ProfileLine line = parseLine(lines[i]);
        if (line.kind == ProfileLine::section) {
            if (inSection) break;
            inSection = sameName(line.name, section);
            if (inSection) insertAt = i + 1;
        } else if (inSection && line.kind == ProfileLine::key) {
            if (!keep) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                // After the erase the next line stands at i, so i must not advance or that line
                // would be skipped.
                continue;
            }
            insertAt = i + 1;
        }
        ++i;
    }
    std::vector<std::string> added;
    for (const auto& [key, value] : entries) added.push_back(key + "=" + value + (crlf ? "\r" : ""));
    if (!insertAt) {
        // Without this an empty list would append a header with no keys under it.
        if (added.empty()) return std::string(text);
        lines.push_back("[" + std::string(section) + "]" + (crlf ? "\r" : ""));
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), added.begin(), added.end());
    return joinLines(lines);
}

std::string winGetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                       size_t maxChars, const std::string& file) {
    std::string text;
    if (!readProfile(file, text)) return std::string(fallback.substr(0, maxChars));
    return winProfileString(text, section, key, fallback, maxChars);
}

int winGetPrivateProfileInt(std::string_view section, std::string_view key, int fallback, const std::string& file) {
    std::string text;
    if (!readProfile(file, text)) return fallback;
    return winProfileInt(text, section, key, fallback);
}

std::vector<std::string> winGetPrivateProfileKeys(std::string_view section, size_t bufferSize,
                                                  const std::string& file) {
    std::string text;
    if (!readProfile(file, text)) return {};
    return winProfileKeys(text, section, bufferSize);
}

namespace {

// The file's text changed by edit; a missing file is edited from nothing
// unless removing (nothing to do then).
template <typename Edit>
bool rewriteProfile(const std::string& file, bool removing, Edit&& edit) {
    // Resolved once here because the temporary name is built from it and has to lie in the same
    // folder as the profile.
    const std::string path = resolveProfilePath(file);
    std::string text;
    if (!readProfile(path, text) && removing) return true;
    const std::string updated = edit(text);
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".new";
    const int fd = fsCreateNew(temporary);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < updated.size()) {
        const ssize_t n = ::write(fd, updated.data() + done, updated.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The new text must be complete and synced before the rename, as the old profile is the only
    // full copy until then. On a short write or a failed sync or rename, the temporary file is
    // deleted and the call reports false.
    const bool written = done == updated.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || fsRename(temporary, path) != 0) {
        fsDelete(temporary);
        return false;
    }
    return true;
}

} // namespace

bool winWritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                  const std::string& file) {
    return rewriteProfile(file, false, [&](const std::string& text) {
        return winProfileWithValue(text, section, key, value);
    });
}

bool winDeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file) {
    return rewriteProfile(file, true, [&](const std::string& text) {
        return winProfileWithValue(text, section, key, std::nullopt);
    });
}

std::vector<WinProfileLine> winGetPrivateProfileLines(std::string_view section, const std::string& file) {
    std::string text;
    if (!readProfile(resolveProfilePath(file), text)) return {};
    return winProfileLines(text, section);
}

// Adds a line even when the key is already there, so repeated calls build up several lines with
// one key; winWritePrivateProfileString replaces the line instead.
bool winAddPrivateProfileLine(std::string_view section, std::string_view key, std::string_view value,
                              const std::string& file) {
    const std::vector<WinProfileLine> line = {{std::string(key), std::string(value)}};
    return rewriteProfile(file, false, [&](const std::string& text) {
        return winProfileWithLines(text, section, line, true);
    });
}

bool winSetPrivateProfileLines(std::string_view section, const std::vector<WinProfileLine>& lines,
                               const std::string& file) {
    // An empty list only clears the section, so it counts as removing: a missing file is then a
    // success and is not created.
    return rewriteProfile(file, lines.empty(), [&](const std::string& text) {
        return winProfileWithLines(text, section, lines, false);
    });
}

// The fallback stands for a missing key only. "12abc" gives 12, and a value that does not start
// with a number, or is empty, gives 0.
int winProfileInt(std::string_view text, std::string_view section, std::string_view key, int fallback) {
    std::optional<std::string> value;
    bool inSection = false;
    eachLine(text, [&](std::string_view, const ProfileLine& line) {
        if (line.kind == ProfileLine::section) inSection = sameName(line.name, section);
        if (line.kind != ProfileLine::key || !inSection || !sameName(line.name, key)) return true;
        // Copied because strtol needs a NUL at the end, which a view into the text does not have.
        value = std::string(line.value.substr(0, 32));
        return false;
    });
    if (!value) return fallback;
    char* stop = nullptr;
    const long v = std::strtol(value->c_str(), &stop, 10);
    if (stop == value->c_str()) return 0;
    // long can be wider than int, so the value is clamped before the cast: 3000000000 gives
    // INT_MAX.
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

int winGetProfileInt(const char* section, const char* key, int fallback) {
    if (winSystemRoot().empty()) return fallback;
    std::ifstream in(winSystemRoot() + "/WIN.INI", std::ios::binary);
    if (!in) return fallback;
    std::string text(static_cast<size_t>(kMaxProfile), '\0');
    in.read(text.data(), kMaxProfile);
    // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
    // many bytes came; the rest of the buffer is NULs and is cut off.
    text.resize(static_cast<size_t>(in.gcount()));
    return winProfileInt(text, section, key, fallback);
}
