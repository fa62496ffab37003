// racesim - a headless driving session: racesim --home DIR --track NAME.
#include "tools/racesim/racesim.h"

#include "support/cmdline.h"

int main(int argc, char** argv) {
    RaceSimOptions options;
    bool help = false;
    if (!racesimParseArgs(argc, argv, &options, &help, stderr)) return 2;
    if (help) {
        racesimUsage(stdout);
        return cmdFinish("racesim", 0);
    }
    return cmdFinish("racesim", racesimRun(options, stdout, stderr));
}
