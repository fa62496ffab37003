// TEMPLATE - the car template picture (bitmap 2000): the sheet's fixed marks
// and its palette as an 8-bit BMP in the data folder, written by the data
// generator and read once by the paint program at start. No state.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where the template lies under the paint program's home folder.
inline constexpr char kTemplateFile[] = "pintorad/CARSHEET.BMP";

// The template as the generator writes it: 420 x 420, 8 bits, the given
// program palette (sheetPalette) as its colours.
QImage paintTemplatePicture(const std::array<uint32_t, 256>& palette);

// Reads the template: 420 x 420 palette indices (rows top first) and its 256
// colours. False, with the reason, for a missing file or another picture.
bool paintLoadTemplate(const std::string& path, std::vector<uint8_t>& pixels, std::array<uint32_t, 256>& palette,
                       std::string* why);
