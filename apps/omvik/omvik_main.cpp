// omvik - the logo demo. Runs the demo on the emulated PC and the software
// Verite board and shows the board's screen in an SDL2 window (real time),
// or with --frames DIR writes every change of the screen as a PNG file on a
// virtual clock that moves 1/60 s at each reading of the timer. The archive
// "omvik.mas" is read from the current folder.
#include "platform/dos/pc.h"
#include "platform/vlib/vlib.h"
#include "vdemo/logo.h"

#include <QImage>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kUsage[] =
    "usage: omvik [--full-screen] [--frames DIR] [--screenshot FILE.png]\n"
    "Plays the logo demo from omvik.mas in the current folder.\n"
    "  --full-screen  show it on the whole screen\n"
    "  --frames DIR   write each frame as DIR/frame-NNNNN.png on a virtual clock of 1/60 s a frame\n"
    "  --screenshot FILE.png  write the screen as the logo stands revealed (4 s in, on the virtual\n"
    "                 clock) to FILE.png, without a window\n"
    "Settings of the emulated machine (for tests):\n"
    "  --no-board     no Verite board is fitted\n"
    "  --no-fpu       no floating-point unit is fitted\n";

// The screenshot's moment: the logo picture is in place from 3.5 s, the
// fade to black starts past 5 s.
constexpr uint64_t kScreenshotCounts = 4 * uint64_t(kPcTimerHz);

// What the run produces and where it goes. The screen hooks take no parameters and finish gets
// only an exit code, so they share this state through the one global object below.
struct Output {
    std::string framesDir;
    std::string screenshot;
    std::vector<uint32_t> shot; // the screen at the screenshot's moment
    int frame = 0;
    bool failed = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

Output output;

void writeFrame() {
    const std::vector<uint32_t> screen = vlibScreen();
    if (screen.empty() || output.failed) return;
    // QImage only wraps these pixels and does not copy them, so the vector must live until save is
    // done. A row is width * 4 bytes, one 32-bit value per pixel.
    QImage image(reinterpret_cast<const uchar*>(screen.data()), vlibWidth(), vlibHeight(), vlibWidth() * 4,
                 QImage::Format_RGB32);
    char name[32];
    // The counter is raised before use, so the first file is frame-00001.png.
    std::snprintf(name, sizeof name, "/frame-%05d.png", ++output.frame);
    const std::string path = output.framesDir + name;
    if (!image.save(QString::fromStdString(path), "PNG", 80)) { // light compression: hundreds of frames
        std::fprintf(stderr, "omvik: cannot write %s\n", path.c_str());
        // One failure stops all further writing, and finish turns it into exit status 2.
        output.failed = true;
    }
}

// An empty shot means "not taken yet", so only the first screen change at or after the moment is
// kept; finish writes it out when the demo ends.
void keepScreenshot() {
    if (output.shot.empty() && pcNow() >= kScreenshotCounts) output.shot = vlibScreen();
}

void showFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The demo takes no input; the window only has to stay responsive.
    }
    const std::vector<uint32_t> screen = vlibScreen();
    // No screen yet: the window keeps its last picture.
    if (screen.empty()) return;
    // The texture is made at the first real screen, when the board's width and height are there to
    // size it.
    if (!output.texture) {
        output.texture = SDL_CreateTexture(output.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           vlibWidth(), vlibHeight());
        // With a logical size SDL scales the picture to the window and keeps its proportions; the
        // bars left over are wiped by SDL_RenderClear.
        SDL_RenderSetLogicalSize(output.renderer, vlibWidth(), vlibHeight());
        if (!output.texture) return;
    }
    SDL_UpdateTexture(output.texture, nullptr, screen.data(), vlibWidth() * 4);
    SDL_RenderClear(output.renderer);
    SDL_RenderCopy(output.renderer, output.texture, nullptr, nullptr);
    SDL_RenderPresent(output.renderer);
}

// The demo's way out: it writes the kept screenshot, closes the window and ends the process, so it
// does not return to its caller. A screenshot is written only when the demo ended with 0.
void finish(int code) {
    if (!output.screenshot.empty() && code == 0) {
        const QImage image(reinterpret_cast<const uchar*>(output.shot.data()), vlibWidth(), vlibHeight(),
                           vlibWidth() * 4, QImage::Format_RGB32);
        // An empty shot means the screen did not change at or after the 4 second mark; that is
        // reported like a file that cannot be written.
        if (output.shot.empty() || !image.save(QString::fromStdString(output.screenshot), "PNG")) {
            std::fprintf(stderr, "omvik: cannot write %s\n", output.screenshot.c_str());
            output.failed = true;
        }
    }
    // Set only when the demo plays in a window; the other modes never start SDL. The texture and
    // renderer go before the window they draw to.
    if (output.window) {
        SDL_DestroyTexture(output.texture);
        SDL_DestroyRenderer(output.renderer);
        SDL_DestroyWindow(output.window);
        SDL_Quit();
    }
    std::fflush(stdout);
    // A failed write shows only when the demo itself ended well: 0 becomes 2, while a code of 1
    // stays 1.
    std::exit(output.failed && code == 0 ? 2 : code);
}

} // namespace

int main(int argc, char** argv) {
    bool fullScreen = false;
    PcMachine machine;
    VlibBoard board;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--full-screen") {
            fullScreen = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            output.framesDir = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            output.screenshot = argv[++i];
        } else if (arg == "--no-board") {
            board.present = false;
        } else if (arg == "--no-fpu") {
            machine.fpu = false;
        } else {
            std::fprintf(stderr, "omvik: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // Both file modes run on the virtual clock, so their result does not depend on the host's
    // speed. At 1/60 s a reading, the 4 second mark is reached after about 240 readings of the
    // timer.
    if (!output.framesDir.empty() || !output.screenshot.empty()) {
        machine.clock = PcClock::Virtual;
        machine.countsPerLatch = kPcTimerHz / 60;
    }
    pcReset(machine);
    vlibReset(board);
    // One hook is installed at most, and the screenshot comes first: given together with --frames,
    // no frame files are written.
    if (!output.screenshot.empty()) {
        vlibSetScreenHook(keepScreenshot);
    } else if (!output.framesDir.empty()) {
        // A window is opened only when both the board and the floating-point unit are fitted;
        // otherwise the demo runs without a hook and has just its two text streams to report on.
        vlibSetScreenHook(writeFrame);
    } else if (board.present && machine.fpu) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "omvik: no display: %s\n", SDL_GetError());
            return 2;
        }
        // The size counts for the plain window; SDL_WINDOW_FULLSCREEN_DESKTOP covers the screen at
        // the desktop's own resolution.
        output.window = SDL_CreateWindow("omvik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                         fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // A renderer that waits for the display's refresh is tried first, then one without that
        // demand. The renderer stays null when the window failed, so the one test below catches
        // both cases.
        output.renderer = output.window ? SDL_CreateRenderer(output.window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (!output.renderer) output.renderer = output.window ? SDL_CreateRenderer(output.window, -1, 0) : nullptr;
        if (!output.renderer) {
            std::fprintf(stderr, "omvik: cannot open a window: %s\n", SDL_GetError());
            SDL_Quit();
            return 2;
        }
        vlibSetScreenHook(showFrame);
    }
    // The machine, the board and the hook must be ready by now. The demo ends through finish,
    // which exits the process with its code.
    RunLogoAnimation(stdout, stderr, finish);
}
