// RACESERVICES - the installed race services and their defaults.
#include "sim/raceservices.h"

namespace {

RaceKeys defaultKeys;
RaceSound defaultSound;
RaceDisplay defaultDisplay;
RaceCameras defaultCameras;
RacePitBoard defaultPitBoard;
RaceInstruments defaultInstruments;
RaceWeekend defaultWeekend;
RaceChat defaultChat;

constexpr RaceServices kDefaults{&defaultKeys,     &defaultSound,       &defaultDisplay, &defaultCameras,
                                 &defaultPitBoard, &defaultInstruments, &defaultWeekend, &defaultChat};

// Holds the defaults from the start, so callers need no null check even before anything is
// installed.
RaceServices installed = kDefaults;

template <typename T>
T* orDefault(T* service, T* fallback) {
    return service ? service : fallback;
}

}  // namespace

// The reference is to the one shared table, so a later install shows through it.
const RaceServices& raceServices() { return installed; }

// Only pointers are copied and the caller keeps ownership, so each implementation must live until
// it is replaced or reset. A null member falls back to the default, not to what was installed
// before.
void raceSetServices(const RaceServices& s) {
    installed = {orDefault(s.keys, kDefaults.keys),         orDefault(s.sound, kDefaults.sound),
                 orDefault(s.display, kDefaults.display),   orDefault(s.cameras, kDefaults.cameras),
                 orDefault(s.pitBoard, kDefaults.pitBoard), orDefault(s.instruments, kDefaults.instruments),
                 orDefault(s.weekend, kDefaults.weekend),   orDefault(s.chat, kDefaults.chat)};
}

void raceResetServices() { installed = kDefaults; }
