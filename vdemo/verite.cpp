// The Verite driver: the display driver table over the software board
// (platform/vlib). Textures are made resident on first use (a texture
// surface in the board's memory, loaded once) and stay so until the board
// is full: then the resident texture of the same size idle longest is
// evicted, else resident textures in scene order until the new one fits.
// The sorted polygon list is drawn with the board's render states and
// primitives, one drawing style per polygon attribute (the attribute AND
// 0xDADF): flat colour, smooth, the constant-colour fade, and textured
// (flat, flat lit, smooth lit, depth shaded), with the black outline of bit
// 8 and the edges of bit 13; and the 2D side: palette loads, rectangle
// copies, fills (plain and translucent), mirrors, run-list copies and the
// fades. State: the texture that is
// current. One thread.
#include "vdemo/driver.h"

#include "platform/vlib/vlib.h"
#include "vdemo/engine.h"
#include "vdemo/palette.h"
#include "vdemo/scene.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

TextureMap* current = nullptr;

uint32_t paletteColour(const uint8_t* palette, int32_t index) {
    if (!palette) return 0xFFFFFF;
    const uint8_t* e = palette + 3 * (index & 0xFF);
    return uint32_t(e[0] * 4) << 16 | uint32_t(e[1] * 4) << 8 | uint32_t(e[2] * 4);
}

uint16_t rgb565(const uint8_t* palette, int32_t index) {
    if (!palette) return 0;
    const uint8_t* e = palette + 3 * (index & 0xFF);
    return static_cast<uint16_t>((e[0] & 0x3E) << 10 | e[1] << 5 | e[2] >> 1);
}

void evict(TextureMap* texture) {
    vlibTextureFree(texture->bitmap.chipSurface);
    texture->bitmap.bitmapFlags &= uint8_t(~1);
    texture->bitmap.chipSurface = 0;
}

// A surface for the texture, evicting as the board's memory needs: -1 when nothing helps.
int32_t makeSurface(Scene* scene, TextureMap* texture) {
    const Bitmap& b = texture->bitmap;
    int32_t surface = vlibTextureCreate(b.width, b.height);
    if (surface >= 0) return surface;
    TextureMap* idlest = nullptr;
    const int32_t levels = sceneTextureLevels(scene);
    for (int32_t i = 0; i < levels; ++i) {
        TextureMap* t = sceneTextureAt(scene, i);
        if (t == current || !(t->bitmap.bitmapFlags & 1) || t->log2Width != texture->log2Width ||
            t->log2Height != texture->log2Height)
            continue;
        if (!idlest || t->bitmap.idleTime > idlest->bitmap.idleTime) idlest = t;
    }
    if (idlest) {
        evict(idlest);
        return vlibTextureCreate(b.width, b.height);
    }
    for (int32_t i = 0; i < levels && surface < 0; ++i) {
        TextureMap* t = sceneTextureAt(scene, i);
        if (t == current || !(t->bitmap.bitmapFlags & 1)) continue;
        evict(t);
        surface = vlibTextureCreate(b.width, b.height);
    }
    return surface;
}

int32_t bindTexture(Scene* scene, TextureMap* texture) {
    Bitmap& b = texture->bitmap;
    if (b.bits != 16 || !b.pixels) return -1;
    if (!(b.bitmapFlags & 1)) {
        const int32_t surface = makeSurface(scene, texture);
        if (surface < 0) return -1;
        std::vector<uint16_t> texels(size_t(b.width) * size_t(b.height));
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(b.pixels[2 * i] | b.pixels[2 * i + 1] << 8);
        vlibTextureLoad(surface, texels.data(), b.width);
        b.chipSurface = surface;
        b.bitmapFlags |= 1;
        b.idleTime = 0;
    }
    current = texture;
    vlibSetColourKey((b.bitmapFlags & 4) != 0, uint16_t(engineContext().colourKey));
    vlibTextureSelect(b.chipSurface);
    return 0;
}

void freeTexture(TextureMap* texture) {
    if (texture == current) current = nullptr;
    if (texture->bitmap.bitmapFlags & 1) evict(texture);
}

// The vertices of a sorted polygon as the board takes them.
void vertices(const Scene* scene, int32_t run, uint32_t colourWord, bool perVertex, std::vector<VlibVertex>& out) {
    const int32_t first = scene->projFirst[run], n = scene->projIndex[run];
    out.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const ProjVertex& p = scene->projVertices[first + i];
        const uint32_t word = perVertex ? uint32_t(std::clamp(p.shade, 0, 255)) << 16 : colourWord;
        out[size_t(i)] = {p.sx, p.sy, word, int32_t(p.u * 65536.0f), int32_t(p.v * 65536.0f),
                          int32_t(-p.invZ * 16777216.0f), std::clamp(p.depthLevel, 0, 255)};
    }
}

// A closed line through the corners in the colour.
void outline(const std::vector<VlibVertex>& v, uint32_t colour) {
    vlibTextureSelect(-1);
    vlibSetFlatColour(colour);
    for (size_t i = 0; i < v.size(); ++i) {
        const VlibVertex& a = v[i];
        const VlibVertex& b = v[(i + 1) % v.size()];
        vlibLine(a.x, a.y, b.x, b.y);
    }
}

void drawPolygons(Scene* scene) {
    EngineContext& c = engineContext();
    const uint16_t key = rgb565(c.screenPalette, 255);
    c.colourKey = key | key << 16;
    static std::vector<VlibVertex> v; // kept from frame to frame: no allocation once grown
    for (int32_t k = 0; k < scene->sortedCount; ++k) {
        const PolySortEntry& s = scene->polySort[k];
        if (c.frameCallback) c.frameCallback(s.sortInstance, 0);
        const int32_t polygon = s.sortPoly & 0xFFFF, run = s.sortPoly >> 16 & 0xFFFF;
        const uint32_t colourWord = uint32_t(objAt(s.sortPiece, kObjPolyColour, polygon));
        const uint32_t colour = paletteColour(c.screenPalette, int32_t(colourWord & 0xFF));
        const int32_t attr = objAt(s.sortPiece, kObjPolyAttr, polygon);
        const int32_t style = attr & 0xDADF;
        const int32_t level = int32_t(colourWord >> 16 & 0xFF);
        const auto textured = [&](uint32_t word, bool perVertex, bool depth) {
            const int32_t t = objAt(s.sortPiece, kObjPolyTexLevel, polygon);
            TextureMap* texture = sceneTextureAt(scene, t);
            if (!texture || bindTexture(scene, texture) != 0) return;
            vlibSetFlatColour(0xFFFFFF);
            vlibSetDepthShading(depth);
            vertices(scene, run, word, perVertex, v);
            vlibPolygon(kVlibTextured, int32_t(v.size()), v.data());
        };
        vlibTextureSelect(-1);
        switch (style & 0xFDFF) { // bit 9 selects nothing of its own
        case 0x80:
            vertices(scene, run, 0, false, v);
            outline(v, colour);
            break;
        case 0x01:
        case 0x02:
        case 0x04:
        case 0x44:
            vlibSetFlatColour(colour);
            vlibSetDepthShading(style & 0x40);
            vertices(scene, run, 0xFF0000, (style & 0x04) != 0, v);
            vlibPolygon((style & 0x04) ? kVlibIntensity : kVlibFlat, int32_t(v.size()), v.data());
            break;
        case 0x800: {
            // Fading from black: the colour at the brightness of bits 8-15 (0 to 31).
            const int32_t brightness = std::min(int32_t(colourWord >> 8 & 0xFF), 31) * 255 / 31;
            vlibSetFlatColour(colour);
            vlibSetDepthShading(false);
            vertices(scene, run, uint32_t(brightness) << 16, false, v);
            vlibPolygon(kVlibIntensity, int32_t(v.size()), v.data());
            break;
        }
        case 0x09:
        case 0x11: textured(0xFF0000, false, false); break;
        case 0x0A:
        case 0x12: textured(uint32_t(level) << 16, false, false); break;
        case 0x0C:
        case 0x14: textured(0, true, false); break;
        case 0x4C:
        case 0x54: textured(0, true, true); break;
        default: break;
        }
        vlibSetDepthShading(false);
        if (attr & 0x100) {
            vertices(scene, run, 0, false, v);
            outline(v, 0);
        }
        if (attr & 0x2000) {
            // The edges again in the edge style: the polygon's colour, replacing what is there.
            vertices(scene, run, 0, false, v);
            vlibSetColourKey(false, 0);
            outline(v, colour);
        }
        if (c.frameCallback) c.frameCallback(s.sortInstance, 1);
    }
}

void fillRect(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
    vlibTextureSelect(-1);
    vlibSetFlatColour(paletteColour(engineContext().screenPalette, colour));
    vlibFillRect(buffer, x, y, w, h);
}

// The level (0 to 31, bits 8-15) becomes the blend's weight: the constant
// colour word (value AND 0xFF00) << 11, level x 8 in bits 16-23.
void translucentFill(VlibBuffer buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t value) {
    vlibSetBlend(uint32_t(value & 0xFF00) << 11);
    vlibSetColourKey(true, uint16_t(engineContext().colourKey));
    fillRect(buffer, x, y, w, h, value & 0xFF);
    vlibSetBlend(0xFFFFFF);
    vlibSetColourKey(false, 0);
}

void setPalette(int32_t first, int32_t count, const uint8_t* table) {
    uint32_t entries[256];
    for (int32_t i = 0; i < count && i < 256; ++i)
        entries[i] = uint32_t(table[3 * i]) << 16 | uint32_t(table[3 * i + 1]) << 8 | table[3 * i + 2];
    vlibSetPalette(first, count, entries);
}

// The board's output ramp (every component at its own level) and black.
const uint8_t* ramp() {
    static const auto table = [] {
        std::array<uint8_t, 768> t{};
        for (int i = 0; i < 768; ++i) t[size_t(i)] = static_cast<uint8_t>(i / 3);
        return t;
    }();
    return table.data();
}

const uint8_t* black() {
    static const std::array<uint8_t, 768> table{};
    return table.data();
}

const DisplayDriver kVerite = {
    [] { vlibFlip(); },
    freeTexture,
    drawPolygons,
    bindTexture,
    [](int32_t colour) { vlibClear(kVlibBack, rgb565(engineContext().screenPalette, colour)); },
    setPalette,
    vlibCopyRect,
    [] { FadePalette(black(), ramp(), 32, false); },
    [] { FadePalette(ramp(), black(), 32, false); },
    fillRect,
    translucentFill,
    vlibMirrorRect,
    vlibCopyRuns,
};

} // namespace

const DisplayDriver& veriteDriver() {
    current = nullptr;
    return kVerite;
}
