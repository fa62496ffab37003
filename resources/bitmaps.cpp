// The game's bitmaps, drawn here: a shared colour table (the 20 static colours
// at 0-9 and 246-255, the game's own colours from 10 up; the disabled buttons'
// steel greyed), the background of the main window and its five buttons in
// three states, lettered with a small block font.
#include "resources/bitmaps.h"

#include "resources/glyphs.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Colour indices of the game's own range.
enum : uint8_t {
    cNight = 10,   // 10-25: the background's blue-black ramp
    cSteel = 26,   // 26-33: button steel, dark to light
    cRed = 34,     // 34-37: racing red, dark to bright
    cGold = 38,    // 38-41: lettering gold, dark to pale
    cWhite = 42,
    cBlack = 43,
    cGrey = 44,    // 44-50: neutral greys, dark to light
};

constexpr uint32_t kStatics[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, // 0-9
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF,
    0xFF00FF, 0x00FFFF, 0xFFFFFF, // 246-255
};

uint32_t rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

uint32_t mix(int r0, int g0, int b0, int r1, int g1, int b1, int i, int n) {
    return rgb(r0 + (r1 - r0) * i / n, g0 + (g1 - g0) * i / n, b0 + (b1 - b0) * i / n);
}

std::array<uint32_t, 256> gameColours() {
    std::array<uint32_t, 256> c{};
    for (int i = 0; i < 10; ++i) c[i] = kStatics[i];
    for (int i = 0; i < 10; ++i) c[246 + i] = kStatics[10 + i];
    for (int i = 0; i < 16; ++i) c[cNight + i] = mix(4, 6, 18, 40, 62, 128, i, 15);
    for (int i = 0; i < 8; ++i) c[cSteel + i] = mix(46, 50, 60, 226, 230, 238, i, 7);
    const uint32_t reds[4] = {rgb(96, 0, 0), rgb(156, 12, 10), rgb(214, 32, 20), rgb(252, 86, 40)};
    const uint32_t golds[4] = {rgb(122, 88, 0), rgb(204, 160, 20), rgb(250, 208, 60),
                               rgb(255, 244, 172)};
    for (int i = 0; i < 4; ++i) c[cRed + i] = reds[i];
    for (int i = 0; i < 4; ++i) c[cGold + i] = golds[i];
    c[cWhite] = rgb(255, 255, 255);
    c[cBlack] = rgb(0, 0, 0);
    for (int i = 0; i < 7; ++i) c[cGrey + i] = mix(40, 40, 44, 200, 200, 206, i, 6);
    return c;
}

class Canvas {
  public:
    Canvas(ResBitmap& b) : b_(b) {}
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < b_.width && y < b_.height)
            b_.pixels[static_cast<size_t>(y) * static_cast<size_t>(b_.width) + static_cast<size_t>(x)] = c;
    }
    void fill(int x, int y, int w, int h, uint8_t c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) put(i, j, c);
    }
    // A bevelled edge of the given thickness: light above and left, dark
    // below and right (swap them for a sunken edge).
    void bevel(int x, int y, int w, int h, int t, uint8_t light, uint8_t dark) {
        for (int k = 0; k < t; ++k) {
            fill(x + k, y + k, w - 2 * k, 1, light);
            fill(x + k, y + k, 1, h - 2 * k, light);
            fill(x + k, y + h - 1 - k, w - 2 * k, 1, dark);
            fill(x + w - 1 - k, y + k, 1, h - 2 * k, dark);
        }
    }
    static int textWidth(const char* text, int scale) {
        const int n = static_cast<int>(std::strlen(text));
        return n == 0 ? 0 : n * 6 * scale - scale;
    }
    void text(const char* s, int x, int y, int scale, uint8_t c) {
        for (; *s; ++s, x += 6 * scale) {
            const uint8_t* rows = resGlyphRows(*s);
            if (!rows) continue;
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r] & (0x10 >> col)) fill(x + col * scale, y + r * scale, scale, scale, c);
        }
    }
    // Lettering with a drop shadow, centred on cx.
    void title(const char* s, int cx, int y, int scale, uint8_t face, uint8_t shadow) {
        const int x = cx - textWidth(s, scale) / 2;
        text(s, x + scale / 2 + 1, y + scale / 2 + 1, scale, shadow);
        text(s, x, y, scale, face);
    }

  private:
    ResBitmap& b_;
};

ResBitmap blank(int w, int h) {
    ResBitmap b;
    b.width = w;
    b.height = h;
    b.colours = gameColours();
    b.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), cBlack);
    return b;
}

ResBitmap drawBackground() {
    ResBitmap b = blank(640, 480);
    Canvas c(b);
    // Night-blue ramp with a fine carbon weave.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int shade = 11 - std::abs(y - 200) / 24;
            if (shade < 0) shade = 0;
            if (((x + y) / 2 + (x - y + 1024) / 2) % 4 == 0) shade += 1;
            c.put(x, y, static_cast<uint8_t>(cNight + shade));
        }
    // Speed stripes sweeping in from the left, under the title.
    for (int k = 0; k < 3; ++k)
        for (int y = 10 + k * 7; y < 14 + k * 7; ++y)
            for (int x = 0; x < 250 - k * 40 - (y - 10) / 2; ++x) c.put(x, y, static_cast<uint8_t>(cRed + 3 - k));
    c.title("ZOLT ZARUZU", 382, 10, 3, cGold + 2, cBlack);
    // The button column and the picture frame, sunk into the panel.
    c.fill(19, 20, 127, 364, cNight + 1);
    c.bevel(19, 20, 127, 364, 2, cSteel + 1, cSteel + 6);
    c.bevel(153, 33, 459, 342, 3, cSteel + 2, cSteel + 7);
    c.fill(156, 36, 453, 336, cBlack);
    // The track information strip.
    c.bevel(147, 360, 473, 72, 2, cSteel + 1, cSteel + 6);
    c.fill(149, 362, 469, 68, cNight + 2);
    // Red and gold pinstripe, then a chequered band along the bottom.
    c.fill(0, 438, 640, 3, cRed + 2);
    c.fill(0, 441, 640, 1, cGold + 1);
    for (int y = 446; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int size = 8;
            const bool white = ((x / size) + ((y - 446) / size)) % 2 == 0;
            c.put(x, y, white ? static_cast<uint8_t>(cGrey + 6) : static_cast<uint8_t>(cBlack));
        }
    return b;
}

struct ButtonFace {
    const char* lines[2];
};
constexpr ButtonFace kFaces[5] = {
    {{"GO RACE!", nullptr}}, {{"GARAGE", nullptr}}, {{"NEXT", "SESSION"}},
    {{"REPLAY", nullptr}},   {{"STANDINGS", nullptr}},
};

// state: 0 up, 1 pressed, 2 disabled. A disabled button has a colour table
// of its own: its steel is a neutral grey.
ResBitmap drawButton(int face, int state) {
    ResBitmap b = blank(kButtonWidth, kButtonHeight);
    if (state == 2)
        for (int i = 0; i < 8; ++i) b.colours[cSteel + i] = mix(70, 70, 70, 170, 170, 170, i, 7);
    Canvas c(b);
    const int w = kButtonWidth, h = kButtonHeight;
    for (int y = 0; y < h; ++y) {
        int shade = 6 - y * 5 / h;
        if (state == 1) shade -= 1;
        if (state == 2) shade = 3;
        c.fill(0, y, w, 1, static_cast<uint8_t>(cSteel + shade));
    }
    // Red flash along the top for the one button that starts a race.
    if (face == 0 && state != 2) c.fill(4, 5, w - 8, 4, cRed + 2);
    if (state == 1) {
        c.bevel(0, 0, w, h, 1, cBlack, cSteel + 7);
        c.bevel(1, 1, w - 2, h - 2, 2, cSteel, cSteel + 4);
    } else {
        c.bevel(0, 0, w, h, 1, cWhite, cBlack);
        c.bevel(1, 1, w - 2, h - 2, 2, cSteel + 7, cSteel + 1);
    }
    const int push = state == 1 ? 1 : 0;
    const ButtonFace& f = kFaces[face];
    const int lineCount = f.lines[1] ? 2 : 1;
    int y = (h - (lineCount * 14 + (lineCount - 1) * 4)) / 2 + push;
    for (int i = 0; i < lineCount; ++i, y += 18) {
        if (state == 2) {
            c.title(f.lines[i], w / 2, y, 2, cSteel + 1, cSteel + 5);
        } else {
            c.title(f.lines[i], w / 2 + push, y, 2, state == 1 ? cGold + 1 : cGold + 2, cBlack);
        }
    }
    return b;
}

} // namespace

const ResBitmap* resBitmap(int id) {
    static std::mutex lock;
    static std::map<int, ResBitmap> drawn;
    if (id != idbBackground && (id < idbFirstButton || id > idbLastButton)) return nullptr;
    std::lock_guard<std::mutex> hold(lock);
    auto it = drawn.find(id);
    if (it == drawn.end()) {
        const int n = id - idbFirstButton;
        it = drawn.emplace(id, id == idbBackground ? drawBackground() : drawButton(n / 3, n % 3)).first;
    }
    return &it->second;
}
