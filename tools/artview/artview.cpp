// Art drawn through the game's 2D code: PCX pictures through the PCX
// reader, sprites through the clipped sprite draw, font glyphs through the
// mapped draw in the text contexts' colours (35 ink, 36 shadow), patchmaps
// through the renderer's patchmap blits into a frame with a view window.
#include "tools/artview/artview.h"

#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/objload.h"
#include "graphics/patchblit.h"
#include "graphics/pcx.h"
#include "graphics/spriteblit.h"
#include "graphics/viewport.h"
#include "support/err.h"
#include "support/file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

// Palette indices, not colours: how they look depends on the palette in use.
constexpr uint8_t kBackground = 0;
constexpr uint8_t kGrid = 14;
constexpr int32_t kPad = 2;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, as the unsigned subtraction would wrap for a name shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string baseName(const std::string& s) {
    const size_t slash = s.find_last_of("/\\");
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Turns 6-bit channels into 8-bit ones by multiplying by 4 and packs them as 0xRRGGBB: 63, 32, 0
// becomes 0xFC8000. The brightest channel value is 252.
void setColours(ScreenPicture& p, const uint8_t* palette6) {
    for (int i = 0; i < 256; ++i)
        p.colours[size_t(i)] = uint32_t(palette6[3 * i] & 63) * 4 << 16 |
                               uint32_t(palette6[3 * i + 1] & 63) * 4 << 8 |
                               uint32_t(palette6[3 * i + 2] & 63) * 4;
}

void blank(ScreenPicture& p, int32_t w, int32_t h) {
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), kBackground);
}

// A view that borrows the picture's pixels; resizing them afterwards leaves it dangling, so call
// it after blank.
ImageBuffer imageOf(ScreenPicture& p) {
    return {p.width, p.height, p.width, 0, p.pixels.data()};
}

// Sprites in a grid of cells as large as the largest, with grid lines.
void drawSheet(const std::vector<PackedSprite>& sprites, int32_t columns, bool glyphs,
               ArtView& out) {
    int32_t cw = 1, ch = 1;
    for (const PackedSprite& s : sprites) {
        cw = std::max<int32_t>(cw, s.width);
        ch = std::max<int32_t>(ch, s.height);
    }
    // At least one column even for an empty list, which keeps the division below valid.
    columns = std::max(1, std::min<int32_t>(columns, int32_t(sprites.size())));
    // Rounded up: 20 sprites in 16 columns take 2 rows.
    const int32_t rows = (int32_t(sprites.size()) + columns - 1) / columns;
    cw += 2 * kPad;
    ch += 2 * kPad;
    // The extra pixel holds the closing grid line: two cells 12 wide give 25 pixels, with lines at
    // 0, 12 and 24.
    blank(out.picture, columns * cw + 1, std::max(rows, 1) * ch + 1);
    ImageBuffer image = imageOf(out.picture);
    for (int32_t x = 0; x < image.width; x += cw)
        for (int32_t y = 0; y < image.height; ++y) out.picture.pixels[size_t(y * image.width + x)] = kGrid;
    for (int32_t y = 0; y < image.height; y += ch)
        std::fill_n(out.picture.pixels.begin() + y * image.width, image.width, kGrid);
    const std::array<uint8_t, 8> colours = fontInitContext(2).colours;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const PackedSprite& s = sprites[i];
        // Cells fill row by row: with 4 columns, sprite 5 lands in column 1 of row 1.
        const int32_t x = int32_t(i) % columns * cw + kPad, y = int32_t(i) / columns * ch + kPad;
        // The sprite's own extent without the padding, used both to clip the draw and as the box
        // reported to the caller.
        const GfxRect box{x, y, x + s.width, y + s.height};
        out.boxes.push_back(box);
        // The sprite's top-left at the cell's, whatever its offset point.
        if (glyphs)
            gfxDrawSpriteMapped(s, image, x + s.xOffset, y + s.yOffset, box, colours);
        else
            gfxDrawSpriteClipped(s, image, x + s.xOffset, y + s.yOffset, box);
    }
}

// The patchmap at 50, 100 and 200 percent and mirrored at 100, side by side,
// each anchored at the middle of its panel.
void drawPatchmap(const Patchmap& p, ArtView& out) {
    // Read in pairs with the routines below; the last pair is the mirrored one.
    const int32_t percents[] = {50, 100, 200, 100};
    const int routines[] = {1, 1, 2, 4};
    constexpr int32_t kPanel = 160;
    blank(out.picture, kPanel * 4, kPanel);
    // The frame is global and points into the picture, so the pixels must not be resized until the
    // display is reset below.
    gfxSetFrame(out.picture.pixels.data(), out.picture.width, out.picture.height,
                out.picture.width, 100);
    viewInitViewports();
    spanBuildClipTables();
    for (int i = 0; i < 4; ++i) {
        const int32_t x = kPanel * i + kPanel / 2, y = kPanel / 2;
        gfxDrawPatchmap('B', routines[i], x, y, p, percents[i]);
        // The box is the whole panel, not the area the patchmap covers.
        out.boxes.push_back({kPanel * i, 0, kPanel * (i + 1), kPanel});
    }
    gfxResetDisplay();
}

// Writes through the pointer without a test, so callers must pass a real string. The constant
// false lets them report and return in one statement.
bool fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

} // namespace

bool artviewHas(const std::string& name) {
    const FileHandle h = fileOpen(name.c_str());
    if (h == -1) return false;
    fileClose(h);
    return true;
}

// Each failure returns before anything is drawn, so the view is then left empty. Extensions are
// matched in lower case, but files are opened under the name as given.
bool artviewDraw(const std::string& name, const std::string& paletteName, ArtView& out,
                 std::string* error) {
    out = ArtView{};
    errClear();
    const std::string lname = lower(name);
    uint8_t palette[768];
    // A grey ramp for when no palette is named: all three channels of entry 100 get 25, and entry
    // 255 gets 63.
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i / 3 / 4);
    if (!paletteName.empty()) {
        if (!artviewHas(paletteName)) return fail(error, "palette " + paletteName + ": no such file in the home tree");
        ImageBuffer size{};
        const bool loaded = pcxLoad(paletteName.c_str(), size, palette) == 0 && errFlag == 0;
        // Cleared once the result is taken, so a palette failure leaves no error set.
        errClear();
        if (!loaded) return fail(error, "palette " + paletteName + ": not a picture the PCX reader takes");
    }
    // Tested apart from the parsing, so a missing file and an unreadable one get different
    // messages.
    if (!artviewHas(name)) return fail(error, name + ": no such file in the home tree");

    if (endsWith(lname, ".pcx")) {
        std::vector<uint8_t> pixels;
        ImageBuffer image{};
        if (pcxLoadPicture(name.c_str(), pixels, image, palette) != 0)
            return fail(error, name + ": not a picture the PCX reader takes");
        blank(out.picture, image.width, image.height);
        // Replaces the pixels blank has just filled; that call matters here for the width and
        // height.
        out.picture.pixels = pixels;
        out.boxes.push_back({0, 0, image.width, image.height});
    } else if (endsWith(lname, ".stp")) {
        const std::unique_ptr<PackedSprite> s = rollLoadSprite(name.c_str());
        if (!s) return fail(error, name + ": not a sprite the sprite reader takes");
        drawSheet({*s}, 1, false, out);
    } else if (endsWith(lname, ".pmp")) {
        std::vector<uint8_t> bytes;
        Patchmap p;
        if (!assetReadFile(name.c_str(), bytes) || !pmpParse(bytes.data(), bytes.size(), p))
            return fail(error, name + ": not a patchmap the patchmap reader takes");
        drawPatchmap(p, out);
    } else if (endsWith(lname, ".rol")) {
        std::vector<uint8_t> bytes;
        SpriteRoll roll;
        const std::string base = lower(baseName(name));
        // A roll counts as a font by the start of its file name, without regard to case or folder.
        // This picks the parser, the column count and the mapped draw.
        const bool font = base.rfind("font", 0) == 0 || base.rfind("hfont", 0) == 0;
        if (!assetReadFile(name.c_str(), bytes) ||
            !(font ? fontParseRoll(bytes.data(), bytes.size(), roll)
                   : rolParse(bytes.data(), bytes.size(), roll)))
            return fail(error, name + (font ? ": not a font roll" : ": not a sprite roll"));
        // Sprites get a nearly square sheet: 10 of them make 4 columns and 3 rows. An empty roll
        // gives 0 here, which drawSheet raises to 1.
        const int32_t columns =
            font ? 16 : int32_t(std::ceil(std::sqrt(double(roll.sprites.size()))));
        drawSheet(roll.sprites, columns, font, out);
    } else {
        return fail(error, name + ": not a .pcx, .stp, .pmp or .rol file");
    }
    // Done last, since the PCX branch passes the same palette array to its reader.
    setColours(out.picture, palette);
    return true;
}
