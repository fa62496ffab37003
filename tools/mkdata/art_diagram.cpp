// The circuit's outline for the track information panel ("LDIAGRAM.STP"):
// the geometry's centre line walked round the lap, scaled to fit the
// sprite with its shape kept, and a short bar across it at the start line.

#include "tools/mkdata/art2d.h"

#include "frontend/art.h"
#include "sim/track.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kSamples = 400;
constexpr double kBorder = 5.0; // room round the outline for the start bar

} // namespace

PackedSprite artTrackDiagram(const TrackGeometry& geometry) {
    trackInstallGeometry(geometry);
    std::vector<std::pair<double, double>> points;
    const int32_t lap = trackLapLength();
    for (int32_t i = 0; i <= kSamples; ++i) {
        WorldPose pose{};
        trackToWorld(&pose, int32_t(int64_t(lap) * i / kSamples) % std::max(lap, 1), 0);
        // The world's y grows northwards; the picture's rows grow down.
        points.emplace_back(double(pose.x), -double(pose.y));
    }
    trackFreeGeometry();

    double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (auto [x, y] : points) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double w = kTrackDiagramWidth - 2 * kBorder, h = kTrackDiagramHeight - 2 * kBorder;
    const double scale = std::min(w / std::max(maxX - minX, 1.0), h / std::max(maxY - minY, 1.0));
    const double offX = kBorder + (w - (maxX - minX) * scale) / 2, offY = kBorder + (h - (maxY - minY) * scale) / 2;
    auto px = [&](double x) { return offX + (x - minX) * scale; };
    auto py = [&](double y) { return offY + (y - minY) * scale; };

    Canvas canvas(kTrackDiagramWidth, kTrackDiagramHeight);
    for (size_t i = 1; i < points.size(); ++i)
        canvas.line(px(points[i - 1].first), py(points[i - 1].second), px(points[i].first), py(points[i].second), 2,
                    uint8_t(kTrackDiagramRoad));
    // The start line: across the direction of the first step.
    const double dx = px(points[1].first) - px(points[0].first), dy = py(points[1].second) - py(points[0].second);
    const double len = std::max(std::hypot(dx, dy), 1e-9);
    const double nx = -dy / len * 3, ny = dx / len * 3;
    const double sx = px(points[0].first), sy = py(points[0].second);
    canvas.line(sx - nx, sy - ny, sx + nx, sy + ny, 2, uint8_t(kTrackDiagramStart));
    return canvas.sprite();
}
