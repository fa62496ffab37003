// Each circuit's camera files: sixteen television cameras spaced round the
// lap beside the road, two fixed views, and two cut lists of television
// cameras that each cover the whole lap (TV 1 with every other camera, TV 2
// with the ones between).
// Positions come from the circuit's own geometry file as the game reads it.
#include "tools/mkdata/mkdata.h"

#include "presentation/camfiles.h"
#include "sim/track.h"
#include "support/fxmath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int kTvCameras = 8;
constexpr int32_t kOutside = -400000;
constexpr int32_t kCameraHeight = 150000;
constexpr int32_t kNearWidth = 100000;
constexpr int32_t kFarWidth = 300000;

bool writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    return static_cast<bool>(
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()))
            .flush());
}

// The fixed views look back up the track at the point a car reaches as it
// comes toward them.
constexpr int32_t kFixedLooksBack = 2160000;
constexpr int32_t kFixedHeight = 30000;

void makeCameras(TrackCameraSet* set, TrackCutLists* cuts) {
    const int32_t lap = trackLapLength();
    const int32_t step = lap / kTvCameras;
    // Zoomed in on the car passing close by, wider as it is further away, so
    // the view never narrows to a sliver on a long stretch.
    const int32_t wide = std::max(kFarWidth, step / 12);
    const auto middleOf = [&](int i) { return step * (i % kTvCameras) + step / 2; };
    const auto place = [&](int32_t at, int32_t start, int32_t end) {
        WorldPose p{};
        trackToWorldAbove(&p, at, kOutside, kCameraHeight);
        set->tv.push_back({at, p.x, p.y, p.z, start, wide, kNearWidth, end, wide});
    };
    cuts->assign(2, {});
    // TV 1: cameras 0-7, each in the middle of its own eighth of the lap (the
    // last one's runs on to the line, over the lap's remainder).
    for (int i = 0; i < kTvCameras; ++i) {
        const int32_t end = i == kTvCameras - 1 ? lap - 1 : step * (i + 1);
        place(middleOf(i), step * i, end);
        (*cuts)[0].push_back({kCutTrackCamera, i, step * i, end});
    }
    // TV 2: cameras 8-15 between them, each from one TV 1 camera's middle to
    // the next (the first one's span crosses the line, where it stands), so
    // the car on the grid is seen by another camera than on TV 1.
    for (int i = 0; i < kTvCameras; ++i) {
        const int32_t start = middleOf(i + kTvCameras - 1), end = middleOf(i);
        place(step * i, start, end);
        (*cuts)[1].push_back({kCutTrackCamera, kTvCameras + i, start, end});
    }
    for (int i = 0; i < 2; ++i) {
        const int32_t at = lap / 4 + i * (lap / 2);
        WorldPose p{}, seen{};
        trackToWorldAbove(&p, at, kOutside, kFixedHeight);
        trackToWorld(&seen, trackWrap(at - std::min(kFixedLooksBack, lap / 4)), 0);
        const int32_t heading = int32_t(fxAtan2(seen.x - p.x, seen.y - p.y));
        set->fixed.push_back({at, p.x, p.y, p.z, heading, 0, 0, {}});
    }
}

} // namespace

int mkdataCameras(const MkdataPaths& paths, std::FILE* err) {
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(paths.home) / "TRACKS", ec)) {
        if (!entry.is_directory()) continue;
        const std::string f = entry.path().filename().string();
        std::ifstream in(entry.path() / (f + ".trk"), std::ios::binary);
        const std::vector<uint8_t> trk((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        if (trackDecodeGeometry(trk.data(), trk.size()) != 0) {
            std::fprintf(err, "mkdata: %s/%s.trk: not a geometry file\n", entry.path().c_str(),
                         f.c_str());
            return 1;
        }
        TrackCameraSet set;
        TrackCutLists cuts;
        makeCameras(&set, &cuts);
        trackFreeGeometry();
        if (!writeFile(entry.path() / (f + ".cam"), camEncodeTrackCameras(set)) ||
            !writeFile(entry.path() / (f + ".scr"), camEncodeTrackScr(cuts))) {
            std::fprintf(err, "mkdata: %s: camera files not written\n", entry.path().c_str());
            return 1;
        }
    }
    if (ec) {
        std::fprintf(err, "mkdata: %s/TRACKS: %s\n", paths.home.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
