// torva - the race game. Until a race session can run, it starts what exists
// and says what it cannot do yet.
#include <cstdio>
#include <cstring>

namespace {

void usage(FILE* out) {
    std::fputs("usage: torva [--home DIR] [FILE...]\n"
               "  --home DIR  the game's home tree (default: the current folder)\n"
               "  FILE        a saved race (.rac), season (.cmp), garage setup (.stg)\n"
               "              or control settings (.cf1) to open\n"
               "  --help      show this text\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        }
    }
    std::puts("torva: the race game cannot run a session yet.");
    return 0;
}
