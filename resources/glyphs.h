// The 5 x 7 lettering drawn into the game's generated pictures (the main
// window's buttons and title, the circuits' advertising boards and car
// numbers): capitals, digits and '!'.
#pragma once

#include <cstdint>

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The seven rows of the character's glyph, top first, each row's five bits
// with the high bit (0x10) on the left; null for a character drawn blank.
const uint8_t* resGlyphRows(char ch);
