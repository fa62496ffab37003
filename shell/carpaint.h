// CARPAINT - the car paint file (".car"): one car's driver record, the car
// model's panel colour table and its texture with every reduced level,
// carried between the game and the paint program.
//
// Layout, all integers little-endian int32: the 28-byte magic (text and NUL);
// the 156-byte driver record; N and N {id, value}; the texture header
// {reserved 0, width, height, level count L, fifth word}; L level records
// {first word, second word, offset of the level's pixels from the header};
// the levels' pixels. Level widths halve rounding down, heights rounding up.
//
// The reader works like the game's: it checks the file against the caller's
// model (colour ids in order, texture size, level words) and takes the
// colour values and pixels into the caller's tables as it goes, so what was
// taken before a mismatch stays taken. Callers that must not change on a
// refused file read into copies (carPaintFileLoad does). No state.
#pragma once

#include "graphics/assetfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kCarPaintMagic[] = "Kest Car File Version 1.0.0";
inline constexpr int32_t kCarPaintMagicSize = 28;
inline constexpr int32_t kDriverEntrySize = 156;

// The driver and car record that opens the file (also one roster entry's flat
// form). The texts are fixed-width fields as stored: a full field has no NUL.
struct DriverEntry {
    int32_t slot = 0, chassis = 0, engine = 0, tyreMaker = 0;
    std::array<std::array<int32_t, 2>, 4> pairs{};
    std::array<char, 25> name{};
    std::array<char, 10> nickname{};
    std::array<char, 30> homeTown{};
    std::array<char, 10> country{};
    std::array<char, 3> countryCode{};
    std::array<char, 30> team{};
    bool operator==(const DriverEntry&) const = default;
};

// Copies text into a fixed field, cut at the field's width; the rest is NUL.
template <size_t N> void carSetText(std::array<char, N>& field, const std::string& text) {
    field.fill(0);
    for (size_t i = 0; i < N && i < text.size(); ++i) field[i] = text[i];
}
// The field's text up to its first NUL or its full width.
template <size_t N> std::string carText(const std::array<char, N>& field) {
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field.data(), n);
}

// One entry of the model's panel colour table.
struct CarColour {
    int32_t id = 0;
    int32_t value = 0;
    bool operator==(const CarColour&) const = default;
};
// The pit crew's suits (three areas each, ten suits) and the driver's
// helmet (eight areas): 38 slots, slot s kept as region 48 + s.
inline constexpr int32_t kFirstCrewRegion = 48;
inline constexpr int kCrewSlotCount = 38;
// A car's colour table: the 18 body panels in panel order, then the crew
// regions 48-85 in order, each in the default body colour.
std::vector<CarColour> carSetNewColours();

// Level n's size by the file's halving rule (n from 0).
int32_t carLevelWidth(int32_t width, int32_t level);
int32_t carLevelHeight(int32_t height, int32_t level);

// The whole file for this car. The texture's levels must lie inside its
// pixels (as carPaintTextureFits says); false when they do not.
bool carPaintFileWrite(const DriverEntry& driver, const std::vector<CarColour>& colours,
                       const MipTexture& texture, std::vector<uint8_t>& out);

// Reads a file against the caller's model, in place, stage by stage; true
// when it matched and was read completely.
bool carPaintFileRead(const uint8_t* data, size_t size, DriverEntry& driver,
                      std::vector<CarColour>& colours, MipTexture& texture);

// carPaintFileRead into copies, applied only when the whole file was read:
// on false driver, colours and texture are as they were.
bool carPaintFileLoad(const uint8_t* data, size_t size, DriverEntry& driver,
                      std::vector<CarColour>& colours, MipTexture& texture);

// True when every level of the texture, by the file's halving rule, lies
// inside its pixel bytes.
bool carPaintTextureFits(const MipTexture& texture);
