// The software Verite board (see vlib.h).
#include "platform/vlib/vlib.h"

#include "platform/dos/pc.h"

#include <array>
#include <cstdio>
#include <cstdarg>

namespace {

struct Board {
    VlibBoard config;
    bool running = false;
    int32_t width = 0, height = 0;
    std::vector<uint16_t> buffers[2];
    int32_t front = 0;
    std::array<uint32_t, 256> palette{};
    void (*screenHook)() = nullptr;
    std::vector<VlibCommand> log;
};

Board board;

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
    char text[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    board.log.push_back({double(pcNow()) / kPcTimerHz, text});
}

std::vector<uint16_t>& surface(VlibBuffer buffer) {
    return board.buffers[buffer == kVlibFront ? board.front : 1 - board.front];
}

const char* nameOf(VlibBuffer buffer) {
    return buffer == kVlibFront ? "front" : "back";
}

} // namespace

void vlibReset(const VlibBoard& config) {
    board = Board{};
    board.config = config;
}

bool vlibChipStart() {
    if (!board.config.present) {
        record("start: no board");
        return false;
    }
    board.running = true;
    record("start");
    return true;
}

void vlibChipStop() {
    if (!board.running) return;
    board.running = false;
    record("stop");
}

bool vlibChipRunning() {
    return board.running;
}

void vlibSetDisplay(uint32_t modeWord, int32_t width, int32_t height) {
    board.width = width;
    board.height = height;
    for (auto& buffer : board.buffers) buffer.assign(size_t(width) * size_t(height), 0);
    record("display %x %dx%d", unsigned(modeWord), int(width), int(height));
}

int32_t vlibWidth() {
    return board.width;
}

int32_t vlibHeight() {
    return board.height;
}

void vlibSetPalette(int32_t first, int32_t count, const uint32_t* entries) {
    for (int32_t i = 0; i < count && first + i < 256; ++i)
        if (first + i >= 0) board.palette[size_t(first + i)] = entries[i] & 0xFFFFFF;
    record("palette %d %d %06x", int(first), int(count), count > 0 ? unsigned(entries[count - 1]) : 0u);
    if (board.screenHook) board.screenHook();
}

void vlibClear(VlibBuffer buffer, uint16_t colour) {
    surface(buffer).assign(surface(buffer).size(), colour);
    record("clear %s %04x", nameOf(buffer), unsigned(colour));
}

void vlibCopyRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* pixels,
                  int32_t stride) {
    record("copy %s %d %d %d %d", nameOf(buffer), int(x), int(y), int(w), int(h));
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > board.width || y + h > board.height) return;
    std::vector<uint16_t>& s = surface(buffer);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            s[size_t(y + row) * size_t(board.width) + size_t(x + col)] = pixels[size_t(row) * size_t(stride) + size_t(col)];
    if (buffer == kVlibFront && board.screenHook) board.screenHook();
}

void vlibSetBlend(uint32_t constantColour) {
    record("blend %06x", unsigned(constantColour));
}

void vlibFlip() {
    board.front = 1 - board.front;
    record("flip");
    if (board.screenHook) board.screenHook();
}

void vlibSetScreenHook(void (*hook)()) {
    board.screenHook = hook;
}

std::vector<uint32_t> vlibScreen() {
    // Each 5-6-5 value through the output palette once, then the pixels by table.
    std::vector<uint32_t> colours(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t r = (p >> 11) * 255 / 31, g = (p >> 5 & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        colours[p] = (board.palette[r] & 0xFF0000) | (board.palette[g] & 0xFF00) | (board.palette[b] & 0xFF);
    }
    const std::vector<uint16_t>& front = board.buffers[board.front];
    std::vector<uint32_t> out(front.size());
    const uint16_t* in = front.data();
    uint32_t* to = out.data();
    for (size_t i = 0, n = front.size(); i < n; ++i) to[i] = colours[in[i]];
    return out;
}

const std::vector<VlibCommand>& vlibLog() {
    return board.log;
}
