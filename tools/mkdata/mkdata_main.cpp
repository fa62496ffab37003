// mkdata - writes the sample data set.
#include "tools/mkdata/mkdata.h"

#include <cstring>

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: mkdata --out DIR   write the sample data set (the game's home tree) in DIR\n"
               "       mkdata --help      show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0) return mkdataRun(argv[2], stderr);
    usage(stderr);
    return 2;
}
