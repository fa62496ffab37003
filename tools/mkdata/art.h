// The generated art: textures with their MIP levels, the 3D objects of the
// circuits (the circuit object, its sky and horizon) and the car body, built
// in memory and written with the game's own encoders (see art*.cpp and
// docs/art.md for the palette ranges the art draws in).
#pragma once

#include "graphics/assetfile.h"
#include "tools/mkdata/mkdata.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct Circuit;

// Palette ranges of the generated art (docs/art.md).
enum ArtColour : int32_t {
    ART_ASPHALT = 56, // 16 greys, dark to light
    ART_GRASS = 72,   // 16 greens
    ART_KERB_RED = 88,
    ART_WHITE = 89,
    ART_BOARD = 90,  // 4 board colours
    ART_SKY = 96,    // 16 blues, horizon to zenith
    ART_HILLS = 112, // 8 hill shades
    ART_CAR = 128,   // 16 body shades
    ART_TYRE = 144,
    ART_TEAM_PAINT = 160, // 4 shades for each of 11 teams, then the pace car's
};

// A square texture of side 2^k with every level down to 1 x 1, its texels
// spread over `spread` shades from `base`, its mean as the flat colour.
MipTexture artTexture(int32_t side, int32_t base, int32_t spread, uint32_t seed);

struct NamedTexture {
    std::string name;
    MipTexture texture;
};

// The circuit object's layout: section records of 14 words (a group of the
// seven pieces and the previous record, then the start distance and the
// three boundaries) with kArtPadRecords copies of the neighbouring sections
// before and after the lap, and a bucket list of one section per 2^18 units
// of the lap followed by the last record.
constexpr int32_t kArtPadRecords = 8;
constexpr int32_t kArtBucketShift = 18;
constexpr int32_t kArtRecordWords = 14;

struct CircuitArt {
    std::string folder;
    ObjectFile track, sky, horizon;
    std::vector<NamedTexture> textures;
    int32_t sectionCount = 0;
    int32_t firstRecord = 0; // word index of the first real section record
};

// Builds the art of a circuit from its geometry.
CircuitArt artBuildCircuit(const Circuit& circuit);
// The car body "ROADCAR": an item list whose items 0-3 place the wheels and
// item 4 the driver.
ObjectFile artCarBody();
// The car set's car objects "CARS.3DO": item 0 the pace car, item i the car
// of the drivers file's line i - 1, each the body in its team's paint.
ObjectFile mkdataCarObjects();

// Writes TRACKS/<folder>/ art for every circuit description of
// paths.circuits and the car body into CARS/CARS95 of paths.home. 0, or 1
// after reporting on err.
int mkdataArt(const MkdataPaths& paths, std::FILE* err);
