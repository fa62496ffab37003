// A small oval for the tests of the circuit modules: two straights of
// 1,200,000 units joined by two left-hand half circles of radius 600,000,
// three bands (boundaries -100000, 0, 100000), road between -100000 and
// 100000 with grass outside, walls at +-150000. Headings are multiples of a
// quarter turn, where the table trigonometry is exact. The back straight is
// banked: its edges rise by 10000 per band towards lower laterals.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/track.h"

namespace fixture {

constexpr int32_t kStraight = 1200000;
constexpr int32_t kRadius = 600000;
constexpr int32_t kArc = 1884956; // pi x kRadius
constexpr int32_t kLap = 2 * kStraight + 2 * kArc;
constexpr int32_t kBounds[3] = {-100000, 0, 100000};
constexpr int32_t kGrassCode = trackSurfaceCode(kSurfaceGrass);
constexpr int32_t kRoadCode = trackSurfaceCode(kSurfaceRoad);

inline TrackGeometry oval() {
    TrackGeometry g;
    g.lapLength = kLap;
    g.bandCount = 3;
    for (int k = 0; k < kTrackMaxBands; ++k) g.boundaries[k] = kBounds[k < 3 ? k : 2];
    const struct {
        int32_t kind, start, length;
        uint32_t heading;
        int32_t x, y; // start point (straights) or centre (arcs)
        int32_t ax, ay;
    } layout[4] = {
        {kTrackStraight, 0, kStraight, 0, 0, 0, 1 << 30, 0},
        {kTrackArc, kStraight, kArc, 0, kStraight, kRadius, 0, 0},
        {kTrackStraight, kStraight + kArc, kStraight, 1u << 31, kStraight, 2 * kRadius, -(1 << 30),
         0},
        {kTrackArc, 2 * kStraight + kArc, kArc, 1u << 31, 0, kRadius, 0, 0},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& l = layout[i];
        TrackSection s{};
        s.kind = l.kind;
        s.start = l.start;
        s.length = l.length;
        s.heading = l.heading;
        s.bandIndex = 3 * i;
        s.stripIndex = 3 * i;
        s.stripCount = 3;
        if (l.kind == kTrackStraight) {
            s.alongX = l.ax;
            s.alongY = l.ay;
            s.acrossX = -l.ay; // towards increasing lateral: left of the direction
            s.acrossY = l.ax;
            s.scale = 1 << 30;
        } else {
            s.centreX = l.x;
            s.centreY = l.y;
            s.halfTurn = 1 << 30;
            s.radius = kRadius;
        }
        for (int k = 0; k < 3; ++k) {
            TrackBand b{};
            if (l.kind == kTrackStraight) {
                const int64_t ux = l.ax >> 30, uy = l.ay >> 30;
                b.x = static_cast<int32_t>(l.x - uy * kBounds[k]);
                b.y = static_cast<int32_t>(l.y + ux * kBounds[k]);
                if (i == 2) b.c3 = 10000 * (2 - k);
            } else {
                b.x = kRadius - kBounds[k];
            }
            g.bands.push_back(b);
        }
        g.strips.push_back({-150000, -150000, kGrassCode});
        g.strips.push_back({-100000, -100000, kRoadCode});
        g.strips.push_back({100000, 100000, kGrassCode});
        s.walls = {{-150000, -150000}, {150000, 150000}};
        g.sections.push_back(s);
    }
    return g;
}

inline std::vector<uint8_t> ovalFile() {
    return trackEncodeGeometry(oval());
}

} // namespace fixture
