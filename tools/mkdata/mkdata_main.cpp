// mkdata - writes the sample data set.
#include "tools/mkdata/mkdata.h"

#include <cstring>

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: mkdata --out DIR --circuits DIR\n"
               "                          write the sample data set (the game's home tree) in\n"
               "                          DIR, with a circuit for each description (*.txt) of\n"
               "                          the circuits DIR (tools/circuits in the source tree)\n"
               "       mkdata --help      show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(stdout);
        return 0;
    }
    MkdataPaths paths;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) {
            paths.home = argv[i + 1];
        } else if (std::strcmp(argv[i], "--circuits") == 0) {
            paths.circuits = argv[i + 1];
        } else {
            paths = {};
            break;
        }
    }
    if (argc == 5 && !paths.home.empty() && !paths.circuits.empty()) return mkdataRun(paths, stderr);
    usage(stderr);
    return 2;
}
