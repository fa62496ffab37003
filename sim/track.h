// TRACK - the loaded circuit's geometry: track positions to world poses and
// back, the surface under a position, distances along the lap (see track.cpp;
// the file layout is in docs/track-format.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kTrackMaxBands = 10;
constexpr int kTrackMaxWalls = 16;
constexpr int kTrackMaxSurfaceKind = 27;

// Surface kinds (trackSurfaceAt) the generator lays and the physics names;
// a strip stores the kind as its surface code, kind << 1. Kinds above
// kTrackLooseSurfaceMax are paved.
enum TrackSurfaceKind : int32_t {
    kSurfaceGrass = 4,
    kSurfaceKerb = 12,
    kSurfaceConcrete = 13,
    kSurfacePitLane = 16,
    kSurfaceRoad = 20,
};
constexpr int32_t kTrackLooseSurfaceMax = 11;
constexpr int32_t trackSurfaceCode(int32_t kind) {
    return kind << 1;
}
constexpr int32_t trackSurfaceKind(int32_t code) {
    return code >> 1;
}

enum TrackSectionKind : int32_t { kTrackStraight = 1, kTrackArc = 2 };

// One lateral band of a section: the cubic height of its inner edge along the
// section (c0..c3 in 2.30 powers of t, d0 and d1 the derivative's), then the
// world x and y of the inner edge at the section's start (straight) or the
// inner edge's radius (arc; negative on right-hand arcs).
struct TrackBand {
    int32_t c0, c1, c2, c3;
    int32_t d0, d1;
    int32_t x, y; // arc: x is the radius, y is unused
    bool operator==(const TrackBand&) const = default;
};

// A surface strip: it begins at a lateral boundary interpolated between the
// section's start and end and runs to the next strip's boundary.
struct TrackStrip {
    int32_t startLateral;
    int32_t endLateral;
    int32_t surface; // trackSurfaceCode of the strip's kind
    bool operator==(const TrackStrip&) const = default;
};

// A wall along a section, its lateral interpolated like a strip boundary.
struct TrackWall {
    int32_t startLateral;
    int32_t endLateral;
    bool operator==(const TrackWall&) const = default;
};

struct TrackSection {
    int32_t kind; // TrackSectionKind
    int32_t start;
    int32_t length;
    uint32_t heading; // at the section's start
    // Straight: unit vectors (2.30) along and across the track (across points
    // towards increasing lateral) and the 2.30 squared length of `along`.
    int32_t alongX, alongY, acrossX, acrossY, scale;
    // Arc: the centre and half the heading change over the section.
    int32_t centreX, centreY, halfTurn;
    int32_t bandIndex;  // first of the geometry's bandCount bands
    int32_t stripCount; // at least 1
    int32_t stripIndex;
    int32_t radius;               // signed radius at refLateral; 0 on a straight
    int32_t refLateral;           // the reference line's lateral at the start
    int32_t refLateralEnd;        // and at the end of the section
    std::vector<TrackWall> walls; // ordered by lateral, lowest first
    bool operator==(const TrackSection&) const = default;
};

struct TrackGeometry {
    int32_t lapLength = 0;
    int32_t halfLap = 0, negHalfLap = 0;
    int32_t bandCount = 0;
    int32_t boundaries[kTrackMaxBands] = {}; // band k spans [h[k], h[k+1])
    std::vector<TrackSection> sections;
    std::vector<TrackBand> bands;
    std::vector<TrackStrip> strips;
    int32_t forwardCache = 0;
    int32_t reverseCache = 0;
};

struct WorldPose {
    int32_t x, y, z;
    int32_t heading, pitch, bank;
};

// {distance, lateral, value}; the value is carried through from the caller.
struct TrackPosition {
    int32_t distance;
    int32_t lateral;
    int32_t value;
};

// Loading. trackLoadGeometry reads "%s.trk" through the file layer;
// trackDecodeGeometry takes the file's bytes. Both check every count, offset
// and index first; on failure they raise errFlag, return 1 and leave no
// geometry loaded. trackEncodeGeometry writes the file's bytes.
int trackLoadGeometry(const char* fileName);
int trackDecodeGeometry(const uint8_t* data, size_t size);
std::vector<uint8_t> trackEncodeGeometry(const TrackGeometry& geometry);
void trackFreeGeometry();
// Installs an already checked geometry (the generator's, in tests).
void trackInstallGeometry(TrackGeometry geometry);
// The loaded geometry; empty (lapLength 0) when none is loaded.
const TrackGeometry& trackGeometry();
// The track loader's corrections of reference words go through here.
TrackSection& trackSectionMutable(int index);

int32_t trackLapLength();
int trackSectionCount();
const TrackSection& trackSection(int index);

int trackSectionIndex(int hint, int32_t distance);
int trackSectionAt(int32_t distance);
int trackBandAt(const TrackSection& section, int32_t lateral, const TrackBand** band);

void trackToWorld(WorldPose* pose, int32_t distance, int32_t lateral);
int trackToWorldHint(int hint, WorldPose* pose, int32_t distance, int32_t lateral);
void trackSurfaceNormal(int32_t normal[3], const WorldPose& pose);
void trackToWorldAbove(WorldPose* pose, int32_t distance, int32_t lateral, int32_t height);
int trackSurfaceAt(int32_t distance, int32_t lateral);
void trackAddTiltRotated(WorldPose* dst, const WorldPose& src);

void trackFromWorld(TrackPosition* out, int32_t x, int32_t y, int32_t value);
int trackFromWorldHint(int hint, TrackPosition* out, int32_t x, int32_t y, int32_t value);

int32_t trackDistDiff(int32_t from, int32_t to);
int32_t trackWrap(int32_t distance);
