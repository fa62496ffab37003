// mkdata --out DIR: writes the sample data set into DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/mkdata/circuit.h"

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: mkdata --out DIR\n  writes the sample data set (circuits under DIR/TRACKS)\n");
            return 0;
        } else {
            std::fprintf(stderr, "mkdata: unknown argument %s (try --help)\n", argv[i]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "mkdata: --out DIR is needed\n");
        return 2;
    }
    std::string error;
    if (!circuitWriteAll(circuitDescriptionDir(), out, &error)) {
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
