// The season's calendar: "calendar" in the home folder.
//
// The races alternate between the two sample circuits through one season,
// each on the circuit's first or second race length in turn. The circuits'
// places in the track list come from the game's own scan of the tree just
// written, and the text from the season module's writer, so the calendar
// reads back through the game's reader.
#include "tools/mkdata/mkdata.h"

#include "platform/fs/dosfs.h"
#include "sim/season.h"
#include "sim/tracklist.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"
#include "support/os.h"
#include "support/outfile.h"

#include <span>
#include <vector>

namespace {

constexpr int kDriveC = 2;

struct Race {
    uint8_t month, day, lapsChoice;
    const char* folder;
};
constexpr Race kRaces[] = {
    {2, 19, 0, "OVAL"},    {3, 5, 0, "LAKEVIEW"}, {4, 2, 1, "OVAL"},     {5, 28, 1, "LAKEVIEW"},
    {6, 25, 0, "OVAL"},    {7, 16, 0, "LAKEVIEW"}, {8, 20, 1, "OVAL"},    {9, 10, 1, "LAKEVIEW"},
};
constexpr int16_t kYear = 1995;

void resetFiles() {
    fileReset();
    libReset();
    osReset();
    fsReset();
    trackListReset();
    errClear();
}

} // namespace

int mkdataCalendar(const MkdataPaths& paths, std::FILE* err) {
    resetFiles();
    fsMapDrive(kDriveC, paths.home);
    std::vector<CalendarEntry> entries;
    const bool scanned = fsSetCurrentDrive(kDriveC) && libInit() == 0 && trackScanDirs() == 0;
    for (const Race& race : kRaces) {
        const int track = scanned ? trackFindDir(race.folder) : -1;
        if (track < 0) break;
        entries.push_back({uint8_t(track), race.lapsChoice, kYear, race.month, race.day, 0, 0, 0});
    }
    const std::string text = entries.size() == std::size(kRaces) ? seasonCalendarText(entries) : std::string();
    resetFiles();
    if (text.empty()) {
        std::fprintf(err, "mkdata: %s/TRACKS: the calendar's circuits are not in the track list\n",
                     paths.home.c_str());
        return 1;
    }
    std::string why;
    const std::string path = paths.home + "/calendar";
    if (!outFileSave(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &why)) {
        std::fprintf(err, "mkdata: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    return 0;
}
