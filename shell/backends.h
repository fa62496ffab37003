// The choice of the display and sound back ends at start-up, from what the
// probes found and the stored options 49 (display) and 48 (sound).
#pragma once

#include <cstdint>
#include <optional>

// Display: 0 full screen, 1 window by choice, 2 window because full screen is
// unusable. Sound: 0 the system mixer, else the game's own (2 when the system
// mixer is unusable).
struct BackEndProbes {
    bool fullScreenUsable = false;
    bool systemSoundUsable = false; // probed only when full screen is usable
};

struct StoredBackEnds {
    int32_t display = 0; // option 49
    int32_t sound = 0;   // option 48
};

struct BackEndChoice {
    int32_t display = 0;
    int32_t sound = 0;
    // Options to write back (the option store then applies them).
    std::optional<int32_t> setDisplayOption;
    std::optional<int32_t> setSoundOption;
};

// stored: the options of the option file, or nothing when it could not be read.
BackEndChoice ChooseBackEnds(BackEndProbes probes, std::optional<StoredBackEnds> stored);

// The probes of this system: full screen usable when the display stand-in
// creates its device, the system mixer when its probe succeeds (probed only
// with full screen usable). ddSetAvailable forces the first.
BackEndProbes ProbeBackEnds();

// Applies the choice: options 49 and 48 where the choice sets them (the
// option store's hooks then switch the back ends), else the back ends
// themselves. optionFileRead: whether the option file was read.
BackEndChoice ApplyBackEnds(BackEndProbes probes, bool optionFileRead);
