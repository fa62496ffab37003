// CAMFILES - a circuit's camera files: "%s.cam" (television cameras beside
// the track, a second list of the same form, fixed views) and "%s.scr" (the
// camera cut lists) (see camfiles.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TrackCamera {
    int32_t middle; // track distance where the zoom is at its middle width
    int32_t x, y, z;
    int32_t start;
    int32_t zoomStart;
    int32_t zoomMiddle;
    int32_t end;
    int32_t zoomEnd;
};

struct FixedCameraView {
    int32_t distance;
    int32_t x, y, z;
    int32_t heading, pitch, bank;
    int32_t unused[5];
};

enum CameraCutKind : int32_t { kCutTrackCamera = 6, kCutFixedView = 7 };

struct CameraCut {
    int32_t kind;
    int32_t camera; // index into the television cameras or the fixed views
    int32_t start;
    int32_t end;
};

struct TrackCameraSet {
    std::vector<TrackCamera> tv;
    std::vector<TrackCamera> second; // kept, used by nothing
    std::vector<FixedCameraView> fixed;
};

using TrackCutLists = std::vector<std::vector<CameraCut>>;

// The bytes of each file and their readers. A reader takes a file whole or
// not at all: false when a count is negative, or the records it announces
// are not all there.
std::vector<uint8_t> camEncodeTrackCameras(const TrackCameraSet& set);
bool camDecodeTrackCameras(const uint8_t* data, size_t size, TrackCameraSet* out);
std::vector<uint8_t> camEncodeTrackScr(const TrackCutLists& lists);
bool camDecodeTrackScr(const uint8_t* data, size_t size, TrackCutLists* out);

// The files of the current folder as the loaded circuit's: 0, or 1 with
// errFlag when the file does not open or does not read; the free functions
// forget them.
int readTrackCameras(const char* path);
int readTrackScr(const char* path);
void camFreeTrackCameras();
void camFreeTrackScr();
const TrackCameraSet& camTrackCameras();
const TrackCutLists& camTrackScr();
