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

#include <filesystem>
#include <system_error>

namespace {

struct Part {
    const char* name;
    int (*write)(const MkdataPaths& paths, std::FILE* err);
};

const Part kParts[] = {
    {"home tree", mkdataHome},
    {"circuits", mkdataCircuits},
    {"art", mkdataArt},
};

} // namespace

int mkdataRun(const MkdataPaths& paths, std::FILE* err) {
    std::error_code ec;
    std::filesystem::create_directories(paths.home, ec);
    if (ec || !std::filesystem::is_directory(paths.home)) {
        std::fprintf(err, "mkdata: %s: cannot make the folder\n", paths.home.c_str());
        return 1;
    }
    const MkdataPaths run{std::filesystem::canonical(paths.home, ec).string(), paths.circuits};
    for (const Part& part : kParts) {
        if (part.write(run, err) != 0) {
            std::fprintf(err, "mkdata: the %s was not written\n", part.name);
            return 1;
        }
    }
    return 0;
}
