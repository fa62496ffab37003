// RACELINK - the installed connection of the race (see racelink.h).
#include "sim/racelink.h"

namespace {
RaceLink singlePlay;
RaceLink* installed = &singlePlay;
}  // namespace

RaceLink& raceLink() { return *installed; }

void raceSetLink(RaceLink* link) { installed = link ? link : &singlePlay; }
