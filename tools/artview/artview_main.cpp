// artview - draws a piece of the game's 2D art into a PNG file.
#include "tools/artview/artview.h"

#include "platform/fs/dosfs.h"
#include "platform/display/screen.h"
#include "support/cmdline.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/outfile.h"

#include <cstdio>
#include <string>
#include <vector>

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

// Ends with status 2 for a wrong command line and 1 when the home tree, the drawing, the encoding
// or the save fails. The output file is written last, from a finished PNG in memory, so a failed
// drawing leaves an older picture at that path alone.
int main(int argc, char** argv) {
    std::string home = ".", out, palette;
    std::vector<std::string> names;
    const CmdOption options[] = {
        cmdText("--home", &home),
        cmdText("--out", &out),
        cmdText("--palette", &palette),
    };
    const CmdResult parsed = cmdParse("artview", argc, argv, options, &names, stderr);
    if (parsed == CmdResult::Help) {
        usage(stdout);
        return cmdFinish("artview", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    if (names.size() != 1 || out.empty()) {
        std::fprintf(stderr, "artview: one NAME and --out FILE.png are needed (see --help)\n");
        return 2;
    }
    std::string why;
    // The folder has to be mapped as a drive and that drive made current before libInit, because
    // the library is given no path here and finds the home tree through the drive table.
    if (!fsMapUserFolder(kHomeDrive, home, &why)) {
        std::fprintf(stderr, "artview: home tree %s: %s\n", cmdPrintable(home).c_str(), why.c_str());
        return 1;
    }
    fsSetCurrentDrive(kHomeDrive);
    osResetDriveSlots();
    if (libInit() != 0) {
        // libProblem may have no text; the colon is then dropped with it, so the message does not
        // end in a bare separator.
        std::fprintf(stderr, "artview: %s: the home tree cannot be used%s%s\n", cmdPrintable(home).c_str(),
                     libProblem().empty() ? "" : ": ", cmdPrintable(libProblem()).c_str());
        return 1;
    }
    // Without --palette the art is shown in the circuit's when it is there.
    constexpr const char* kDefaultPalette = "TRACKS\\LAKEVIEW\\sunny.pcx";
    // A palette named by the user is not checked here, so a wrong name comes back as an error from
    // artviewDraw. A missing default is no error: palette stays empty, which asks for the grey
    // ramp.
    if (palette.empty() && artviewHas(kDefaultPalette)) palette = kDefaultPalette;
    ArtView view;
    std::string error;
    if (!artviewDraw(names[0], palette, view, &error)) {
        std::fprintf(stderr, "artview: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> png;
    if (!displayEncodePng(view.picture, &png)) {
        std::fprintf(stderr, "artview: the picture could not be encoded\n");
        return 1;
    }
    if (!outFileSave(out, png, &why)) {
        std::fprintf(stderr, "artview: %s: %s\n", cmdPrintable(out).c_str(), why.c_str());
        return 1;
    }
    return 0;
}
