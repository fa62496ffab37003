/*
 * Checks the blit operations on tiny buffers drawn as text: grid turns rows of digits into bytes,
 * an operation runs on them, and rowsOf turns the bytes back into rows for comparison. A table of
 * cases covers clipping and the copy, transparent, clearUnder and merge rules, each case starting
 * from fresh buffers. Separate tests cover merge's changes to its source, overlay's third buffer,
 * and clears and missing buffers.
 */
#include "paint/blit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Buffers written as rows of digits, '.' for 0.
std::vector<uint8_t> grid(const std::vector<std::string>& rows) {
    // The rows are joined without padding, so they must all have the width that the test then
    // gives to the blit.
    std::vector<uint8_t> b;
    for (const std::string& row : rows)
        for (char c : row) b.push_back(c == '.' ? 0 : uint8_t(c - '0'));
    return b;
}

std::vector<std::string> rowsOf(const std::vector<uint8_t>& b, int w) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < b.size(); i += size_t(w)) {
        std::string row;
        for (int x = 0; x < w; ++x) row += b[i + size_t(x)] ? char('0' + b[i + size_t(x)]) : '.';
        rows.push_back(row);
    }
    return rows;
}

// A 6 x 4 source onto a 5 x 5 destination, each case one operation and placement.
TEST(Blit, OperationsClipAndFollowTheirPixelRules) {
    const std::vector<std::string> src = {"123.45", "6.7.89", "..1122", "3.3.3."};
    const std::vector<std::string> dst = {"99999", "9...9", "9.5.9", "9...9", "99999"};
    struct Case {
        const char* what;
        BlitOp op;
        BlitRect r;
        int32_t dx, dy;
        std::vector<std::string> dst, src;
    };
    // In the case at (-4, -2) only source columns 4 and 5 of rows 2 and 3 fall inside the
    // destination. They land in its top left corner, turning 99999 into 22999 and 9...9 into
    // 3...9.
    const Case cases[] = {
        {"copy inside", BlitOp::copy, {1, 1, 2, 2}, 1, 1,
         {"99999", "9.7.9", "9.1.9", "9...9", "99999"}, src},
        {"copy at a negative source position shifts the destination", BlitOp::copy, {-1, -1, 3, 3}, 0, 0,
         {"99999", "912.9", "96..9", "9...9", "99999"}, src},
        {"copy cut at the destination's right and bottom", BlitOp::copy, {0, 0, 6, 4}, 3, 3,
         {"99999", "9...9", "9.5.9", "9..12", "9996."}, src},
        {"copy at a negative destination position", BlitOp::copy, {0, 0, 6, 4}, -4, -2,
         {"22999", "3...9", "9.5.9", "9...9", "99999"}, src},
        {"a rectangle wider than the source is cut to it", BlitOp::copy, {4, 0, 10, 1}, 0, 0,
         {"45999", "9...9", "9.5.9", "9...9", "99999"}, src},
        {"zero width does nothing", BlitOp::copy, {0, 0, 0, 4}, 0, 0, dst, src},
        {"transparent keeps the destination under 0", BlitOp::transparent, {0, 0, 5, 4}, 0, 0,
         {"12394", "6.7.8", "9.112", "3.3.3", "99999"}, src},
        {"clear under the source's marks", BlitOp::clearUnder, {0, 0, 5, 4}, 0, 0,
         {"...9.", ".....", "9....", ".....", "99999"}, src},
        {"merge over rows 1 to 3", BlitOp::merge, {0, 1, 5, 3}, 0, 1,
         {"99999", "6.7.8", "9.112", "3.3.3", "99999"}, src},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> s = grid(src), d = grid(dst);
        blitApply(c.op, {s.data(), 6, 4}, c.r, {d.data(), 5, 5}, c.dx, c.dy);
        EXPECT_EQ(rowsOf(d, 5), c.dst);
        // Merge alone may change its source, and in its case no mark equals the destination pixel
        // beneath it, so every case expects the source back as it was.
        EXPECT_EQ(rowsOf(s, 6), c.src);
    }
}

TEST(Blit, MergeZeroesPaintEqualToTheBody) {
    std::vector<uint8_t> paint = grid({"3.4"}), work = grid({"334"});
    blitApply(BlitOp::merge, {paint.data(), 3, 1}, {0, 0, 3, 1}, {work.data(), 3, 1}, 0, 0);
    EXPECT_EQ(rowsOf(paint, 3), std::vector<std::string>{"..."});
    // Now the 5 differs from the 3 below it: it is painted and stays in the source, while the 4
    // matches and is zeroed.
    paint = grid({"5.4"}), work = grid({"334"});
    blitApply(BlitOp::merge, {paint.data(), 3, 1}, {0, 0, 3, 1}, {work.data(), 3, 1}, 0, 0);
    EXPECT_EQ(rowsOf(paint, 3), std::vector<std::string>{"5.."});
    EXPECT_EQ(rowsOf(work, 3), std::vector<std::string>{"534"});
}

TEST(Blit, OverlayWritesTheResultIntoTheThirdBuffer) {
    std::vector<uint8_t> mark = grid({".7", "..", "7."}), work = grid({"12", "34", "56"}), shown(6, 9);
    // The rectangle covers two of the three rows, so the 7 in the last row of mark is not applied
    // and that row of shown keeps its 9s.
    blitApply(BlitOp::overlay, {mark.data(), 2, 3}, {0, 0, 2, 2}, {work.data(), 2, 3}, 0, 0, {shown.data(), 2, 3});
    EXPECT_EQ(rowsOf(work, 2), (std::vector<std::string>{"17", "34", "56"}));
    EXPECT_EQ(rowsOf(shown, 2), (std::vector<std::string>{"17", "34", "99"}));
}

TEST(Blit, ClearIsClippedAndMissingBuffersDoNothing) {
    std::vector<uint8_t> b = grid({"999", "999"});
    // One column is cut off on the left and four rows at the bottom, which leaves columns 0 and 1
    // of row 1 to clear.
    blitClear({b.data(), 3, 2}, {-1, 1, 3, 5});
    EXPECT_EQ(rowsOf(b, 3), (std::vector<std::string>{"999", "..9"}));
    blitClear({nullptr, 3, 2}, {0, 0, 3, 2});
    blitClear({b.data(), 0, 2}, {0, 0, 3, 2});
    blitApply(BlitOp::copy, {nullptr, 3, 2}, {0, 0, 3, 2}, {b.data(), 3, 2}, 0, 0);
    EXPECT_EQ(rowsOf(b, 3), (std::vector<std::string>{"999", "..9"}));
}

} // namespace
