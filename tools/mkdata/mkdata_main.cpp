// mkdata - writes the sample data set.
#include "tools/mkdata/mkdata.h"

#include "support/cmdline.h"

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: mkdata --out DIR --circuits DIR [--force]\n"
               "  write the sample data set (the game's home tree) as the folder --out, with a\n"
               "  circuit for each description (*.txt) in --circuits (tools/circuits in the source tree)\n"
               "  --force  replace the folder even when it holds files mkdata did not make, or changed ones\n"
               "  --help   show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    MkdataPaths paths;
    bool force = false;
    const CmdOption options[] = {
        cmdText("--out", &paths.home),
        cmdText("--circuits", &paths.circuits),
        cmdFlag("--force", &force),
    };
    // The options hold pointers to paths and force, so parsing fills these locals directly; an
    // option that is not given leaves its empty string or false.
    const CmdResult parsed = cmdParse("mkdata", argc, argv, options, nullptr, stderr);
    if (parsed == CmdResult::Help) {
        usage(stdout);
        return cmdFinish("mkdata", 0);
    }
    // The exit status tells the failures apart: 2 for a bad command line, 1 for a run that failed.
    if (parsed == CmdResult::Bad) return 2;
    // Both folders are required, and an empty argument counts the same as a missing one. The check
    // follows the help branch, so --help works alone.
    if (paths.home.empty() || paths.circuits.empty()) {
        std::fprintf(stderr, "mkdata: --out DIR and --circuits DIR are needed (see --help)\n");
        return 2;
    }
    return mkdataRun(paths, stderr, force);
}
