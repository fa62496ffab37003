// mkdata - the sample data generator.
//
// There is no original data: every file the game reads is generated here,
// written by the game's own writers where the game has one (the option store
// writes gameopts.cfg) and by the shared archive writer for DAT archives, so
// that each format has one writer and the game's reader is what tests it.
// Each part of the data set is one function in the table below; they run in
// order and the first failure stops the run.
#include "tools/mkdata/mkdata.h"

#include "tools/mkdata/art.h"
#include "tools/mkdata/art2d.h"

#include <filesystem>
#include <system_error>

namespace {

struct Part {
    const char* name;
    int (*write)(const std::string& home, std::FILE* err);
};

const Part kParts[] = {
    {"home tree", mkdataHome},
    {"circuits", mkdataCircuits},
    {"art", mkdataArt},
    {"2D art", mkdataArt2d},
};

} // namespace

int mkdataRun(const std::string& outDir, std::FILE* err) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        std::fprintf(err, "mkdata: %s: cannot make the folder\n", outDir.c_str());
        return 1;
    }
    const std::string home = std::filesystem::canonical(outDir, ec).string();
    for (const Part& part : kParts) {
        if (part.write(home, err) != 0) {
            std::fprintf(err, "mkdata: the %s was not written\n", part.name);
            return 1;
        }
    }
    return 0;
}
