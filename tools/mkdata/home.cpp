// The home tree: the default option file and the home folder's archive.
//
// gameopts.cfg is written by the option store itself, through the support
// file layer with the output folder as drive C, exactly as the game saves it.
// The tree has no LIB.CFG, so the game runs from it alone. MAIN.DAT, the
// archive of the home folder, holds for now a note naming the data set.
#include "tools/mkdata/mkdata.h"

#include "platform/fs/dosfs.h"
#include "sim/options.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "tools/datpack/datpack.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

constexpr int kDriveC = 2;

constexpr std::string_view kDataSetNote =
    "Sample data set of torva, written by tools/mkdata.\r\n"
    "Every file here is generated; none comes from elsewhere.\r\n";

int writeOptions(const std::string& home, std::FILE* err) {
    fileReset();
    libReset();
    osReset();
    fsReset();
    fsMapDrive(kDriveC, home);
    int result = 1;
    if (!fsSetCurrentDrive(kDriveC) || libInit() != 0) {
        std::fprintf(err, "mkdata: %s: the file layer cannot start there\n", home.c_str());
    } else {
        optReset();
        errno = 0; // the file layer reports no reason; the failed call leaves it
        result = optSaveFile();
        if (result != 0)
            std::fprintf(err, "mkdata: %s/gameopts.cfg: not written: %s\n", home.c_str(),
                         errno ? std::strerror(errno) : "the option store failed");
    }
    fileReset();
    libReset();
    osReset();
    fsReset();
    errClear();
    return result;
}

} // namespace

int mkdataHome(const MkdataPaths& paths, std::FILE* err) {
    const std::string& home = paths.home;
    if (writeOptions(home, err) != 0) return 1;
    const std::vector<DatMember> members = {
        {"DATASET.TXT", std::vector<uint8_t>(kDataSetNote.begin(), kDataSetNote.end())},
    };
    return datpackWrite(home + "/MAIN.DAT", members, err);
}
