// EFFECTART - the effect objects (see effectart.h).
//
// State: the four loaded objects (the object cache owns them). Loaded with
// the race view's car set on the main thread; drawn by the frame.
#include "presentation/effectart.h"

#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/view.h"
#include "presentation/carmodels.h"
#include "sim/damage.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <array>

namespace {

int failed() {
    errFlag = 1;
    return errFlag;
}

constexpr int32_t kLooseWheelSpeed = 1500; // the slow wheel model

struct EffectObject {
    const char* name;
    const char* outOfRange;
    ObjectRecord* object = nullptr;
};
// By particle kind 1-4.
std::array<EffectObject, 4> objects = {{{"smoke", "EFFECTS: SMOKE OUT OF RANGE"},
                                        {"dust", "EFFECTS: DUST OUT OF RANGE"},
                                        {"sparks", "EFFECTS: SPARKS OUT OF RANGE"},
                                        {"flame", "EFFECTS: FLAME OUT OF RANGE"}}};

// The load order of the four files.
constexpr std::array<int, 4> kLoadOrder = {0, 1, 3, 2};

} // namespace

int loadEffects() {
    effectResetPool();
    effectFree();
    if (fileChdir(libHomeDir()) != 0 || fileChdir("EFFECTS") != 0) return failed();
    for (int k : kLoadOrder) {
        EffectObject& e = objects[size_t(k)];
        e.object = objLoad(e.name);
        if (!e.object || objItemCount(e.object) <= kParticleLastFrame[k + 1]) {
            effectFree();
            fileChdir(libHomeDir());
            return failed();
        }
    }
    fileChdir(libHomeDir());
    return 0;
}

void effectFree() {
    for (EffectObject& e : objects) e.object = nullptr;
}

void effectDrawParticle(const ParticleDraw& p) {
    if (p.kind >= kParticleSmoke && p.kind <= kParticleFlame) {
        const EffectObject& e = objects[size_t(p.kind - 1)];
        if (p.frame < 0 || p.frame > kParticleLastFrame[p.kind]) {
            if (p.frame >= 0) errorBox(e.outOfRange);
            return; // a spark not yet stepped has no frame to show
        }
        if (!e.object) return;
        if (viewPushObject(p.x, p.y, p.z, p.heading, p.pitch, p.kind <= kParticleDust ? 0 : p.roll)) {
            dlDrawObject(objGetItem(e.object, p.frame));
            viewPop();
        }
        return;
    }
    const bool wheel = p.kind == kParticleWheel;
    const int part = p.kind - kParticlePart;
    if (!wheel && (part < 0 || part >= kPartCount)) return;
    if (!viewPushObject(p.x, p.y, p.z, p.heading, p.pitch, p.roll)) return;
    if (wheel) {
        if (ObjectRecord* model = carWheelModel(kLooseWheelSpeed, p.frame, 0)) dlDrawObject(model);
    } else if (carCurrentDamagedBody()) {
        dlDrawNode(carPartModels(part).model[1]);
    }
    viewPop();
}
