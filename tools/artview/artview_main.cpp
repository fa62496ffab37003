// artview - draws a piece of the game's 2D art into a PNG file.
#include "tools/artview/artview.h"

#include "platform/fs/dosfs.h"
#include "support/lib.h"
#include "support/os.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kHomeDrive = 2; // C:

void usage(std::FILE* out) {
    std::fputs(
        "usage: artview [--home DIR] [--palette NAME] NAME --out FILE.png\n"
        "  NAME             a .pcx picture, .stp sprite, .pmp patchmap or .rol roll of the home\n"
        "                   tree (a font roll is drawn as a sheet of all its glyphs)\n"
        "  --home DIR       the game's home tree (default: the current folder)\n"
        "  --palette NAME   a PCX file whose palette the art is shown in\n"
        "                   (default: TRACKS\\LAKEVIEW\\sunny.pcx)\n"
        "  --out FILE.png   where the picture goes\n"
        "  --help           show this text\n",
        out);
}

} // namespace

int main(int argc, char** argv) {
    std::string home = ".", name, out, palette = "TRACKS\\LAKEVIEW\\sunny.pcx";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage(stdout);
            return 0;
        }
        if (arg == "--home" || arg == "--out" || arg == "--palette") {
            if (i + 1 >= argc) {
                usage(stderr);
                return 2;
            }
            (arg == "--home" ? home : arg == "--out" ? out : palette) = argv[++i];
        } else if (name.empty() && arg.rfind("--", 0) != 0) {
            name = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (name.empty() || out.empty()) {
        usage(stderr);
        return 2;
    }
    char real[PATH_MAX];
    if (!realpath(home.c_str(), real)) {
        std::fprintf(stderr, "artview: %s: no such folder\n", home.c_str());
        return 1;
    }
    fsMapDrive(kHomeDrive, real);
    fsSetCurrentDrive(kHomeDrive);
    osResetDriveSlots();
    if (libInit() != 0) {
        std::fprintf(stderr, "artview: %s is not a home tree the support library can start on\n", real);
        return 1;
    }
    ArtView view;
    std::string error;
    if (!artviewDraw(name, palette, view, &error)) {
        std::fprintf(stderr, "artview: %s\n", error.c_str());
        return 1;
    }
    if (!displayWritePng(view.picture, out)) {
        std::fprintf(stderr, "artview: %s: the picture could not be written\n", out.c_str());
        return 1;
    }
    return 0;
}
