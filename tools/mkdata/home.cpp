// The home tree: the default option file and the home folder's archive.
//
// gameopts.cfg and ctrlswin.cfg are written by the option store and the
// controls module themselves, through the support file layer with the output
// folder as drive C, exactly as the game saves them. The sample controls are
// the keyboard's, so the game drives without a joystick: the arrow keys steer,
// accelerate and brake, X and Z shift up and down, C reverses.
// The tree has no LIB.CFG, so the game runs from it alone. MAIN.DAT, the
// archive of the home folder, holds for now a note naming the data set.
#include "tools/mkdata/mkdata.h"

#include "input_sound/controls.h"
#include "input_sound/ctrlfile.h"
#include "platform/fs/dosfs.h"
#include "platform/win/keycodes.h"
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

ControlsRecord keyboardControls() {
    ControlsRecord r = ctrlDefaultRecord();
    r.bindings[kSteering] = {kBindKey, 0, 0, SC_LEFT, SC_RIGHT};
    r.bindings[kAcceleration] = {kBindKey, 0, 0, SC_UP, 0};
    r.bindings[kBraking] = {kBindKey, 0, 0, SC_DOWN, 0};
    r.bindings[kShiftUp] = {kBindKey, 0, 0, SC_X, 0};
    r.bindings[kShiftDown] = {kBindKey, 0, 0, SC_Z, 0};
    r.bindings[kReverse] = {kBindKey, 0, 0, SC_C, 0};
    return r;
}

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
        ctrlResetState();
        ctrlCopyRecordIn(keyboardControls());
        errno = 0;
        if (result == 0 && ctrlSaveConfig() != 0) {
            std::fprintf(err, "mkdata: %s/ctrlswin.cfg: not written: %s\n", home.c_str(),
                         errno ? std::strerror(errno) : "the controls module failed");
            result = 1;
        }
        ctrlResetState();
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
