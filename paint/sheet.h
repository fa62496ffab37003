// SHEET - the car's flat paint sheet: 420 x 420 palette indices that the
// paint program edits and the car model wears. It owns the sheet's fixed
// description, shared by the paint program and by the generator that writes
// the template picture: the palette and its ranges, the region map of the 21
// body polygons (graphics/carsheet.h), the 18 body panels and how each is coloured.
// Plain data and pure functions; no state.
#pragma once

#include "graphics/carsheet.h"

#include <array>
#include <cstdint>
#include <vector>

// Palette ranges: 0 transparent paint / open template area; 1-24, 179 and
// 183-255 fixed; 25-175 paintable in ramps of five shades (50 alone); 176-182
// but 179 the palette slots of six panels.
inline constexpr int kLoneColour = 50;
inline constexpr int kFirstSlot = 176;
inline constexpr int kLastSlot = 182;
inline constexpr int kTemplateInk = 183; // outlines
inline constexpr int kTemplateGlass = 189; // regions without a panel

inline bool isPaintable(int v) { return v >= kFirstPaintable && v <= kLastPaintable; }
inline bool isSlot(int v) { return v >= kFirstSlot && v <= kLastSlot && v != 179; }
// First colour of k's ramp: (k / 5) * 5 below 50, ((k - 1) / 5) * 5 + 1 from 50 on.
inline int rampBase(int k) { return k < kLoneColour ? k / 5 * 5 : (k - 1) / 5 * 5 + 1; }

// The program palette from the game's palette (256 x 6-bit red, green,
// blue): the race palette, which the generator writes into every circuit's
// picture and into the template picture alike, so a colour index the car is
// painted in shows in the race as the paint program showed it. Colours are
// widened as the race shows them; the slots start in the default body colour.
std::array<uint32_t, 256> sheetPalette(const uint8_t* gamePalette);

inline constexpr int kPanelCount = 18;
struct PanelInfo {
    int32_t command; // its panel button, 9101-9118
    int32_t region;  // its region code, also its id in the colour table
    int32_t slot;    // palette slot it is coloured through, or 0 for its region
};
const std::array<PanelInfo, kPanelCount>& panelTable();
// The panel of a region code, or -1 (codes 0, 3, 12, 19 and unknown ones).
int panelOfRegion(int32_t region);
// The panel whose palette slot is v, or -1.
int panelOfSlot(int v);

// Region code of every sheet pixel, rows top first (0 outside every body
// polygon, graphics/carsheet.h).
const std::vector<uint8_t>& sheetRegionMap();
// The template picture: polygon outlines, the slot panels in their slot
// index, the regions without a panel in glass, 0 in the open areas.
std::vector<uint8_t> sheetTemplate();
