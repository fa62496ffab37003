// trackinfo DIR: loads the circuit in folder DIR (a folder under TRACKS) the
// way the game does and prints what it found: the catalogue entry, the lap,
// the sections and bands, the driving lines, the information values and the
// records. For people who build circuits, and for tests. Exit status 1 when
// any part fails to load.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/lines.h"
#include "sim/records.h"
#include "sim/track.h"
#include "sim/tracklist.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "support/file.h"
#include "tools/datadir/datadir.h"

namespace {


// The return value is always 1, so a step in run can report its trouble and set the exit status in
// one return. Only where goes through cmdPrintable; what is printed as given.
int failure(const std::string& where, const char* what) {
    std::fprintf(stderr, "trackinfo: %s: %s\n", cmdPrintable(where).c_str(), what);
    return 1;
}

// Needs the geometry to be loaded, which is why run calls it only after trackLoadGeometry has
// returned 0. Any section kind other than kTrackStraight is shown as an arc.
void printSections() {
    const TrackGeometry& g = trackGeometry();
    std::printf("bands %d:", g.bandCount);
    for (int k = 0; k < g.bandCount; ++k) std::printf(" %d", g.boundaries[k]);
    std::printf("\nsections %d (index kind start length heading radius strips walls):\n",
                trackSectionCount());
    for (int i = 0; i < trackSectionCount(); ++i) {
        const TrackSection& s = trackSection(i);
        std::printf("  %3d %-8s %10d %9d %10u %9d %2d %2zu\n", i,
                    s.kind == kTrackStraight ? "straight" : "arc", s.start, s.length, s.heading,
                    s.radius, s.stripCount, s.walls.size());
    }
}

// Call only after lineLoadAll has returned 0: the table pointers are used directly, and front()
// needs at least one point in each table.
void printLines() {
    std::printf("lines:\n");
    for (int i = 0; i < kLineCount; ++i) {
        const DrivingLineTable* t = lineTable(i);
        // Starting from the opposite extremes lets the first point set both bounds; speeds 50, 70,
        // 60 give 50..70.
        int32_t lo = INT32_MAX;
        int32_t hi = INT32_MIN;
        for (const DrivingLinePoint& p : t->points) {
            lo = std::min(lo, p.speed);
            hi = std::max(hi, p.speed);
        }
        std::printf("  %-12s %5zu points, speed %d..%d, lateral at 0 %d\n", kLineFileNames[i],
                    t->points.size(), lo, hi, t->points.front().lateral);
    }
}

// Text read from the circuit's files, safe to print.
std::string shown(const char* text) {
    return cmdPrintable(text);
}

void printInfo() {
    const TrackInfoValues& t = trackInfo();
    // Each string returned by shown lives until the end of the whole printf statement, so its
    // c_str() stays valid for the call.
    std::printf("info: type %d, speedway %d (%d, %d), length %s, laps %d/%d, reference lap %d ms\n",
                t.trackType, t.speedway, t.speedwayLaps[0], t.speedwayLaps[1], shown(t.lengthText).c_str(),
                t.raceLaps[0], t.raceLaps[1], t.referenceLap);
    std::printf("  %s, %s; grid %d per row at %d; pit wall %d, entry %d, boxes %d from %d to %d\n",
                shown(t.fullName).c_str(), shown(t.city).c_str(), t.pace[0], t.pace[1], t.pit[0].value[0], t.pit[0].value[1],
                t.pit[0].value[7], t.pit[0].value[4], t.pit[0].value[5]);
    const TrackRecords& r = trackRecords();
    std::printf("records: fastest %d (%s), qualifying %d (%s), lap %d (%s)\n", r.fastTime,
                shown(r.names[kRecordFastest]).c_str(), r.qualTime,
                shown(r.names[kRecordQualifying]).c_str(), r.lapTime,
                shown(r.names[kRecordLap]).c_str());
}

// The order matters: the catalogue must be scanned before it can be searched, and the circuit made
// current before its folder is entered, because the files are then named without a path. Output is
// printed as the steps succeed, so a late failure still leaves the earlier parts on stdout.
int run(const std::string& given) {
    std::string folder, where, why;
    if (!dataFolderOpen(given, &folder, &where, &why)) return failure(where, why.c_str());
    errClear();
    if (trackScanDirs() != 0) {
        const std::string problem = "the circuit catalogue was refused: " + trackScanProblem();
        return failure(where, problem.c_str());
    }
    const int index = trackFindDir(folder.c_str());
    if (index < 0) return failure(given, "the folder is not in the catalogue");
    trackSetCurrent(index);
    // Shows the zero-based index counted from one. The usable flag is only printed: an entry
    // marked unusable still goes on to be loaded.
    std::printf("circuit %s \"%s\": catalogue entry %d of %d, usable %d\n",
                shown(trackDirName(index)).c_str(), shown(trackDisplayName(index)).c_str(), index + 1, trackCount(),
                trackIsUsable(index));
    if (trackEnterCurrentDir() != 0) return failure(given, "cannot enter the circuit's folder");
    if (trackReadInfo((folder + ".txt").c_str()) != 0)
        return failure(given + "/" + folder + ".txt", "the information file could not be read");
    // The file can be read and still lack a needed line; an empty key means that nothing is
    // missing.
    if (const std::string key = trackInfoMissingKey(); !key.empty())
        return failure(given + "/" + folder + ".txt", ("no " + key + " line (empty or cut short)").c_str());
    // A failure here is only noted. The run goes on, the exit status is unaffected, and printInfo
    // still prints what trackRecords holds.
    if (trackReadRecords() != 0) std::printf("no records file\n");
    errClear();
    if (trackLoadGeometry((folder + ".trk").c_str()) != 0)
        return failure(given + "/" + folder + ".trk", "the geometry could not be loaded");
    const int32_t lap = trackLapLength();
    // A mile is 31680000 units, so the remainder divided by 31680 is thousandths of a mile, cut
    // off rather than rounded: 79200000 units leave 15840000 after 2 miles and print as 2.500.
    std::printf("lap length %d units (%d.%03d miles)\n", lap, lap / 31680000,
                lap % 31680000 / 31680);
    printSections();
    if (lineLoadAll() != 0) return failure(given, "the driving lines could not be loaded");
    printLines();
    printInfo();
    return 0;
}

} // namespace

// A wrong command line gives status 2, while a circuit that fails to load gives 1 from run.
// Requested help goes to stdout, but usage after a mistake goes to stderr.
int main(int argc, char** argv) {
    std::vector<std::string> words;
    const CmdResult parsed = cmdParse("trackinfo", argc, argv, {}, &words, stderr);
    if (parsed == CmdResult::Help) {
        std::printf("usage: trackinfo DIR\n  DIR is a circuit folder under TRACKS\n");
        return cmdFinish("trackinfo", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    if (words.size() != 1) {
        // Only the first extra word is named: for "a b c" that is b. With no words at all, the
        // usage text stands alone.
        if (words.size() > 1)
            std::fprintf(stderr, "trackinfo: stray word \"%s\"\n", cmdPrintable(words[1]).c_str());
        std::fprintf(stderr, "usage: trackinfo DIR\n  DIR is a circuit folder under TRACKS\n");
        return 2;
    }
    return cmdFinish("trackinfo", run(words[0]));
}
