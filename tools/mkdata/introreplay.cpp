// The intro's replay: a one-lap race of computer cars run by racesim's
// session code on the tree written so far, its replay saved as the replay
// file the shell's intro reads. Seeded, so every run writes the same file.
// The modules the race used are put back as a fresh process has them.
#include "tools/mkdata/mkdata.h"

#include "tools/racesim/racesim.h"

#include <filesystem>

int mkdataIntroReplay(const MkdataPaths& paths, std::FILE* err) {
    RaceSimOptions race;
    race.home = paths.home;
    race.track = "LAKEVIEW";
    race.cars = 12;
    race.laps = 1;
    race.seed = 1;
    race.replayOut = (std::filesystem::path(paths.home) / "TRACKS" / "LAKEVIEW" / "intro.rp1").string();
    std::FILE* results = std::fopen("/dev/null", "w");
    const int status = results ? racesimRun(race, results, err) : 1;
    if (results) std::fclose(results);
    racesimReset();
    if (status != 0) std::fprintf(err, "mkdata: the intro's race could not be run\n");
    return status;
}
