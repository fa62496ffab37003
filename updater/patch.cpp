// The patch engine. Paths are DOS paths (platform/fs); the unpacker and a
// script's program are host programs started from argument vectors
// (platform/win/spawn), so nothing in a script or an archive name reaches
// a shell. Pending replacements are kept as WININIT.INI [rename] lines,
// each file under a name of its own ("<old name>.UPD"); pending deletes as
// "NUL=path" lines, one for each file.
#include "updater/patch.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/spawn.h"
#include "platform/win/version.h"
#include "updater/log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Set once a replacement is put off to the next start, and kept across Apply calls until
// resetRebootFlag clears it.
bool rebootPending = false;

constexpr uint32_t kExplodeMs = 12000;
constexpr uint32_t kRunStepMs = 500;
// 82 steps of 500 ms give a started program 41 seconds before it is ended.
constexpr int kRunSteps = 82;
constexpr char kPendingFile[] = "WININIT.INI";

// Works byte by byte, so the length is kept and a position found in the result fits the original
// text too; Apply relies on this for the macro in RunEXE.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string withBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

std::string folderOf(const std::string& path) {
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}


bool hostPath(const std::string& dosPath, std::string& host) { return fsResolve(dosPath, false, host); }

// Copies a file to a temporary name in the target's folder.
bool copyToTemporary(const std::string& from, const std::string& target, std::string& temporary) {
    // The temporary lies beside the target so that a rename can put it in place without a second
    // copy. The process id keeps two running updaters from using the same name.
    temporary = target + "." + std::to_string(::getpid()) + ".new";
    const int in = fsOpen(from, true);
    if (in < 0) return false;
    const int out = fsCreateNew(temporary);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) ok = false;
            done += w;
        }
        if (!ok) break;
    }
    // The call stands before ok, here and in the next line, so that it also runs after a failed
    // copy; with the operands swapped, close would be skipped and out would leak.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) fsDelete(temporary);
    return ok;
}

std::string fileFiles(const std::string& script, int n) {
    return winGetPrivateProfileString("Files", "File" + std::to_string(n), "", 259, script);
}

void lastErrorBox(const std::string& why) {
    winMessageBox({false, false, why, "GetLastError", WinButtons::ok, WinIcon::information});
}

} // namespace

bool updaterRebootPending() { return rebootPending; }
void resetRebootFlag() { rebootPending = false; }

// Accepts relative paths only: no leading slash, no colon and no ".." part. Parts are compared
// whole, so "DATA\..\A.DLL" is refused while "A..B" passes.
bool patchPathConfined(const std::string& path) {
    if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The first space, or without one the first tab, splits the entry: "DATA\A.DLL *DESTDIR\MY FILES"
// gives "DATA\A.DLL" and "*DESTDIR\MY FILES". An entry without a destination is refused.
bool splitPatchEntry(const std::string& entry, std::string& source, std::string& destination) {
    size_t split = entry.find(' ');
    if (split == std::string::npos) split = entry.find('\t');
    if (split == std::string::npos) return false;
    source = entry.substr(0, split);
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t')) source.pop_back();
    const size_t first = entry.find_first_not_of(" \t", split);
    destination = first == std::string::npos ? std::string() : entry.substr(first);
    return !destination.empty() && patchPathConfined(source);
}

// Returns the target folder with a trailing backslash. With base "C:\CORVAN\GAME\",
// "*DESTDIR\DATA" gives "C:\CORVAN\GAME\DATA\" and "*CORVANDIR\SHARED" gives "C:\CORVAN\SHARED\".
// Text that starts with none of the macros stands for base itself.
std::string ExpandDestination(const std::string& destination, const std::string& base) {
    const bool folder = destination.find('\\') != std::string::npos;
    // Gives the part behind the macro. fromBackslash keeps the separator, for folders written
    // without a trailing one such as "CORVAN"; base brings its own backslash, so *DESTDIR takes
    // the text after it.
    auto after = [&](size_t macro, bool fromBackslash) {
        if (!folder) return std::string();
        const size_t slash = destination.find('\\', macro);
        if (slash == std::string::npos) return std::string();
        return destination.substr(fromBackslash ? slash : slash + 1);
    };
    auto starts = [&](const char* macro) { return upper(destination.substr(0, std::strlen(macro))) == macro; };
    std::string expanded;
    if (starts("*DESTDIR")) {
        expanded = base + after(8, false);
    } else if (starts("*WINDOWSDIR")) {
        expanded = winWindowsFolder() + after(11, true);
    } else if (starts("*SYSTEMDIR")) {
        expanded = winSystemFolder() + after(10, true);
    } else if (starts("*CORVANDIR")) {
        const std::string upperBase = upper(base);
        const size_t at = upperBase.find("CORVAN");
        // An empty result tells Apply to refuse the entry; the other branches return at least a
        // backslash.
        if (at == std::string::npos) return {};
        expanded = upperBase.substr(0, at) + "CORVAN" + after(10, true);
    } else {
        expanded = base;
    }
    expanded = withBackslash(expanded);
    if (folder) fsCreateFolderChain(expanded);
    return expanded;
}

// Unpacks the archive into its own folder and returns 1 only when the command ends with status 0
// within 12 seconds.
int PatchRunner::Explode(const std::string& archive) {
    const char* comspec = std::getenv("COMSPEC");
    if (!comspec || !*comspec) {
        winMessageBox({false, true, "Command interpreter was not found.\nPlease check your installation of Windows.",
                       "Command Failure", WinButtons::ok, WinIcon::information});
        return 0;
    }
    std::string archiveHost, folderHost;
    std::string folder = folderOf(archive);
    if (!folder.empty()) folder.pop_back();
    if (!hostPath(archive, archiveHost) || !hostPath(folder.empty() ? "." : folder, folderHost)) {
        updaterLog("Failed to explode %s\n", archive.c_str());
        return 0;
    }
    const std::vector<std::string> argv = {comspec, "/C", archiveHost, "-o", "-d", folderHost};
    updaterLog("Explode command: %s /C %s -o -d %s\n", comspec, archiveHost.c_str(), folderHost.c_str());
    WinProcess process;
    std::string why;
    if (!winCreateProcess(argv, process, &why)) {
        lastErrorBox(why);
        updaterLog("Failed to explode %s\n", archive.c_str());
        return 0;
    }
    int code = -1;
    int result = 0;
    switch (winWaitProcess(process, kExplodeMs, &code)) {
    case WinWait::timeout:
        updaterLog("Time out occured on explosion of %s\n", archive.c_str());
        winTerminateProcess(process);
        break;
    case WinWait::failed:
        updaterLog("ABANDONED occured on explosion of %s\n", archive.c_str());
        break;
    case WinWait::finished:
        // The unpacker's own verdict counts: a damaged or refused archive
        // leaves nothing to apply.
        if (code == 0) {
            updaterLog("Explosion Worked\n");
            result = 1;
        } else {
            updaterLog("Explosion failed with status %d\n", code);
        }
        break;
    }
    if (result) fsDelete(archive);
    return result;
}

// Returns 1 when the file was replaced, when the installed one is as new or newer, and when the
// replacement waits for a restart; 0 means failure.
int PatchRunner::CopyIfNewer(const std::string& oldFile, const std::string& newFile) {
    const auto oldVersion = winGetFileVersion(oldFile);
    std::optional<WinFileVersion> newVersion;
    if (oldVersion) {
        updaterLog("Old file %s version %s \n", oldFile.c_str(), oldVersion->text().c_str());
        newVersion = winGetFileVersion(newFile);
        if (newVersion) updaterLog("New file %s version %s \n", newFile.c_str(), newVersion->text().c_str());
    }
    // Skipping needs both versions: when either file has none, the copy goes ahead. Equal versions
    // are skipped, since the new one must be greater.
    if (oldVersion && newVersion && !(*newVersion > *oldVersion)) {
        updaterLog("Copy to: >>File is an older or the same version then the one on the system<<\n");
        return 1;
    }
    std::string temporary;
    // The whole copy is made before oldFile is touched, so a failed read or a full disk leaves the
    // installed file as it was.
    if (!copyToTemporary(newFile, oldFile, temporary)) {
        updaterLog("Copy to %s failed\n", oldFile.c_str());
        return 0;
    }
    if (fsIsReadOnly(oldFile)) fsSetReadOnly(oldFile, false);
    if (fsRename(temporary, oldFile) == 0) {
        updaterLog("Copy to %s\n", oldFile.c_str());
        return 1;
    }
    // errno has to be read before any other call that could change it, so no log line may come
    // between the failed rename and this test. Only a busy target is put off; other errors fail.
    if (errno != EBUSY) {
        fsDelete(temporary);
        updaterLog("Copy to %s failed\n", oldFile.c_str());
        return 0;
    }
    updaterLog("Copy to: >>File is in use. File replace will occur when rebooted<<\n");
    const std::string pending = oldFile + ".UPD";
    if (fsRename(temporary, pending) != 0 ||
        !winWritePrivateProfileString("rename", oldFile, pending, kPendingFile)) {
        fsDelete(temporary);
        return 0;
    }
    rebootPending = true;
    updaterLog("Update file location %s\n", pending.c_str());
    return 1;
}

// With wait other than 1 the result says only that the program started; with 1 it says that the
// program ended with status 0 in time.
int PatchRunner::RunProgram(const std::string& commandLine, int wait) {
    std::vector<std::string> argv = winSplitCommandLine(commandLine);
    // Stands for the cases where winCreateProcess is not reached: an empty command line or a
    // program path that does not resolve.
    std::string why = "The system cannot find the file specified.";
    WinProcess process;
    std::string program;
    bool started = !argv.empty() && hostPath(argv[0], program);
    if (started) argv[0] = program;
    started = started && winCreateProcess(argv, process, &why);
    if (!started) {
        lastErrorBox(why);
        updaterLog("Failed to RunEXE %s\n", commandLine.c_str());
        return 0;
    }
    if (wait != 1) return 1;
    int result = 0;
    int code = -1;
    for (int step = 1;; ++step) {
        const WinWait outcome = winWaitProcess(process, kRunStepMs, &code);
        if (outcome == WinWait::timeout && step < kRunSteps) continue;
        if (outcome == WinWait::timeout) {
            updaterLog("Time out occured on RunEXE of %s\n", commandLine.c_str());
            winTerminateProcess(process);
        } else if (outcome == WinWait::failed) {
            updaterLog("ABANDONED occured on RunEXE of %s\n", commandLine.c_str());
        } else if (code != 0) {
            updaterLog("RunEXE of %s ended with status %d\n", commandLine.c_str(), code);
        } else {
            updaterLog("RunEXE Worked\n");
            result = 1;
        }
        break;
    }
    if (result) fsDelete(commandLine); // a bare program path: the program goes with the rest
    return result;
}

// Once the script is found, copies its files, runs its program, removes the unpacked files and
// records the new level. A failure skips the later work but not the clean-up; files already copied
// stay in place. base must end in a backslash.
int PatchRunner::Apply(const InstalledProduct& record, const std::string& base) {
    int ok = 1;
    std::string patchFolder;
    // In mode 2 localFile is an archive, unpacked beside itself; otherwise it names a folder that
    // already holds the files.
    if (mode_ == 2) {
        ok = Explode(record.localFile);
        patchFolder = folderOf(record.localFile);
    } else {
        patchFolder = withBackslash(record.localFile);
    }
    const std::string script = patchFolder + "MERKPat.inf";
    std::string host;
    if (ok && !hostPath(script, host)) {
        updaterLog("No patch script %s\n", script.c_str());
        ok = 0;
    }
    if (!ok) return 0;

    std::vector<std::string> unpacked;
    // The first missing number ends the list: with File1, File2 and File4 present, File4 is not
    // read.
    for (int n = 1;; ++n) {
        const std::string entry = fileFiles(script, n);
        if (entry.empty()) break;
        std::string source, destination;
        if (!splitPatchEntry(entry, source, destination)) {
            updaterLog("Refused script entry %s\n", entry.c_str());
            ok = 0;
            break;
        }
        const std::string folder = ExpandDestination(destination, base);
        if (folder.empty()) {
            updaterLog("Refused destination %s\n", destination.c_str());
            ok = 0;
            break;
        }
        updaterLog("Copy from %s\n", (patchFolder + source).c_str());
        // Listed before the copy, so the file whose copy fails is removed as well.
        unpacked.push_back(patchFolder + source);
        const size_t cut = source.find_last_of("\\/");
        // Folders inside source do not carry over: "DATA\A.DLL" is copied to folder + "A.DLL".
        const std::string name = cut == std::string::npos ? source : source.substr(cut + 1);
        if (!CopyIfNewer(folder + name, patchFolder + source)) {
            ok = 0;
            break;
        }
    }

    const std::string run = winGetPrivateProfileString("Run", "RunEXE", "", 259, script);
    if (ok && !run.empty()) {
        const std::vector<std::string> words = winSplitCommandLine(run);
        if (words.empty() || !patchPathConfined(words[0])) {
            updaterLog("Refused RunEXE %s\n", run.c_str());
            ok = 0;
        } else {
            std::string commandLine = patchFolder + run;
            const size_t macro = upper(run).find("*DESTDIR");
            // The 9 covers the macro's 8 characters and its backslash, as base ends in one: with
            // base "C:\GAME\", "SETUP.EXE *DESTDIR\DATA" becomes "SETUP.EXE C:\GAME\DATA" behind
            // patchFolder. min covers a text that ends with the macro.
            if (macro != std::string::npos)
                commandLine = patchFolder + run.substr(0, macro) + base + run.substr(std::min(run.size(), macro + 9));
            const int wait = winGetPrivateProfileInt("Run", "Wait", 1, script);
            updaterLog("Run EXE: %s\n", commandLine.c_str());
            ok = RunProgram(commandLine, wait);
        }
    }

    // Comes after RunEXE, since that program is started from patchFolder and may itself be one of
    // these files.
    for (const std::string& file : unpacked) {
        updaterLog("Delete File %s\n", file.c_str());
        fsDelete(file);
    }
    // The level is written only after full success, and read before the script is deleted below.
    if (ok) {
        const std::string level = winGetPrivateProfileString("Info", "PatchVersion", "0.0.0.0", 259, script);
        updaterLog("New patch ver %s\n", level.c_str());
        if (!winWritePrivateProfileString("Ident", "PatchVersion", level, base + "CORVAN.INF")) ok = 0;
    }
    updaterLog("Delete File %s\n", (patchFolder + "MERKPAT.INF").c_str());
    fsDelete(patchFolder + "MERKPAT.INF");
    return ok;
}

// Adds a line instead of setting a key: the deletes all share the key NUL, so setting it would
// keep just the last path.
bool scheduleDeleteAtStart(const std::string& path) {
    return winAddPrivateProfileLine("rename", "NUL", path, kPendingFile);
}

// Each line reads target=source. What succeeds is dropped and what fails is written back: of three
// lines with one failure, one remains.
void carryOutPendingRenames() {
    const std::vector<WinProfileLine> lines = winGetPrivateProfileLines("rename", kPendingFile);
    if (lines.empty()) return;
    std::vector<WinProfileLine> left;
    for (const auto& [target, source] : lines) {
        const bool remove = target == "NUL" || target == "nul";
        // A file to delete that is gone already is done with.
        const bool done = source.empty() || (remove ? fsDelete(source) == 0 || errno == ENOENT
                                                    : fsRename(source, target) == 0);
        if (done) {
            updaterLog(remove ? "Deleted %s\n" : "Replaced %s\n", (remove ? source : target).c_str());
        } else {
            updaterLog("Pending %s of %s failed\n", remove ? "delete" : "replacement", (remove ? source : target).c_str());
            left.emplace_back(target, source); // kept for the next start
        }
    }
    winSetPrivateProfileLines("rename", left, kPendingFile);
}
