// patcharc - writes update archives, and unpacks them as the command
// interpreter the updater names in COMSPEC does:
//   patcharc create ARCHIVE NAME=FILE...   NAME is the path inside the archive
//   patcharc /C ARCHIVE -o -d FOLDER      unpacks ARCHIVE into FOLDER
// Nothing an archive holds is ever run.
#include "tools/patcharc/patcharc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "create" && args.size() >= 2) {
        std::vector<PatchEntry> entries;
        for (size_t i = 2; i < args.size(); ++i) {
            const size_t eq = args[i].find('=');
            PatchEntry e;
            e.name = args[i].substr(0, eq);
            if (eq == std::string::npos || !patchNameAllowed(e.name)) {
                std::fprintf(stderr, "patcharc: %s: give NAME=FILE with a relative NAME\n", args[i].c_str());
                return 1;
            }
            std::ifstream in(args[i].substr(eq + 1), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "patcharc: cannot read %s\n", args[i].substr(eq + 1).c_str());
                return 1;
            }
            e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            entries.push_back(std::move(e));
        }
        const std::vector<uint8_t> bytes = writePatchArchive(entries);
        std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "patcharc: cannot write %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (!args.empty() && args[0] == "/C") {
        std::string why;
        const int code = patchUnpackCommand(args, why);
        if (code != 0) std::fprintf(stderr, "patcharc: %s\n", why.c_str());
        return code;
    }
    std::fputs("usage: patcharc create ARCHIVE NAME=FILE...\n       patcharc /C ARCHIVE -o -d FOLDER\n",
               args.size() == 1 && args[0] == "--help" ? stdout : stderr);
    return args.size() == 1 && args[0] == "--help" ? 0 : 1;
}
