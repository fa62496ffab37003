// The tools that read one data folder (trackinfo, carset) open it the way the
// game opens its home tree: through the drive table and the support library.
#include "tools/datadir/datadir.h"

#include <filesystem>

#include "platform/fs/dosfs.h"
#include "support/lib.h"

namespace {

constexpr int kHomeDrive = 2; // C:

} // namespace

bool dataFolderOpen(const std::string& dir, std::string* name, std::string* where, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(folder)) {
        *where = dir;
        *why = "no such folder";
        return false;
    }
    *name = folder.filename().string();
    const fs::path home = folder.parent_path().parent_path();
    *where = home.string();
    if (!fsMapUserFolder(kHomeDrive, home.string(), why)) return false;
    fsSetCurrentDrive(kHomeDrive);
    if (libInit() != 0 || libSyncDir() != 0) {
        *why = "cannot set up the home folder: " + libProblem();
        return false;
    }
    return true;
}
