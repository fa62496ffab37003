/*
 * Removes a product by reading its CORVAN.INF line by line and then deleting its folder.
 * RemoveProductScripted remembers the current start-menu group and passes item lines to
 * removeItem, which looks up the title and calls RemoveShortcut; shortcuts and folder contents
 * both end in RemoveFile, where shared libraries and undeletable files are treated.
 * RemoveFolderTree adds what stays behind to the caller's RemovalResult. The removing functions do
 * not consult uninstallRefusal, so a caller has to ask it first.
 */
#include "launcher/uninstall.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "updater/patch.h"
#include "updater/products.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What a line holds beyond this is ignored; reading goes on after its newline.
constexpr size_t kMaxLine = 499;
constexpr size_t kMaxScript = 1024 * 1024; // a CORVAN.INF is small; the rest is not read
constexpr size_t kMaxGroup = 79;
constexpr size_t kMaxTitle = 255;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The word has to be given in upper case, because just the text is converted. A text that ends
// inside the word does not match.
bool startsWithNoCase(const std::string& text, size_t at, const char* word) {
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= text.size() || std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipBlanks(const std::string& text, size_t at) {
    while (at < text.size() && blank(text[at])) ++at;
    return at;
}

// Past the keyword at at and the blanks after it.
size_t pastWord(const std::string& text, size_t at) {
    while (at < text.size() && !blank(text[at])) ++at;
    return skipBlanks(text, at);
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && blank(text.back())) text.pop_back();
    return text;
}

// False means the file could not be opened, and text is then unchanged. A read error later on
// keeps what was read so far.
bool readText(const std::string& dosPath, std::string& text) {
    const int fd = fsOpen(dosPath, true);
    if (fd < 0) return false;
    text.assign(kMaxScript, '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        // A read interrupted by a signal is tried again rather than taken for the end of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(done);
    return true;
}

// A shortcut or group name joined into a path: one plain name.
bool plainName(const std::string& name) {
    // Titles and group names come from the product's own LANGUAGE.INF, so one such as ..\KEEP has
    // to be refused before it is joined into a path. An empty name passes, as an empty group
    // stands for Programs itself.
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

bool isLink(const std::string& dosPath, std::string& host) {
    struct stat st {};
    // lstat looks at the link itself, where stat would report its target. The host path is handed
    // back for the unlink.
    return fsResolve(dosPath, false, host) && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The shared library's count lowered by one; true when the user lets it go
// (its value goes too). A library still counted on by another product is
// kept without asking, its lowered count written back.
bool sharedFileMayGo(const std::string& path, const SharedFileQuestion& ask) {
    // Without the list there is no telling who uses the library, so it stays.
    if (!winRegOpenKey(kRegistryRoot, kSharedLibraries)) return false;
    const auto bytes = winRegQueryValue(kRegistryRoot, kSharedLibraries, path, 4);
    // A missing value, or one that is not four bytes long, leaves the count at 0, and the user is
    // then asked.
    uint32_t count = 0;
    if (bytes && bytes->size() == 4)
        count = static_cast<uint32_t>((*bytes)[0]) | static_cast<uint32_t>((*bytes)[1]) << 8 |
                static_cast<uint32_t>((*bytes)[2]) << 16 | static_cast<uint32_t>((*bytes)[3]) << 24;
    // Stops at 0 instead of wrapping round to the largest number.
    const uint32_t lowered = count > 0 ? count - 1 : 0;
    // The question comes second in the test so that it is put just when the count reaches 0: a
    // count of 2 becomes 1 and is written back in silence.
    if (lowered == 0 && ask(path)) {
        winRegDeleteValue(kRegistryRoot, kSharedLibraries, path);
        return true;
    }
    winRegSetValue(kRegistryRoot, kSharedLibraries, path,
                   {static_cast<uint8_t>(lowered), static_cast<uint8_t>(lowered >> 8),
                    static_cast<uint8_t>(lowered >> 16), static_cast<uint8_t>(lowered >> 24)});
    return false;
}

void removeItem(const std::string& rest, const std::string& group, const std::string& languageInf,
                const SharedFileQuestion& ask) {
    size_t at = 0;
    bool inFolder = false, keep = false;
    // For "/D /R *CORVANDIR\GAME.EXE, GAMEKEY" the loop takes D at 0 and R at 3, then stops at the
    // star at 6. Options may come in either order and in either case.
    while (at < rest.size() && rest[at] == '/') {
        const char option = at + 1 < rest.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[at + 1]))) : 0;
        inFolder = inFolder || option == 'D';
        keep = keep || option == 'R';
        at = skipBlanks(rest, at + 2);
    }
    const size_t comma = rest.find(',', at);
    const std::string target = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // This stands before the title lookup, so a shortcut that stays cannot raise the box about a
    // missing title.
    if (keep || (!inFolder && startsWithNoCase(target, 0, "*CORVANDIR"))) return;
    std::string key;
    if (comma != std::string::npos) {
        size_t start = comma;
        while (start < rest.size() && (rest[start] == ',' || rest[start] == ' ' || rest[start] == '\t')) ++start;
        // The key ends at the next comma: from "HELP.HLP,HELPKEY,extra" it is HELPKEY.
        const size_t end = rest.find(',', start);
        key = withoutTrailingBlanks(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    const std::string title = winGetPrivateProfileString("Strings", key, "", kMaxTitle, languageInf);
    if (title.empty())
        winMessageBox({true, false, "Unable to find the following title " + key, " ", WinButtons::ok, WinIcon::none});
    RemoveShortcut(title, group, ask);
}

// Resolves links and dots so that two spellings of one folder compare equal. Empty when the path
// cannot be resolved.
std::string realHost(const std::string& host) {
    char real[PATH_MAX];
    return ::realpath(host.c_str(), real) ? std::string(real) : std::string();
}

std::string hostOf(const std::string& dosPath) {
    std::string host;
    return fsResolve(dosPath, false, host) ? realHost(host) : std::string();
}

// a holds b, or is it.
bool holds(const std::string& a, const std::string& b) {
    // The character after a has to be a slash, or /c/WIN would seem to hold /c/WINDOWS. An empty
    // path, meaning an unresolved one, holds nothing and is held by nothing.
    return !a.empty() && !b.empty() && (b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 &&
                                                   (a == "/" || b[a.size()] == '/')));
}

} // namespace

int RemoveFile(const std::string& path, const SharedFileQuestion& ask) {
    const std::string low = lower(path);
    // Both pieces may stand anywhere in the path, so a DLL in a SYSTEM folder of the product
    // itself counts as shared too.
    const bool shared = low.find("system\\") != std::string::npos && low.find(".dll") != std::string::npos;
    if (shared && !sharedFileMayGo(path, ask)) return 0;
    // The read-only mark, or a file in use, keeps it until the next start.
    if (fsIsReadOnly(path)) return scheduleDeleteAtStart(path) ? 1 : 0;
    if (fsDelete(path) == 0) return 1;
    // errno still belongs to fsDelete here; a call placed in between could overwrite it.
    if (errno == EBUSY) return scheduleDeleteAtStart(path) ? 1 : 0;
    return 0;
}

int RemoveFolderTree(const std::string& folder, const SharedFileQuestion& ask, RemovalResult& result) {
    std::string host;
    if (!fsResolve(folder, false, host)) return 1; // gone already
    // Removes an empty folder at once; rmdir fails harmlessly on one that still has entries.
    if (::rmdir(host.c_str()) == 0) return 1;
    // The names are gathered and the search closed before anything is deleted, so the search does
    // not run over a changing folder or stay open during the recursion.
    std::vector<FsFindData> entries;
    FsFindData entry;
    if (const int search = fsFindFirst(folder + "\\*.*", entry)) {
        do {
            if (entry.name != "." && entry.name != "..") entries.push_back(entry);
        } while (fsFindNext(search, entry));
        fsFindClose(search);
    }
    // A folder whose files are all gone or scheduled to go stays until the
    // next start; only what could be neither is left over.
    bool allGone = true;
    for (const FsFindData& e : entries) {
        const std::string path = folder + "\\" + e.name;
        std::string linkHost;
        if (isLink(path, linkHost)) {
            // The link, never what it points to.
            if (::unlink(linkHost.c_str()) != 0) {
                ++result.left;
                allGone = false;
            }
        } else if (e.isDirectory) {
            // The recursive call has to stand before the &&. The other way round, one file left
            // behind would keep later subfolders from being visited. The call has already counted
            // its own leftovers, so nothing is added here.
            allGone = RemoveFolderTree(path, ask, result) && allGone;
        } else if (!RemoveFile(path, ask)) {
            ++result.left;
            allGone = false;
        }
    }
    // The conditional takes the whole "or" as its test, so either an emptied folder or one with
    // nothing left over gives 1.
    return ::rmdir(host.c_str()) == 0 || allGone ? 1 : 0;
}

int RemoveShortcut(const std::string& name, const std::string& group, const SharedFileQuestion& ask) {
    if (!plainName(name) || !plainName(group)) return 0;
    // Before any group line the shortcut stands in Programs itself, which stays.
    const std::string programs = winWindowsFolder() + "\\Start Menu\\Programs";
    const std::string folder = group.empty() ? programs : programs + "\\" + group;
    // Going through RemoveFile lets a read-only shortcut be scheduled like any other file.
    const int removed = RemoveFile(folder + "\\" + name + ".lnk", ask);
    std::string host;
    // The group test keeps Programs from being removed when it happens to be empty.
    if (!group.empty() && fsResolve(folder, false, host)) ::rmdir(host.c_str()); // only once it is empty
    return removed;
}

void RemoveProductScripted(const std::string& corvanInf, const std::string& languageInf,
                           const SharedFileQuestion& ask, RemovalResult& result) {
    std::string group;
    std::string text;
    // A script that cannot be read leaves text empty: no shortcut is touched, and the folder is
    // still removed.
    readText(corvanInf, text);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, std::min(end - start, kMaxLine));
        // After a last line without a newline this lies past the end of the text, which ends the
        // loop.
        start = end + 1;
        size_t at = skipBlanks(line, 0);
        // A FLAG word: the rest of the line is read as a line of its own.
        while (startsWithNoCase(line, at, "FLAG")) at = pastWord(line, at);
        if (startsWithNoCase(line, at, "ADDPROGMANGROUP")) {
            const std::string key = withoutTrailingBlanks(line.substr(pastWord(line, at)));
            // Holds for the item lines that follow, until the next group line. A key missing from
            // [Strings] gives the group Corvan.
            group = winGetPrivateProfileString("Strings", key, "Corvan", kMaxGroup, languageInf);
        } else if (startsWithNoCase(line, at, "ADDPROGMANITEM")) {
            removeItem(withoutTrailingBlanks(line.substr(pastWord(line, at))), group, languageInf, ask);
        }
    }
    const size_t cut = corvanInf.find_last_of('\\');
    // Comes last because the folder may hold the LANGUAGE.INF from which the titles above are
    // read.
    RemoveFolderTree(corvanInf.substr(0, cut == std::string::npos ? 0 : cut), ask, result);
}

std::string uninstallRefusal(const std::string& folder) {
    std::string inf;
    // Just the existence of the script matters; the host path is not used further.
    if (!fsResolve(folder + "\\CORVAN.INF", false, inf)) return "it holds no CORVAN.INF";
    const std::string host = hostOf(folder);
    if (host.empty() || host == "/") return "it is not a folder";
    // The first two characters are the drive: C:\CORVAN\TORVA is compared with C:\.
    if (host == hostOf(folder.substr(0, 2) + "\\")) return "it is the root of its drive";
    if (const char* home = std::getenv("HOME"); home && host == realHost(home)) return "it is the home folder";
    const std::string windows = hostOf(winWindowsFolder());
    // Asked both ways round, so a folder inside the Windows folder is refused as well as one
    // around it.
    if (holds(host, windows) || holds(windows, host)) return "it is or holds the Windows folder";
    return {};
}
