// SNDREPLAY - the replay's sound service: each call goes to the part of the
// sound manager that owns it. No state of its own; main thread.
#include "input_sound/sndreplay.h"

#include "input_sound/sndcars.h"
#include "input_sound/sndmgr.h"

namespace {

class ManagerReplaySound : public ReplaySound {
  public:
    void sndReplayCarEngines(const ReplayRenderFrame& shown, const ReplayRenderFrame& other, bool otherBefore,
                             const ReplayEar& ear) override {
        ::sndReplayCarEngines(shown, other, otherBefore, ear);
    }
    void sndReplayEffectEntry(const ReplaySoundEntry& entry, const ReplayEar& ear) override {
        ::sndReplayEffectEntry(entry, ear.cameraDistance, ear.cameraLateral, ear.cameraHeading);
    }
};

} // namespace

ReplaySound& sndReplaySound() {
    static ManagerReplaySound sound;
    return sound;
}
