/*
 * Checks the three frame-buffer primitives by drawing into small frames and reading the pixels
 * back. Each test installs its own frame, draws, compares, then resets the display, because the
 * display settings and polyColour are shared with whatever runs next.
 */
#include "graphics/fbprim.h"

#include "graphics/flatpoly.h"
#include "graphics/testing_frame.h"

#include <gtest/gtest.h>

TEST(FbPrim, FillRectClampsTheCallersRectangleAndFillsWhatIsLeft) {
    struct Case {
        GfxRect in, clamped;
        // The rectangle's right and bottom are exclusive, so the clamped {0, 0, 6, 1} fills
        // columns 0..5 of row 0 only.
        int32_t left, top, right, bottom; // filled pixels, inclusive
    };
    const Case cases[] = {
        {{-3, -2, 6, 1}, {0, 0, 6, 1}, 0, 0, 5, 0},
        {{310, 190, 400, 300}, {310, 190, 320, 200}, 310, 190, 319, 199},
        {{5, 10, 7, 12}, {5, 10, 7, 12}, 5, 10, 6, 11},
    };
    for (const Case& c : cases) {
        // A packed frame: the stride is the right limit.
        std::vector<uint8_t> pixels(320 * 200, 0);
        gfxSetFrame(pixels.data(), 320, 200, 320, 120);
        GfxRect r = c.in;
        gfxFillRect(r, 7);
        EXPECT_EQ(r.left, c.clamped.left);
        EXPECT_EQ(r.top, c.clamped.top);
        EXPECT_EQ(r.right, c.clamped.right);
        EXPECT_EQ(r.bottom, c.clamped.bottom);
        int wrong = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                wrong += pixels[size_t(y) * 320 + x] != (inside ? 7 : 0);
            }
        EXPECT_EQ(wrong, 0) << c.in.left << "," << c.in.top;
    }
    gfxResetDisplay();
}

TEST(FbPrim, ClearScreenGoesRowByRowWithTheStride) {
    GuardedFrame frame(20, 6, 100);
    polyColour = 39;
    gfxClearScreen();
    EXPECT_EQ(frame.writtenOutside(0, 0, 19, 5), 0);
    EXPECT_EQ(frame.at(0, 5), 39);
    EXPECT_EQ(frame.at(19, 5), 39);
    polyColour = 0;
    gfxResetDisplay();
}

TEST(FbPrim, BackdropCopiesOnlyInsideTheFrameAndTheBackdrop) {
    GuardedFrame frame(16, 12, 100);
    std::vector<uint8_t> art(10 * 4);
    // Values 1..40 are all different, so a copied pixel tells which backdrop byte it came from.
    for (size_t i = 0; i < art.size(); ++i) art[i] = static_cast<uint8_t>(i + 1);
    const ImageBuffer backdrop{10, 4, 10, 0, art.data()};
    gfxSetBackdrop(&backdrop, 6); // rows 6..9, columns 0..9

    // Bottom 13 exceeds the 12 rows; unlike the fill, the copy is expected to refuse this, not
    // clamp it.
    gfxCopyBackdropRect({0, 0, 16, 13});
    // The excluded rectangle lies off the frame, so a write to any frame pixel counts.
    EXPECT_EQ(frame.writtenOutside(-1, -1, -1, -1), 0) << "a bottom below the frame copies nothing";

    // Rows 4..11 and columns 8..13 asked: only rows 6..9, columns 8..9 exist.
    gfxCopyBackdropRect({8, 4, 14, 12});
    EXPECT_EQ(frame.writtenOutside(8, 6, 9, 9), 0);
    EXPECT_EQ(frame.at(8, 6), art[8]);
    // Frame row 9 is backdrop row 9 - 6 = 3, giving index 39 and value 40.
    EXPECT_EQ(frame.at(9, 9), art[3 * 10 + 9]);
    // The backdrop and its pixels are locals, so they are detached before they go out of scope.
    gfxSetBackdrop(nullptr, 0);
    gfxResetDisplay();
}
