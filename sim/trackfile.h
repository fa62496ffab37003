// The records of a track file as field visitors (support/packing.h), shared
// by the reader and the writer in track.cpp (docs/track-format.md describes
// the file). The file is the header, one section offset per section, the
// bands (bandCount per section, in section order), the strips, then the
// section block: each section's fixed part followed by its walls.
#pragma once

#include "sim/track.h"

#include <cstdint>

constexpr uint32_t kTrackFileMagic = 0x544C4551; // "QELT" read as a little-endian word
constexpr int32_t kTrackFileVersion = 1;

struct TrackFileHeader {
    uint32_t magic = kTrackFileMagic;
    int32_t version = kTrackFileVersion;
    int32_t lapLength = 0;
    int32_t bandCount = 0;
    int32_t sectionCount = 0;
    int32_t stripBytes = 0; // of the strip table
    int32_t blockBytes = 0; // of the section block
    int32_t boundaries[kTrackMaxBands] = {};
};

template <class IO, class Header> void trackHeaderFields(IO& io, Header& h) {
    io.word(h.magic);
    io.word(h.version);
    io.word(h.lapLength);
    io.word(h.bandCount);
    io.word(h.sectionCount);
    io.word(h.stripBytes);
    io.word(h.blockBytes);
    for (auto& boundary : h.boundaries) io.word(boundary);
}

template <class IO, class Band> void trackBandFields(IO& io, Band& b) {
    for (auto* v : {&b.c0, &b.c1, &b.c2, &b.c3, &b.d0, &b.d1, &b.x, &b.y}) io.word(*v);
}

template <class IO, class Strip> void trackStripFields(IO& io, Strip& s) {
    io.word(s.startLateral);
    io.word(s.endLateral);
    io.word(s.surface);
}

template <class IO, class Wall> void trackWallFields(IO& io, Wall& w) {
    io.word(w.startLateral);
    io.word(w.endLateral);
}

// The fixed part of a section record. The kind word decides whether the
// straight's vectors or the arc's centre and turn follow; wallCount is the
// number of wall records after the fixed part.
template <class IO, class Section, class Count>
void trackSectionFields(IO& io, Section& s, Count& wallCount) {
    io.word(s.kind);
    io.word(s.start);
    io.word(s.length);
    io.word(s.heading);
    if (s.kind == kTrackStraight) {
        io.word(s.alongX);
        io.word(s.alongY);
        io.word(s.acrossX);
        io.word(s.acrossY);
        io.word(s.scale);
    } else {
        io.word(s.centreX);
        io.word(s.centreY);
        io.word(s.halfTurn);
        io.reserved(2);
    }
    io.word(s.bandIndex);
    io.word(s.stripCount);
    io.word(s.stripIndex);
    io.word(s.radius);
    io.word(wallCount);
    io.word(s.refLateral);
    io.word(s.refLateralEnd);
}
