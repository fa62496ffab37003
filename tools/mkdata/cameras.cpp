// Each circuit's camera files: eight television cameras spaced round the lap
// outside the road, each covering its eighth, two fixed views, and two cut
// lists (the television cameras in turn; cameras and fixed views mixed).
// Positions come from the circuit's own geometry file as the game reads it.
#include "tools/mkdata/mkdata.h"

#include "presentation/camfiles.h"
#include "sim/track.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int kTvCameras = 8;
constexpr int32_t kOutside = -400000;
constexpr int32_t kCameraHeight = 90000;

bool writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    return static_cast<bool>(
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()))
            .flush());
}

void makeCameras(TrackCameraSet* set, TrackCutLists* cuts) {
    const int32_t lap = trackLapLength();
    const int32_t step = lap / kTvCameras;
    cuts->assign(2, {});
    for (int i = 0; i < kTvCameras; ++i) {
        const int32_t middle = step * i + step / 2;
        WorldPose p{};
        trackToWorldAbove(&p, middle, kOutside, kCameraHeight);
        set->tv.push_back({middle, p.x, p.y, p.z, step * i, 300000, 150000,
                           i == kTvCameras - 1 ? lap - 1 : step * (i + 1), 300000});
        (*cuts)[0].push_back({kCutTrackCamera, i, step * i, step * (i + 1)});
    }
    for (int i = 0; i < 2; ++i) {
        const int32_t at = lap / 4 + i * (lap / 2);
        WorldPose p{};
        trackToWorldAbove(&p, at, 0, 30000);
        set->fixed.push_back({at, p.x, p.y, p.z, p.heading, 0, 0, {}});
    }
    for (int i = 0; i < 4; ++i) {
        const int32_t from = lap / 4 * i;
        if (i % 2 == 0)
            (*cuts)[1].push_back({kCutFixedView, i / 2, from, from + lap / 4});
        else
            (*cuts)[1].push_back({kCutTrackCamera, 2 * i, from, from + lap / 4});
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
