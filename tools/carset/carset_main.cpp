// carset DIR: reads the drivers file of the car set in folder DIR (a folder
// under CARS) the way the game does - DRIVERS2.TXT before DRIVERS.TXT - and
// prints the roster: the makers, then each driver's car number, names, team,
// makers and ability ranges. Exit status 1 when the set cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/roster.h"
#include "support/cmdline.h"
#include "support/err.h"
#include "tools/datadir/datadir.h"

namespace {

constexpr const char* kUsage = "usage: carset DIR\n  DIR is a car-set folder under CARS\n";

// Returns the exit status for a set that cannot be read, so run can report and return in one
// statement.
int failure(const std::string& where, const char* what) {
    std::fprintf(stderr, "carset: %s: %s\n", cmdPrintable(where).c_str(), what);
    return 1;
}

// The result is a new string, so a c_str() taken from it lasts only to the end of the printf call
// it is written in.
std::string shown(const std::string& text) {
    return cmdPrintable(text);
}

// Puts each maker's list index before its name, so the c, e and t columns of the driver table can
// be matched with these lists.
void printMakers(const char* title, RosterMakerList list) {
    std::printf("%s:", title);
    for (int i = 0; i < rosterMakerCount(list); ++i)
        std::printf(" %d=%s", i, shown(rosterMakerName(list, i)).c_str());
    std::printf("\n");
}

int run(const std::string& given) {
    std::string folder, where, why;
    if (!dataFolderOpen(given, &folder, &where, &why)) return failure(where, why.c_str());
    // rosterLoadDrivers takes no folder, so the car set option has to name it before the load. For
    // CARS/CARS95 the value is CARS95, the last part of the resolved path.
    if (!setOptionText(0, OPT_CAR_SET, folder.c_str()))
        return failure(given, "the folder name is too long for a car set");
    errClear();
    if (rosterLoadDrivers() != 0) return failure(given, "no drivers file could be read");
    std::printf("car set %s: version %d, %d drivers listed, %d drivers read\n",
                shown(folder).c_str(), rosterVersion(), rosterDriverCount(), rosterEntriesRead());
    printMakers("chassis", kMakerChassis);
    printMakers("engines", kMakerEngine);
    printMakers("tyres", kMakerTyre);
    std::printf("ability range 2 spans %d..%d\n", rosterAbilitySpreadLow(),
                rosterAbilitySpreadHigh());
    std::printf("slot  no. name                      nick       team                           "
                "c e t  ranges 1-4\n");
    // Runs to the number of drivers read, not the number listed; the two are separate counts, and
    // the table shows entries that were read.
    for (int n = 0; n < rosterEntriesRead(); ++n) {
        const RosterDriver d = rosterDriver(n);
        std::printf("%4d  %3s %-25s %-10s %-30s %d %d %d ", n, rosterCarNumberText(n).c_str(),
                    shown(d.name).c_str(), shown(d.nickname).c_str(), shown(d.team).c_str(),
                    d.chassis, d.engine, d.tyre);
        for (const RosterAbility& a : d.ability) std::printf(" %3d-%-3d", a.low, a.high);
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    const CmdResult parsed = cmdParse("carset", argc, argv, {}, &words, stderr);
    if (parsed == CmdResult::Help) {
        std::printf("%s", kUsage);
        return cmdFinish("carset", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    if (words.size() != 1) {
        // Without a word just the usage is shown; with two or more, the second is named as stray
        // first. Both end with status 2, which keeps them apart from status 1 for a set that
        // cannot be read.
        if (words.size() > 1)
            std::fprintf(stderr, "carset: stray word \"%s\"\n", cmdPrintable(words[1]).c_str());
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    return cmdFinish("carset", run(words[0]));
}
