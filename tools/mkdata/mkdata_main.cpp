// mkdata - writes the sample data set.
#include "tools/mkdata/mkdata.h"

#include "support/cmdline.h"

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: mkdata --out DIR [--force]   write the sample data set (the game's home tree)\n"
               "                                    as the folder DIR\n"
               "  --force  replace DIR even when it holds files mkdata did not make, or changed ones\n"
               "  --help   show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    bool force = false;
    const CmdOption options[] = {
        cmdText("--out", &out),
        cmdFlag("--force", &force),
    };
    const CmdResult parsed = cmdParse("mkdata", argc, argv, options, nullptr, stderr);
    if (parsed == CmdResult::Help) {
        usage(stdout);
        return cmdFinish("mkdata", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    if (out.empty()) {
        std::fprintf(stderr, "mkdata: --out DIR is needed (see --help)\n");
        return 2;
    }
    return mkdataRun(out, stderr, force);
}
