// racesim - a headless driving session: racesim --home DIR --track NAME.
#include "tools/racesim/racesim.h"

int main(int argc, char** argv) {
    RaceSimOptions options;
    bool help = false;
    if (!racesimParseArgs(argc, argv, &options, &help, stderr)) return 2;
    if (help) {
        racesimUsage(stdout);
        return 0;
    }
    return racesimRun(options, stdout, stderr);
}
