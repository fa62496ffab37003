// The drivers-file reader on arbitrary bytes: every entry read keeps its
// limits, and the written roster reads back to the same written form.
#include <cstdlib>
#include <string>

#include "sim/roster.h"

namespace {

void check() {
    for (int list = 0; list < 3; ++list) {
        const int32_t count = rosterMakerCount(static_cast<RosterMakerList>(list));
        if (count < 1 || count > kRosterMakersMax) std::abort();
    }
    if (rosterEntriesRead() < 0 || rosterEntriesRead() > kRosterSlots) std::abort();
    for (int n = 0; n < rosterEntryCount(); ++n) {
        const RosterDriver d = rosterDriver(n);
        if (d.carNumber < 0 || d.carNumber > kRosterCarNumberMax) std::abort();
        if (d.chassis < 0 || d.chassis >= rosterChassisCount()) std::abort();
        if (d.tyre < 0 || d.tyre >= rosterTireCount()) std::abort();
        // Low must lie strictly under high: 998 and 999 pass, 500 and 500 abort.
        for (const RosterAbility& a : d.ability)
            if (a.low < 1 || a.low >= a.high || a.high > 999) std::abort();
        if (d.name.size() > kRosterNameMax || d.team.size() > kRosterTeamMax) std::abort();
    }
    // Asks for every index up to the maximum, beyond the list's own count too, so names past the
    // count must also keep the limit.
    for (int list = 0; list < 3; ++list)
        for (int i = 0; i < kRosterMakersMax; ++i)
            if (rosterMakerName(static_cast<RosterMakerList>(list), i).size() > kRosterMakerNameMax) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The roster outlives one call, so without the reset entries from the previous input could
    // decide this one's outcome.
    rosterReset();
    rosterReadDriversText(data, size);
    check();
    // Kept as a copy, because the reset below clears the roster it was made from; after that reset
    // the second form rests on this text alone.
    const std::string written = rosterDriversText();
    rosterReset();
    rosterReadDriversText(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    check();
    if (rosterDriversText() != written) std::abort();
    return 0;
}
