// Palettes and the palette effects: loading a palette member with its shade
// table, loading entries into the screen (the VGA DAC after a retrace, or
// the board's output palette in the Verite modes), blending two tables and
// stepping from one to another. A palette is 768 bytes of 6-bit components;
// the board's output table has the same shape with 8-bit components (the
// demo's ramp runs 0 to 255). A shade table is 8192 bytes (colour x 32 + level).
#pragma once

#include "vdemo/mas.h"

#include <cstdint>
#include <string>

inline constexpr int32_t kShadeTableBytes = 8192;

// The member's palette and first shade table: 0; 254 when the member is
// missing; 255 when a block cannot be allocated or the member is too short.
// flags bit 1 loads the palette into the screen, bit 0 keeps it for the
// caller in *palette (otherwise it is freed).
int32_t PaletteFromMas(uint8_t** table, const char* name, uint8_t** palette, int32_t flags, MasArchive* archive);
// Loads entries [first, first + count) of the table into the screen; in the
// VGA modes after the start of a retrace when wait is set.
void LoadPalette(int32_t first, int32_t count, const uint8_t* table, bool wait);
// Loads the blend with weight k/n on a: (trunc(w a) & 0xFF) + (1 - w) b.
void BlendPalette(const uint8_t* a, const uint8_t* b, int32_t k, int32_t n);
// Loads `steps` blends from `from` toward `to`, then `to` itself.
void FadePalette(const uint8_t* from, const uint8_t* to, int32_t steps, bool wait);

// The engine's palette folder, where loose palette files are looked for
// ("" = the current folder).
void paletteSetFolder(const std::string& path);
// Shade table n (at 768 + 8192 n) of the palette file `name` in the palette
// folder into a new block: 0, or -1 (no memory, no file, a short file).
int32_t LoadShadeTable(const char* name, uint8_t** table, int32_t n);
