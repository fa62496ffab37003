// datpack - pack files into a DAT archive, list one, or write one member out.
#include "tools/datpack/datpack.h"

#include <cstring>

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: datpack -o OUT.DAT FILE...   pack the files into a new archive\n"
               "       datpack -l IN.DAT            list name, size and offset of each member\n"
               "       datpack -x IN.DAT NAME       write the member NAME to standard output\n"
               "       datpack --help               show this text\n"
               "Member names are the files' 8.3 names, upper-cased; NAME ignores case.\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage(stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "-o") == 0) {
        return datpackCreate(argv[2], std::vector<std::string>(argv + 3, argv + argc), stderr);
    }
    if (argc == 3 && std::strcmp(argv[1], "-l") == 0) return datpackList(argv[2], stdout, stderr);
    if (argc == 4 && std::strcmp(argv[1], "-x") == 0) {
        return datpackExtract(argv[2], argv[3], stdout, stderr);
    }
    usage(stderr);
    return 2;
}
