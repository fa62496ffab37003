// Packed-sprite run blits. The run stream is one pixel stream of width x
// height pixels (0x80 | n skip n, 0x40 | n fill n with the next byte, n
// literal bytes; runs may cross row ends), checked at load to cover the
// sprite exactly. A blit passes over the pixels before the window, then per
// visible row draws the visible width and passes over the right cut and the
// next row's left skip. Passing over consumes a fill run's colour byte and a
// literal run's bytes, so clipping changes where the stream is read, never
// how.
#include "graphics/spriteblit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

std::array<uint8_t, 256> identity() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return t;
}

std::array<uint8_t, 256> substMap = identity();
std::array<uint8_t, 256> colourMap = identity();
std::array<uint8_t, 256> textMap = identity();

// What a drawn run does to the destination.
enum class Ink {
    Plain,     // fill and literal pixels as stored
    Translate, // fill pixels through the table, literal pixels as stored
    Remap,     // destination under every opaque pixel through the table
};

class RunReader {
  public:
    explicit RunReader(const PackedSprite& s)
        : p_(s.runs.data()), end_(s.runs.data() + s.runs.size()) {}

    void pass(int32_t n) {
        while (n > 0 && next()) {
            const int32_t t = std::min(n, left_);
            if (kind_ == Literal) p_ += t;
            left_ -= t;
            n -= t;
        }
    }

    // Draws n pixels from dest on, rightward (dir 1) or leftward (dir -1).
    void draw(int32_t n, uint8_t* dest, int dir, Ink ink, const std::array<uint8_t, 256>* table) {
        while (n > 0 && next()) {
            const int32_t t = std::min(n, left_);
            // The lowest address of the t pixels.
            uint8_t* low = dir > 0 ? dest : dest - (t - 1);
            if (kind_ == Fill) {
                if (ink == Ink::Remap)
                    for (int32_t i = 0; i < t; ++i) low[i] = (*table)[low[i]];
                else
                    std::memset(low, ink == Ink::Translate ? (*table)[fill_] : fill_,
                                static_cast<size_t>(t));
            } else if (kind_ == Literal) {
                if (ink == Ink::Remap)
                    for (int32_t i = 0; i < t; ++i) low[i] = (*table)[low[i]];
                else if (dir > 0)
                    std::memcpy(low, p_, static_cast<size_t>(t));
                else
                    for (int32_t i = 0; i < t; ++i) dest[-i] = p_[i];
                p_ += t;
            }
            dest += dir * t;
            left_ -= t;
            n -= t;
        }
    }

  private:
    enum Kind { Skip, Fill, Literal };
    // Loads runs until one has pixels left; false at the end of the stream.
    bool next() {
        while (left_ == 0) {
            if (p_ >= end_) return false;
            const uint8_t b = *p_++;
            if (b & 0x80) {
                kind_ = Skip;
                left_ = b & 0x7F;
            } else if (b & 0x40) {
                if (p_ >= end_) return false;
                kind_ = Fill;
                left_ = b & 0x3F;
                fill_ = *p_++;
            } else {
                if (b > end_ - p_) return false;
                kind_ = Literal;
                left_ = b;
            }
        }
        return true;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    Kind kind_ = Skip;
    int32_t left_ = 0;
    uint8_t fill_ = 0;
};

void blit(const SpriteWindow& w, bool mirrored, Ink ink, const std::array<uint8_t, 256>* table) {
    if (!w.sprite || !w.dest || w.visibleHeight <= 0 || w.visibleWidth <= 0) return;
    RunReader reader(*w.sprite);
    const int32_t width = w.sprite->width;
    reader.pass(w.skipTop * width + w.skipLeft);
    for (int32_t row = 0; row < w.visibleHeight; ++row) {
        uint8_t* dest = w.dest + static_cast<std::ptrdiff_t>(row) * w.stride;
        if (mirrored) dest += w.visibleWidth - 1;
        reader.draw(w.visibleWidth, dest, mirrored ? -1 : 1, ink, table);
        reader.pass(w.cutRight + w.skipLeft);
    }
}

// Sets substitution [shift + value] = index for pairs first .. first + n - 1
// of the list; pairs beyond the list or with a shifted value outside 0..255
// are left out, and a count of 0 or less applies none.
void applyPairs(const PairList& list, int32_t first, int32_t n, int32_t shift) {
    if (!list.words || list.wordCount < 2) return;
    const int32_t stored = std::min(list.words[1], (list.wordCount - 2) / 2);
    if (stored <= 0 || n <= 0 || first < 0) return;
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + n, stored));
    for (int32_t i = first; i < last; ++i) {
        const int64_t value = int64_t(list.words[2 + 2 * i]) + shift;
        if (value < 0 || value > 255) continue;
        substMap[static_cast<size_t>(value)] = static_cast<uint8_t>(list.words[3 + 2 * i]);
    }
}

} // namespace

void gfxBlitRuns(const SpriteWindow& w) {
    blit(w, false, Ink::Plain, nullptr);
}

void gfxBlitRunsColoured(const SpriteWindow& w, const uint8_t* colours, int32_t n) {
    if (w.stride <= 0) return;
    n = std::clamp(n, 0, 256 - kSpriteFirstColour);
    for (int32_t i = 0; i < n; ++i) colourMap[static_cast<size_t>(kSpriteFirstColour + i)] = colours[i];
    blit(w, false, Ink::Translate, &colourMap);
    for (int32_t i = 0; i < n; ++i)
        colourMap[static_cast<size_t>(kSpriteFirstColour + i)] =
            static_cast<uint8_t>(kSpriteFirstColour + i);
}

void gfxBlitRunsMapped(const SpriteWindow& w, const std::array<uint8_t, 8>& colours) {
    std::copy(colours.begin(), colours.end(), textMap.begin() + kSpriteFirstColour);
    blit(w, false, Ink::Translate, &textMap);
}

void gfxBlitRunsPairs(const SpriteWindow& w, int32_t first, int32_t n, const PairList& list) {
    applyPairs(list, first, n, 0);
    blit(w, false, Ink::Translate, &substMap);
}

void gfxDrawSpriteSubst(const SpriteWindow& w, int32_t base, const PairList& list) {
    applyPairs(list, 0, list.wordCount >= 2 ? list.words[1] : 0, base - 1);
    blit(w, false, Ink::Translate, &substMap);
}

void gfxDrawSpriteSubstMirrored(const SpriteWindow& w, int32_t base, const PairList& list) {
    applyPairs(list, 0, list.wordCount >= 2 ? list.words[1] : 0, base - 1);
    blit(w, true, Ink::Translate, &substMap);
}

void gfxBlitRunsRemap(const SpriteWindow& w, const std::array<uint8_t, 256>& table) {
    blit(w, false, Ink::Remap, &table);
}

bool spriteClip(const PackedSprite& sprite, const ImageBuffer& image, int32_t x, int32_t y,
                const GfxRect& clip, SpriteWindow& out) {
    if (!image.pixels) return false;
    const int64_t left = int64_t(x) - sprite.xOffset, top = int64_t(y) - sprite.yOffset;
    const int64_t clipLeft = std::max(clip.left, 0), clipTop = std::max(clip.top, 0);
    const int64_t clipRight = std::min(clip.right, image.width);
    const int64_t clipBottom = std::min(clip.bottom, image.height);
    const int64_t visLeft = std::max(left, clipLeft), visTop = std::max(top, clipTop);
    const int64_t visRight = std::min(left + sprite.width, clipRight);
    const int64_t visBottom = std::min(top + sprite.height, clipBottom);
    if (visLeft >= visRight || visTop >= visBottom) return false;
    out.sprite = &sprite;
    out.stride = image.stride;
    out.dest = image.pixels + static_cast<std::ptrdiff_t>(visTop * image.stride + visLeft);
    out.skipTop = static_cast<int32_t>(visTop - top);
    out.skipLeft = static_cast<int32_t>(visLeft - left);
    out.visibleWidth = static_cast<int32_t>(visRight - visLeft);
    out.visibleHeight = static_cast<int32_t>(visBottom - visTop);
    out.cutRight = sprite.width - out.skipLeft - out.visibleWidth;
    return true;
}

namespace {
GfxRect whole(const ImageBuffer& image) {
    return {0, 0, image.width, image.height};
}
} // namespace

void gfxDrawSprite(const PackedSprite& sprite, const ImageBuffer& image, int32_t x, int32_t y) {
    gfxDrawSpriteClipped(sprite, image, x, y, whole(image));
}

void gfxDrawSpriteClipped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                          int32_t y, const GfxRect& clip) {
    SpriteWindow w;
    if (spriteClip(sprite, image, x, y, clip, w)) gfxBlitRuns(w);
}

void gfxDrawSpriteMapped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                         int32_t y, const GfxRect& clip, const std::array<uint8_t, 8>& colours) {
    SpriteWindow w;
    if (spriteClip(sprite, image, x, y, clip, w)) gfxBlitRunsMapped(w, colours);
}

void gfxDrawSpriteColoured(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                           int32_t y, const uint8_t* colours, int32_t n) {
    SpriteWindow w;
    if (spriteClip(sprite, image, x, y, whole(image), w)) gfxBlitRunsColoured(w, colours, n);
}

void gfxDrawSpriteRemapped(const PackedSprite& sprite, const ImageBuffer& image, int32_t x,
                           int32_t y, const std::array<uint8_t, 256>& table) {
    SpriteWindow w;
    if (spriteClip(sprite, image, x, y, whole(image), w)) gfxBlitRunsRemap(w, table);
}

const std::array<uint8_t, 256>& spriteSubstMap() {
    return substMap;
}
const std::array<uint8_t, 256>& spriteTextMap() {
    return textMap;
}
const std::array<uint8_t, 256>& spriteColourMap() {
    return colourMap;
}
void spriteResetMaps() {
    substMap = colourMap = textMap = identity();
}
