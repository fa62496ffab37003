// A saved race file, damaged, through the container and every handler of the
// race's table: either the restore refuses it and the game is as it was (a
// save afterwards writes the same bytes as before), or the restore takes it
// and the race runs on from there.
//
// The input's first four bytes (little-endian) give the file's length, taken
// modulo the genuine file's length + 2 (one more than the genuine length
// appends a byte); each three bytes after them damage one byte: a 16-bit
// position (modulo the length) and the bits to flip there. An input of
// fewer than four bytes is the undamaged file.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "sim/plainfield_testing.h"
#include "sim/savegame.h"
#include "sim/savemodules.h"
#include "support/err.h"
#include "support/lib.h"
#include "support/packing.h"

namespace {

constexpr int kDriveC = 2;
PlainField field;
std::filesystem::path home;
std::string genuine;

std::string hostBytes(const char* name) {
    std::ifstream in(home / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game's state as its own save writes it.
std::string stateBytes() {
    saveSetFileName("state.rac");
    if (saveWriteGame() != 0) std::abort();
    return hostBytes("state.rac");
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    char pattern[] = "/tmp/torva-savefuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    home = pattern;
    fsMapDrive(kDriveC, home.string());
    fsSetCurrentDrive(kDriveC);
    if (libInit() != 0) std::abort();
    winSetMessageBoxBackEnd([](const WinMessageBox&) { return 1; }); // quietly
    plainRaceUnderway(field);
    saveSetModules(raceSaveModules());
    genuine = stateBytes();
    std::ofstream(home / "genuine.rac", std::ios::binary) << genuine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    // Every input starts from the genuine race.
    saveSetFileName("genuine.rac");
    if (saveRestoreGame() != 0) std::abort();
    const std::string before = stateBytes();

    std::string bytes = genuine + 'x';
    size_t length = genuine.size();
    if (size >= 4) {
        length = static_cast<uint32_t>(packGetI32(data)) % (genuine.size() + 2);
        for (size_t i = 4; i + 3 <= size; i += 3)
            bytes[packGetU16(data + i) % bytes.size()] ^= static_cast<char>(data[i + 2]);
    }
    bytes.resize(length);
    std::ofstream(home / "damaged.rac", std::ios::binary | std::ios::trunc) << bytes;

    saveSetFileName("damaged.rac");
    if (saveRestoreGame() != 0) {
        if (stateBytes() != before) std::abort();
    } else {
        for (int i = 0; i < 20; ++i) raceFrameStep(0);
    }
    errClear();
    return 0;
}
