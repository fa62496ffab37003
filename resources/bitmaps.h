// Bitmap resources of the game by id: 8-bit pictures with their 256-colour
// tables, drawn by code on first use. 191 is the main window's background;
// 250-264 are its five buttons, each as up, pressed and disabled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ResBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::array<uint32_t, 256> colours{}; // 0xRRGGBB
    std::vector<uint8_t> pixels;         // rows top first, width bytes each
};

enum BitmapId : int {
    idbBackground = 191,
    idbFirstButton = 250, // Go Race!, Garage, Next Session, Replay, Standings x up/down/disabled
    idbLastButton = 264,
};

inline constexpr int32_t kButtonWidth = 107;
inline constexpr int32_t kButtonHeight = 69;

// The picture with that id, or null.
const ResBitmap* resBitmap(int id);
