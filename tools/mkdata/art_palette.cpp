// The art's share of the race palette (entries 51-175): ramps for the road,
// grass, sky, hills, gravel, concrete and the ten team colours, single
// colours for paint and kerbs. The textures match their MIP levels against
// these entries; the race palette (palette.cpp) takes them over.
#include "tools/mkdata/art.h"

namespace {

using Rgb = std::array<int, 3>;

struct Ramp {
    int32_t first, count;
    Rgb from, to;
};

constexpr Ramp kRamps[] = {
    {ART_ASPHALT, 16, {10, 10, 11}, {44, 44, 46}}, {ART_GRASS, 16, {6, 18, 4}, {28, 48, 16}},
    {ART_SKY, 16, {46, 53, 62}, {14, 26, 52}},     {ART_HILLS, 8, {18, 28, 24}, {30, 38, 34}},
    {ART_GRAVEL, 8, {30, 26, 18}, {58, 54, 42}},   {ART_CONCRETE, 7, {30, 30, 28}, {56, 56, 52}},
};

// Dark to light, teams 0-9.
constexpr Rgb kTeams[kArtTeamCount][2] = {
    {{30, 2, 2}, {63, 20, 16}},   {{4, 8, 30}, {20, 34, 63}},   {{40, 32, 2}, {63, 58, 16}},
    {{2, 22, 8}, {16, 52, 26}},   {{28, 28, 30}, {58, 58, 60}}, {{36, 16, 2}, {63, 40, 10}},
    {{4, 4, 5}, {18, 18, 20}},    {{18, 4, 28}, {44, 24, 56}},  {{2, 26, 30}, {20, 56, 60}},
    {{40, 10, 24}, {63, 34, 48}},
};

constexpr std::pair<int32_t, Rgb> kSingles[] = {
    {ART_BLACK, {2, 2, 2}},        {ART_YELLOW, {62, 54, 8}},     {ART_DARK_RED, {36, 4, 4}},
    {ART_BARK, {22, 14, 8}},       {ART_ORANGE, {62, 34, 6}},     {ART_KERB_RED, {54, 8, 8}},
    {ART_WHITE, {62, 62, 62}},     {ART_BOARD, {10, 20, 52}},     {ART_BOARD + 1, {56, 48, 8}},
    {ART_BOARD + 2, {50, 12, 12}}, {ART_BOARD + 3, {12, 40, 16}}, {ART_BOARD + 4, {40, 40, 40}},
    {ART_BOARD + 5, {20, 20, 20}}, {ART_TYRE, {6, 6, 6}},         {255, {63, 63, 63}},
};

} // namespace

void artFillPalette(std::array<uint8_t, 768>& p) {
    const auto set = [&](int32_t i, const Rgb& c) {
        for (int k = 0; k < 3; ++k) p[size_t(3 * i + k)] = uint8_t(c[size_t(k)]);
    };
    const auto ramp = [&](int32_t first, int32_t count, const Rgb& from, const Rgb& to) {
        for (int32_t i = 0; i < count; ++i) {
            Rgb c;
            for (size_t k = 0; k < 3; ++k) c[k] = from[k] + (to[k] - from[k]) * i / (count - 1);
            set(first + i, c);
        }
    };
    for (const Ramp& r : kRamps) ramp(r.first, r.count, r.from, r.to);
    for (int32_t t = 0; t < kArtTeamCount; ++t)
        ramp(artTeamColour(t), 4, kTeams[t][0], kTeams[t][1]);
    for (const auto& [index, colour] : kSingles) set(index, colour);
}

int32_t artTeamColour(int32_t team) {
    return team < 4 ? ART_CAR + 4 * team : ART_CAR_MORE + 4 * (team - 4);
}

