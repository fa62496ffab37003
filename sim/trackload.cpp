// TRACKLOAD - a circuit's files in their load order.
//
// The load is a list of steps, each with its error box and its free; the
// first failure shows its box once and frees the steps before it from the
// last one back, so a failed load leaves nothing of the circuit behind.
// The art and the camera files come from the layers above through
// TrackLoadParts; geometry, driving lines and the default setup are the
// simulation's own.
#include "sim/trackload.h"

#include "resources/strings.h"
#include "sim/car.h"
#include "sim/cardyn.h"
#include "sim/lines.h"
#include "sim/options.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/racestate.h"
#include "sim/records.h"
#include "sim/season.h"
#include "sim/setupfile.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "sim/weather.h"
#include "sim/world.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <cstdio>
#include <string>

namespace {

TrackLoadParts* parts = nullptr;
bool loaded = false;
std::string failedFile;
// Speeds are measured along the line this far beyond the first section's
// reference line; the length of that lap (0 while no circuit is set up).
constexpr int32_t kSpeedLineOffset = 90000;
int32_t speedLapLength = 0;

struct Step {
    int32_t box;
    const char* file; // after the folder name when it begins with '.'
    int (*load)(const std::string& folder);
    void (*free)();
};

std::string named(const std::string& folder, const char* extension) {
    return folder + extension;
}

const Step kSteps[] = {
    {idsTrackSkyFailed, "sky.3do", [](const std::string&) { return parts ? parts->loadSky("sky.3do") : 0; },
     [] {
         if (parts) parts->freeSky();
     }},
    {idsTrackHorizonFailed, "horiz.3do", [](const std::string&) { return parts ? parts->loadHorizon("horiz.3do") : 0; },
     [] {
         if (parts) parts->freeHorizon();
     }},
    {idsTrackGeometryFailed, ".trk",
     [](const std::string& f) { return trackLoadGeometry(named(f, ".trk").c_str()) ? 1 : 0; },
     trackFreeGeometry},
    {idsTrackDataFailed, ".3do",
     [](const std::string& f) {
         return parts ? parts->loadCircuitObject(named(f, ".3do").c_str()) : 0;
     },
     [] {
         if (parts) parts->freeCircuitObject();
     }},
    {idsTrackCamerasFailed, ".cam",
     [](const std::string& f) { return parts ? parts->loadCameras(named(f, ".cam").c_str()) : 0; },
     [] {
         if (parts) parts->freeCameras();
     }},
    {idsTrackLinesFailed, "*.lp", [](const std::string&) { return lineLoadAll() ? 1 : 0; }, lineFreeAll},
    {idsTrackCutListsFailed, ".scr",
     [](const std::string& f) {
         return parts ? parts->loadCutLists(named(f, ".scr").c_str()) : 0;
     },
     [] {
         if (parts) parts->freeCutLists();
     }},
    {idsTrackSetupFailed, "default.st1", [](const std::string&) { return setupReadFile("default.st1") ? 1 : 0; }, [] {}},
};
constexpr int kStepCount = static_cast<int>(std::size(kSteps));

void freeFrom(int last) {
    for (int i = last; i >= 0; --i) kSteps[i].free();
}

} // namespace

void trackSetLoadParts(TrackLoadParts* p) {
    parts = p;
}

int LoadTrack(const char* folder) {
    if (fileChdir(libHomeDir()) != 0 || fileChdir("TRACKS") != 0 || fileChdir(folder) != 0) {
        errFlag = 1;
        return 1;
    }
    const std::string f = folder;
    failedFile.clear();
    for (int i = 0; i < kStepCount; ++i) {
        if (kSteps[i].load(f) != 0) {
            failedFile = kSteps[i].file[0] == '.' ? f + kSteps[i].file : kSteps[i].file;
            errBox(kSteps[i].box);
            freeFrom(i - 1);
            return 1;
        }
    }
    loaded = true;
    trackSessionSetup();
    return 0;
}

const std::string& trackLoadFailedFile() {
    return failedFile;
}

void UnloadTrack() {
    if (!loaded) return;
    loaded = false;
    speedLapLength = 0;
    freeFrom(kStepCount - 1);
}

int trackLoadInfo(int n) {
    int result = 1;
    if (trackEnterDir(n) == 0) {
        const std::string name = std::string(trackDirName(n)) + ".TXT";
        result = trackReadInfo(name.c_str());
        if (result == 0) trackReadRecords();
    }
    errClear();
    return result;
}

void trackSessionSetup() {
    setupClearPending();
    raceServices().cameras->camResetTv();
    carSessionSetup().sessionType = 0;
    // A championship race rolls the weather set of the races run before it
    // less one: the second set unless exactly one race has been run.
    weatherRoll(seasonActive() ? seasonRacesDone() - 1 : 0);
    pitPlacePlayerCrew(raceCar(carSessionSetup().playerSlot));
    RaceStateWords& words = raceStateWords();
    words.raceLaps = trackRaceLaps(0, getOption(0, OPT_RACE_LENGTH));
    words.finishUp = 0;
    speedLapLength = trackInfo().trackType == kTrackTypeTimed || trackSectionCount() == 0
                         ? trackLapLength()
                         : trackPathLength(trackSection(0).refLateral + kSpeedLineOffset);
}

int32_t trackSpeedLapLength() {
    return speedLapLength > 0 ? speedLapLength : trackLapLength();
}
