/*
 * Checks the PCX writer byte by byte and the reader through the writer's output. A small picture
 * is written, its coded rows or header bytes are compared with values worked out by hand, and the
 * file is read back. For padded lines and refused files, a good file is changed in place at fixed
 * offsets before it is read. Those offsets rest on a header of 128 bytes and a tail of 769, the
 * marker and the palette.
 */
#include "paint/pcx.h"

#include <gtest/gtest.h>

namespace {

// The palette steps by 7 and wraps at 256, so neighbouring bytes differ and a shifted or partly
// copied palette fails the comparison.
PcxPicture picture(int32_t w, int32_t h, std::vector<uint8_t> pixels) {
    PcxPicture p;
    p.width = w;
    p.height = h;
    p.bytesPerLine = w;
    p.pixels = std::move(pixels);
    for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i * 7);
    return p;
}

// The coded rows of a one-row picture: the bytes between header and palette.
std::vector<uint8_t> rowsOf(const std::vector<uint8_t>& file) {
    return std::vector<uint8_t>(file.begin() + 128, file.end() - 769);
}

TEST(Pcx, RowsAreCodedInRunsOfAtMost63) {
    struct Case {
        const char* what;
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    };
    // 420 = 6 x 63 + 42, so the row becomes six pairs of 255 (192 + 63) and 7, then 234 and 7.
    std::vector<uint8_t> six63(6 * 2 + 2);
    for (int i = 0; i < 6; ++i) six63[size_t(2 * i)] = 255, six63[size_t(2 * i + 1)] = 7;
    six63[12] = 192 + 42, six63[13] = 7;
    const Case cases[] = {
        {"420 equal pixels: six runs of 63 and one of 42", std::vector<uint8_t>(420, 7), six63},
        {"a last run of exactly 63", [] { std::vector<uint8_t> r(64, 9); r[0] = 1; return r; }(), {1, 255, 9}},
        {"a run of 64 goes on in a run of 1", std::vector<uint8_t>(64, 9), {255, 9, 9}},
        {"a single 200", {200}, {193, 200}},
        {"a single 192", {192}, {193, 192}},
        {"a single 191 and 100", {191, 100}, {191, 100}},
        {"two equal low values", {5, 5}, {194, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PcxPicture p = picture(int32_t(c.row.size()), 1, c.row);
        const std::vector<uint8_t> file = pcxWritePicture(p);
        EXPECT_EQ(rowsOf(file), c.coded);
        PcxPicture back;
        ASSERT_EQ(pcxReadPicture(file.data(), file.size(), back), PcxError::none);
        EXPECT_EQ(back.pixels, c.row);
        EXPECT_EQ(back.palette, p.palette);
    }
}

TEST(Pcx, TheHeaderHoldsTheFieldsOfAVersion5Picture) {
    const std::vector<uint8_t> file = pcxWritePicture(picture(3, 2, {1, 2, 3, 4, 5, 6}));
    // Words are low byte first: 320 at offset 12 is 64 + 1 x 256, hence 64 and 1.
    const std::vector<std::pair<size_t, int>> fields = {{0, 10}, {1, 5},  {2, 1},   {3, 8},  {8, 2},  {10, 1},
                                                        {12, 64}, {13, 1}, {14, 200}, {65, 1}, {66, 3}, {68, 1},
                                                        {70, 64}, {71, 1}, {72, 200}};
    for (const auto& [at, value] : fields) EXPECT_EQ(file[at], value) << at;
    EXPECT_EQ(file[file.size() - 769], 12);
}

TEST(Pcx, AnOddWidthWithPaddedLinesReadsAtItsStride) {
    std::vector<uint8_t> file = pcxWritePicture(picture(3, 2, {1, 2, 3, 4, 5, 6}));
    // Bytes per line 4: each coded row is given a fourth byte.
    file[66] = 4;
    // These values are below 192, so each byte is its own code and the same list serves as file
    // data and as expected pixels.
    std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    file.erase(file.begin() + 128, file.end() - 769);
    file.insert(file.begin() + 128, rows.begin(), rows.end());
    PcxPicture p;
    ASSERT_EQ(pcxReadPicture(file.data(), file.size(), p), PcxError::none);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.bytesPerLine, 4);
    EXPECT_EQ(p.pixels, rows);
}

TEST(Pcx, BadFilesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> good = pcxWritePicture(picture(4, 4, std::vector<uint8_t>(16, 3)));
    struct Case {
        const char* what;
        void (*change)(std::vector<uint8_t>&);
        PcxError error;
    };
    // Some changes need more than one byte to hit the intended check. An x max of 0x1000 makes the
    // width 4097, and the line length is raised to 4097 too, so the side limit decides. Each good
    // row is 196, 3; without the first 3 the codes read as four 196, one 3 and two runs of four,
    // 13 of 16 pixels, and the data ends.
    const Case cases[] = {
        {"4 bits per pixel", [](auto& f) { f[3] = 4; }, PcxError::header},
        {"4 planes", [](auto& f) { f[65] = 4; }, PcxError::header},
        {"version 3", [](auto& f) { f[1] = 3; }, PcxError::header},
        {"x max below x min", [](auto& f) { f[4] = 9; }, PcxError::header},
        {"wider than the bound", [](auto& f) { f[8] = 0x00, f[9] = 0x10, f[66] = 0x01, f[67] = 0x10; },
         PcxError::header},
        {"bytes per line below the width", [](auto& f) { f[66] = 3; }, PcxError::header},
        {"no palette marker", [](auto& f) { f[f.size() - 769] = 11; }, PcxError::palette},
        {"shorter than header and palette", [](auto& f) { f.resize(800); }, PcxError::header},
        {"rows ending early", [](auto& f) { f.erase(f.begin() + 129, f.begin() + 130); }, PcxError::data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.change(file);
        PcxPicture p;
        // A marker value: it survives only if the reader leaves its output alone on failure.
        p.width = 77;
        EXPECT_EQ(pcxReadPicture(file.data(), file.size(), p), c.error);
        EXPECT_EQ(p.width, 77); // nothing taken
        EXPECT_FALSE(pcxErrorText(c.error).empty());
    }
}

} // namespace
