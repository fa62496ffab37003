// The software Verite board (see vlib.h).
#include "platform/vlib/vlib.h"

#include <cstdio>

namespace {

struct Board {
    VlibBoard config;
    bool running = false;
    std::vector<std::string> log;
};

Board board;

} // namespace

void vlibReset(const VlibBoard& config) {
    board = Board{};
    board.config = config;
}

bool vlibChipStart() {
    if (!board.config.present) {
        board.log.emplace_back("start: no board");
        return false;
    }
    board.running = true;
    board.log.emplace_back("start");
    return true;
}

void vlibChipStop() {
    if (!board.running) return;
    board.running = false;
    board.log.emplace_back("stop");
}

bool vlibChipRunning() {
    return board.running;
}

void vlibSetDisplay(uint32_t modeWord, int32_t width, int32_t height, int32_t bits) {
    char text[64];
    std::snprintf(text, sizeof text, "display %x %dx%dx%d", unsigned(modeWord), int(width), int(height), int(bits));
    board.log.emplace_back(text);
}

const std::vector<std::string>& vlibLog() {
    return board.log;
}
