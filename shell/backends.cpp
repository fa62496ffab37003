/*
 * Picks the display and sound back ends at start-up. ProbeBackEnds finds out what works,
 * ChooseBackEnds weighs that against the stored options without side effects, and ApplyBackEnds
 * carries the choice out.
 */
#include "shell/backends.h"

#include "graphics/present.h"
#include "input_sound/sndcall.h"
#include "input_sound/snddsound.h"
#include "platform/display/ddraw.h"
#include "sim/options.h"

BackEndChoice ChooseBackEnds(BackEndProbes probes, std::optional<StoredBackEnds> stored) {
    BackEndChoice c;
    const bool sound = probes.fullScreenUsable && probes.systemSoundUsable;
    if (!stored) {
        if (!probes.fullScreenUsable) c.display = c.sound = 2;
        if (!sound) c.sound = 2;
        return c;
    }
    const int32_t d = stored->display, s = stored->sound;
    // A stored 2 for display is turned back to 0 once full screen works. A stored 2 for sound
    // follows just alongside it: display 0 with sound 2 reaches the last branch and is kept.
    if (probes.fullScreenUsable && d == 2 && sound && s == 2) {
        c.setDisplayOption = 0;
        c.setSoundOption = 0;
    } else if (probes.fullScreenUsable && d == 2) {
        c.setDisplayOption = 0;
    } else if (!probes.fullScreenUsable && d != 2) {
        c.setDisplayOption = 2;
        c.setSoundOption = 2;
    } else if (!sound && s != 2) {
        c.setSoundOption = 2;
    } else {
        c.display = d;
        c.sound = s;
    }
    return c;
}

BackEndProbes ProbeBackEnds() {
    BackEndProbes p;
    DdDevice* device = nullptr;
    p.fullScreenUsable = ddCreate(&device) == DD_OK;
    if (device) ddRelease(device);
    // Sound is not probed at all when full screen failed.
    p.systemSoundUsable = p.fullScreenUsable && sndProbeDirectSound() == 0;
    return p;
}

BackEndChoice ApplyBackEnds(BackEndProbes probes, bool optionFileRead) {
    std::optional<StoredBackEnds> stored;
    if (optionFileRead)
        stored = StoredBackEnds{getOption(0, OPT_DISPLAY_BACK_END), getOption(0, OPT_SOUND_BACK_END)};
    const BackEndChoice c = ChooseBackEnds(probes, stored);
    // A changed value goes through setOption, an unchanged one straight to the back end.
    if (c.setDisplayOption) setOption(0, OPT_DISPLAY_BACK_END, *c.setDisplayOption);
    else gfxSetDisplayMode(c.display);
    if (c.setSoundOption) setOption(0, OPT_SOUND_BACK_END, *c.setSoundOption);
    else sndSetBackEnd(c.sound);
    return c;
}
