#include "shell/backends.h"

BackEndChoice ChooseBackEnds(BackEndProbes probes, std::optional<StoredBackEnds> stored) {
    BackEndChoice c;
    const bool sound = probes.fullScreenUsable && probes.systemSoundUsable;
    if (!stored) {
        if (!probes.fullScreenUsable) c.display = c.sound = 2;
        if (!sound) c.sound = 2;
        return c;
    }
    const int32_t d = stored->display, s = stored->sound;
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
