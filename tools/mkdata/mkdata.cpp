// mkdata - the sample data generator.
//
// There is no original data: every file the game reads is generated here,
// written by the game's own writers where the game has one (the option store
// writes gameopts.cfg) and by the shared archive writer for DAT archives, so
// that each format has one writer and the game's reader is what tests it.
// Each part of the data set is one function in the table below; they run in
// order and the first failure stops the run.
//
// The tree is built in a new folder beside the target and renamed into
// place only when every part is written, so a failed run (a full disc)
// leaves no half tree that looks complete, and the old tree stays until the
// new one stands. A marker file in the tree lists what mkdata made, with
// each file's size and checksum; a target that holds anything else - a file
// it did not make, or one changed since - is refused unless forced, so a
// rerun never replaces a user's folder or edits. The new folder's name
// carries the run's process id; a run that was killed leaves it behind, and
// the next run beside the same target removes it once that process is gone.
#include "tools/mkdata/mkdata.h"

#include "support/outfile.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"
#include "tools/mkdata/omvik.h"
#include "tools/mkdata/updater.h"
#include "tools/mkdata/launcher.h"
#include "tools/mkdata/pintora.h"
#include "tools/mkdata/help.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Part {
    const char* name;
    int (*write)(const MkdataPaths& paths, std::FILE* err);
};

const Part kParts[] = {
    {"home tree", mkdataHome},
    {"circuits", mkdataCircuits},
    {"calendar", mkdataCalendar},
    {"car set", mkdataCarSet},
    {"setups", mkdataSetups},
    {"cameras", mkdataCameras},
    {"art", mkdataArt},
    {"car set archive", mkdataCarSetArchive},
    {"2D art", mkdataArt2d},
    {"front-end art", mkdataFrontendArt},
    {"cockpit art", mkdataCockpitArt},
    {"pit board art", mkdataPitBoardArt},
    {"scene art", mkdataSceneArt},
    {"title art", mkdataTitleArt},
    {"effects art", mkdataEffectsArt},
    {"pit crew art", mkdataPitCrewArt},
    {"garage art", mkdataGarageArt},
    {"sounds", mkdataSounds},
    {"link files", mkdataLink},
    {"intro replay", mkdataIntroReplay},
    {"logo demo archive", mkdataOmvik},
    {"updater sample", mkdataUpdater},
    {"launcher art", mkdataLauncherArt},
    {"paint program data", mkdataPaintData},
    {"help files", mkdataHelpFiles},
};

constexpr char kMarker[] = ".mkdata-made";
constexpr char kMarkerTitle[] = "files made by mkdata: size, checksum, path";

// What a tree holds: each path under it ("TRACKS/OVAL/OVAL.trk", a folder
// as "TRACKS/") with its size and checksum, the marker left out.
using Listing = std::map<std::string, std::string>;

std::string checksum(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t h = 14695981039346656037ull; // FNV-1a
    uint64_t size = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it, ++size) {
        h = (h ^ uint8_t(*it)) * 1099511628211ull;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%llu %016llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(h));
    return text;
}

bool list(const fs::path& top, Listing* out, std::error_code& ec) {
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), top, ec).generic_string();
        if (ec) return false;
        if (rel == kMarker) continue;
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            (*out)[rel + "/"] = "folder";
        } else if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            (*out)[rel] = checksum(it->path());
        } else {
            (*out)[rel] = "other";
        }
    }
    return !ec;
}

std::string markerText(const Listing& made) {
    std::string text = std::string(kMarkerTitle) + "\n";
    for (const auto& [path, sum] : made) text += sum + " " + path + "\n";
    return text;
}

Listing readMarker(const fs::path& top) {
    Listing made;
    std::ifstream in(top / kMarker);
    std::string line;
    if (!std::getline(in, line) || line != kMarkerTitle) return made;
    while (std::getline(in, line)) {
        // "folder PATH/" or "SIZE SUM PATH"
        const size_t first = line.find(' ');
        const size_t at = line.rfind("folder ", 0) == 0 ? first : line.find(' ', first + 1);
        if (first == std::string::npos || at == std::string::npos) break;
        made[line.substr(at + 1)] = line.substr(0, at);
    }
    return made;
}

// Whether the existing tree holds only what mkdata made there, unchanged;
// else the reason, naming the first entry that is not.
bool onlyWhatWasMade(const fs::path& top, std::string* why) {
    Listing there;
    std::error_code ec;
    if (!list(top, &there, ec)) {
        *why = ec.message();
        return false;
    }
    const Listing made = readMarker(top);
    for (const auto& [path, sum] : there) {
        const auto it = made.find(path);
        if (it == made.end()) {
            *why = (top / path).string() + " was not made by mkdata (--force replaces the folder)";
            return false;
        }
        if (it->second != sum) {
            *why = (top / path).string() + " was changed since mkdata made it (--force replaces the folder)";
            return false;
        }
    }
    return true;
}

int refuse(std::FILE* err, const std::string& what, const std::string& why) {
    std::fprintf(err, "mkdata: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

// A new empty folder in parent named after base; empty on failure.
fs::path newFolderBeside(const fs::path& parent, const std::string& base) {
    std::string name = (parent / ("." + base + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) return {};
    return name;
}

// The staging folder of a run for target base: ".<base>-<pid>-XXXXXX".
fs::path newStagingFolder(const fs::path& parent, const std::string& base) {
    return newFolderBeside(parent, base + "-" + std::to_string(::getpid()));
}

// Removes the staging folders for base that runs no longer running left
// beside it (killed before they could remove theirs).
void removeStaleStaging(const fs::path& parent, const std::string& base) {
    const std::string prefix = "." + base + "-";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !entry.is_directory(ec)) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7) continue;
        if (rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

// Writes the parts and the marker into the empty folder dir.
int writeTree(const fs::path& dir, const std::string& circuits, std::FILE* err) {
    const MkdataPaths paths{dir.string(), circuits};
    for (const Part& part : kParts) {
        if (part.write(paths, err) != 0) {
            std::fprintf(err, "mkdata: the %s was not written\n", part.name);
            return 1;
        }
    }
    Listing made;
    std::error_code ec;
    if (!list(dir, &made, ec)) return refuse(err, dir.string(), ec.message());
    const std::string text = markerText(made);
    std::string why;
    if (!outFileSave((dir / kMarker).string(),
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &why))
        return refuse(err, (dir / kMarker).string(), why);
    return 0;
}

// Puts the finished tree fresh in place of target (which may not exist);
// the old tree is removed only once the new one stands.
int putInPlace(const fs::path& fresh, const fs::path& target, bool exists, std::FILE* err) {
    std::error_code ec;
    fs::path old;
    if (exists) {
        old = newFolderBeside(target.parent_path(), target.filename().string() + "-old");
        if (old.empty() || std::rename(target.c_str(), old.c_str()) != 0) {
            const int e = errno;
            if (!old.empty()) fs::remove(old, ec);
            return refuse(err, target.string(), std::string("cannot be replaced: ") + std::strerror(e));
        }
    }
    if (std::rename(fresh.c_str(), target.c_str()) != 0) {
        const int e = errno;
        if (exists) std::rename(old.c_str(), target.c_str());
        return refuse(err, target.string(), std::string("cannot be put in place: ") + std::strerror(e));
    }
    if (exists) fs::remove_all(old, ec);
    return 0;
}

} // namespace

int mkdataRun(const MkdataPaths& paths, std::FILE* err, bool force) {
    const std::string& outDir = paths.home;
    std::error_code ec;
    fs::path target = fs::absolute(outDir, ec).lexically_normal();
    if (!ec && target.filename().empty()) target = target.parent_path();
    if (ec || target == target.root_path()) return refuse(err, outDir, "not a folder mkdata may write");
    const fs::file_status status = fs::symlink_status(target, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_directory(status)) return refuse(err, outDir, "not a folder");
    std::string why;
    if (exists && !force && !onlyWhatWasMade(target, &why)) return refuse(err, outDir, why);

    fs::create_directories(target.parent_path(), ec);
    removeStaleStaging(target.parent_path(), target.filename().string());
    const fs::path fresh = newStagingFolder(target.parent_path(), target.filename().string());
    if (fresh.empty()) {
        return refuse(err, target.parent_path().string(),
                      std::string("cannot make a folder there: ") + std::strerror(errno));
    }
    ::chmod(fresh.c_str(), 0777 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }());
    const int result = writeTree(fresh, paths.circuits, err);
    if (result == 0 && putInPlace(fresh, target, exists, err) == 0) return 0;
    fs::remove_all(fresh, ec);
    return refuse(err, target.string(), exists ? "not replaced; it is as it was" : "not made");
}
