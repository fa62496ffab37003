/*
 * Checks that a written version block is found behind stray bytes, reads as dotted text, orders by
 * its parts and is missed once cut short.
 */
#include "platform/win/version.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, TheBlockIsFoundAndOrdersByItsFourParts) {
    // Padded from 37 to 40 bytes, because the scan looks only at offsets divisible by four.
    std::vector<uint8_t> file(37, 0xBD); // stray signature bytes before it
    while (file.size() % 4) file.push_back(0);
    const std::vector<uint8_t> block = winFileVersionBlock({0x00010002, 0x0003000A});
    file.insert(file.end(), block.begin(), block.end());
    const auto v = winFindFileVersion(file);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), "1.2.3.10");
    EXPECT_TRUE((WinFileVersion{0x00010002, 0x0003000A} > WinFileVersion{0x00010002, 0x00030004}));
    EXPECT_FALSE((WinFileVersion{0x00010009, 0} > WinFileVersion{0x0001000A, 0}));
    EXPECT_FALSE((WinFileVersion{1, 1} > WinFileVersion{1, 1}));
    file.resize(file.size() - 1); // cut: no whole block
    EXPECT_FALSE(winFindFileVersion(file));
}

} // namespace
