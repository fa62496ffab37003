// The generated art: textures with their MIP levels, the 3D objects of the
// circuits (the circuit object, its sky and horizon) and the car body, built
// in memory and written with the game's own encoders (see art*.cpp and
// docs/art.md for the palette ranges the art draws in).
#pragma once

#include "graphics/assetfile.h"
#include "shell/carpaint.h"
#include "tools/mkdata/mkdata.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct Circuit;
class DlBuilder;

// Palette ranges of the generated art (docs/art.md). All of it lies in
// 51-175, the race's share of the circuit palette.
enum ArtColour : int32_t {
    ART_BLACK = 51,
    ART_YELLOW = 52,
    ART_DARK_RED = 53,
    ART_BARK = 54,
    ART_ORANGE = 55,
    ART_ASPHALT = 56, // 16 greys, dark to light
    ART_GRASS = 72,   // 16 greens, dark to light
    ART_KERB_RED = 88,
    ART_WHITE = 89,
    ART_BOARD = 90,   // 6 board colours
    ART_SKY = 96,     // 16 blues, horizon to zenith
    ART_HILLS = 112,  // 8 hill shades
    ART_GRAVEL = 120, // 8 sand and gravel shades, dark to light
    ART_CAR = 128,    // teams 0-3, 4 shades each, dark to light
    ART_TYRE = 144,
    ART_CONCRETE = 145, // 7 greys, dark to light
    ART_CAR_MORE = 152, // teams 4-9, 4 shades each
};
constexpr int32_t kArtTeamCount = 10;
constexpr int32_t kArtFirstColour = 51, kArtLastColour = 175;

// First of the 4 shades of a team's colour.
int32_t artTeamColour(int32_t team);

// Sets the art's entries 51-175 of a palette of 6-bit components (the race
// palette of palette.h is built with it).
void artFillPalette(std::array<uint8_t, 768>& palette);

// A texture drawn at level 0 (side x side texels, a power of two, palette
// indices) and completed with every MIP level down to 1 x 1: each texel of
// a level is the palette colour nearest the mean of the 2 x 2 above it; the
// flat colour is the one nearest the mean of all.
MipTexture artMipTexture(int32_t side, const std::vector<uint8_t>& level0);

// The circuit textures: the level-0 u axis runs across the road (or along a
// wall), v along the lap (or down the wall). Every texture repeats: its
// polygons run their coordinates on along the lap.
MipTexture artAsphalt();          // 128 texels square: grain, the rubbered groove, white edge lines
MipTexture artStartLine();        // the chequered start and finish line
MipTexture artKerb();             // red and white blocks along v
MipTexture artGrass();            // mown stripes
MipTexture artGravel();           // the gravel traps
MipTexture artPitLane();          // darker asphalt, edge line and lane marks
MipTexture artPitWall();          // concrete with a red and white top
MipTexture artGarage();           // the pit garages' doors
MipTexture artAdPanel(int32_t n); // advertising panels 0-3
MipTexture artTree();             // foliage over a trunk
MipTexture artCrowd();            // grandstand seat rows with spectators
MipTexture artSky();              // blue to the zenith with clouds
// A car's paint: its team's colour, a stripe and its number in a roundel,
// with the paint program's template marks, as that program stores it.
MipTexture artCarPaint(int32_t team, int32_t number);
// A car's panel colour table: every panel in its team's body colour.
std::vector<CarColour> artCarColours(int32_t team);

struct NamedTexture {
    std::string name;
    MipTexture texture;
};

// The circuit object is laid out as the draw list reads it (drawlist.h):
// section records with kSectionWindow copies of the neighbouring sections
// before and after the lap, and a bucket list of one section per
// 2^kSectionBucketShift units of the lap followed by the last record.
struct CircuitArt {
    std::string folder;
    ObjectFile track, sky, horizon;
    std::vector<NamedTexture> textures;
    int32_t sectionCount = 0;
    int32_t firstRecord = 0; // word index of the first real section record
};

// Builds the art of a circuit from its geometry.
CircuitArt artBuildCircuit(const Circuit& circuit);
// The car body "ROADCAR": an item list whose items 0-3 place the wheels
// (left front, right front, left rear, right rear) and item 4 the driver;
// its painted faces take the texture they are drawn under.
ObjectFile artCarBody();
// A wheel of the game's wheel set ("SFRONT".."FREARF"): front or rear, speed
// band 0-2 (slow, medium, fast), tyre maker 0 or 1; standing on the ground at
// the body's wheel placement.
ObjectFile artCarWheel(bool rear, int32_t band, int32_t maker);
// The car body as the game draws it with the wheel set fitted: the wheels
// of a speed band and tyre maker (as artCarWheel) in its wheel nodes, for a
// viewer that draws the body without fitting wheels (the paint program's
// preview).
ObjectFile artCarBodyOnWheels(int32_t band, int32_t maker);
// A damaged body ("DROADCAR", "DKESTCAR"): 33 items - for each part i of
// the damage word, item 2i places the part and item 2i + 1 the piece that
// goes with it (an endplate, upright, lower arm, ...; nothing for the
// sidepods); item 32 places the driver.
ObjectFile artCarDamagedBody();
// A piece set ("RPIECES", "PIECES"): 32 items, items 2i and 2i + 1 part i
// dented and crushed.
ObjectFile artCarPieces();
// The car's solids as boxes round each, in feet (x forward, y left, z up),
// for pictures of the car drawn without the game's renderer; painted boxes
// take the car's paint, the others their flat colour.
struct ArtCarBox {
    double x0, y0, z0, x1, y1, z1;
    bool painted;
    int32_t colour;
};
std::vector<ArtCarBox> artCarBoxes();
// The field's paints "CAR01".."CAR33", one for each driver of the car set
// (slots 1-33): the team's colour and the car's number.
std::vector<NamedTexture> artCarPaints();
// The car set "CARS": an item per slot, the pace car (sub-object 1,
// "PACECAR") and then one per driver, each its paint over the body
// (sub-object 0, "ROADCAR").
ObjectFile artCarSet();
// The pace car "PACECAR": a closed road car with a light bar on its roof, an
// item list whose items 0-3 place its wheels (left front, right front, left
// rear, right rear).
ObjectFile artPaceCar();
// The pace car's solids, its wheels in their places, as boxes round each in
// its own colours (none painted).
std::vector<ArtCarBox> artPaceCarBoxes();

// A diamond (an octahedron) centred at (x, y, z), half sizes rx, ry across
// and rz up, one front-only face per side so it needs no other ordering; in
// one colour with its lower faces `shade` darker (shade < 0: one colour).
int32_t artDiamond(DlBuilder& b, int32_t x, int32_t y, int32_t z, int32_t rx, int32_t ry, int32_t rz,
                   int32_t colour, int32_t shade);
// The pit crew "PITS": item 0 for a pit lane beside the road's left
// (positive laterals), item 1 mirrored for one on its right; the car's
// place at the origin, facing x.
ObjectFile artPitCrew();
// The garage room of the garage's car view.
ObjectFile artGarageRoom();

// Writes TRACKS/<folder>/ art for every circuit description of
// paths.circuits and the car body into CARS/CARS95 of paths.home. 0, or 1
// after reporting on err.
int mkdataArt(const MkdataPaths& paths, std::FILE* err);
