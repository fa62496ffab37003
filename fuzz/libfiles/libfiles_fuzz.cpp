// The files the library layer reads from outside: the first byte chooses
// between "LIB.CFG" and the home folder's archive "MAIN.DAT"; the rest is the
// file. Every member the index names is opened, sought and read to its end.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/dosfs.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"

namespace {

std::string home;

void put(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream(home + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (home.empty()) {
        char pattern[] = "/tmp/torva-fuzz-lib-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        home = pattern;
        std::filesystem::create_directories(home + "/DISC");
    }
    if (size == 0) return 0;
    std::filesystem::remove(home + "/LIB.CFG");
    std::filesystem::remove(home + "/MAIN.DAT");
    put(data[0] & 1 ? "MAIN.DAT" : "LIB.CFG", data + 1, size - 1);

    fileReset();
    libReset();
    osReset();
    fsReset();
    errClear();
    fsMapDrive(2, home);
    fsMapDrive(3, home + "/DISC");
    libInit();

    errClear();
    char name[DAT_NAME_SIZE + 1] = {};
    for (int i = 0; i < DAT_MAX_ENTRIES; ++i) {
        std::snprintf(name, sizeof name, "M%d.BIN", i);
        FileHandle h = fileOpen(name);
        if (h == -1) continue;
        uint8_t buffer[4096];
        int32_t size = fileSize(h);
        fileSeek(h, size / 2, 0);
        fileSeek(h, -1, 2);
        fileSeek(h, 0, 0);
        while (fileRead(h, buffer, sizeof buffer) > 0) {
        }
        fileClose(h);
    }
    return 0;
}
