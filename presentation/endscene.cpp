// ENDSCENE - the end-of-race scenes drawn into the frame buffer.
//
// A scene: the background picture read into the frame buffer (it is drawn
// in the race palette, which stays), the player's car at the origin seen
// from the scene's own camera, the scene's sprite stamped at (0, 0) and each
// lettering sprite drawn there with its colours 30-38 in the car's paint.
// The files are in OBJS/ of the home folder; the current folder is the home
// folder again afterwards. No state of its own; main thread only.
#include "presentation/endscene.h"

#include "graphics/dlrender.h"
#include "graphics/objload.h"
#include "graphics/pcx.h"
#include "graphics/spriteblit.h"
#include "graphics/view.h"
#include "graphics/viewport.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "presentation/dmgmodels.h"
#include "sim/physics.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <array>
#include <memory>

namespace {

// Per scene: the background, sprite and lettering names of the 640x480
// layout and of the other, each with its form for track types other than 3.
struct SceneNames {
    EndSceneFiles high, low, highOther, lowOther;
};
constexpr std::array<SceneNames, 4> kNames{{
    {{"towhi.pcx", "tow5hi.stp", nullptr, nullptr},
     {"towlo.pcx", "tow5lo.stp", nullptr, nullptr},
     {"towhi.pcx", "tow5hir.stp", nullptr, nullptr},
     {"towlo.pcx", "tow5lor.stp", nullptr, nullptr}},
    {{"reg3.pcx", "reg2.stp", "reg1.str", "reg1a.str"},
     {"reg3lo.pcx", "reg2lo.stp", "reg1lo.str", "reg1alo.str"},
     {"reg3.pcx", "reg2r.stp", "reg1r.str", "reg1a.str"},
     {"reg3lo.pcx", "reg2lor.stp", "reg1lor.str", "reg1alo.str"}},
    {{"champ3.pcx", "champ5.stp", "champ4.str", "champ4a.str"},
     {"chmp3lo.pcx", "chmp5lo.stp", "chmp4lo.str", "chmp4alo.str"},
     {"champ3.pcx", "champ5.stp", "champ4r.str", "champ4a.str"},
     {"chmp3lo.pcx", "chmp5lo.stp", "chmp4lor.str", "chmp4alo.str"}},
    {{"finline.pcx", nullptr, nullptr, nullptr},
     {"finlinlo.pcx", nullptr, nullptr, nullptr},
     {"finline.pcx", nullptr, nullptr, nullptr},
     {"finlinlo.pcx", nullptr, nullptr, nullptr}},
}};

struct SceneCamera {
    int32_t x, y, z;
    BinaryAngle heading, pitch, bank;
};
constexpr std::array<SceneCamera, 4> kCameras{{
    {-95881, -28294, 56000, 0x12A20000u, 0xE7000000u, 0},
    {115166, 35730, 16000, 0x919B0000u, 0xF8000000u, 0},
    {127138, -62748, 13500, 0x65CA0000u, 0xF8000000u, 0},
    {91290, 33566, -1500, 0x92EF0000u, 0x3000000u, 0},
}};

constexpr BinaryAngle kSceneFieldOfView = 0x20000000u;
constexpr BinaryAngle kRaceFieldOfView = 0x40000000u;
// The lettering's car-coloured pixel values.
constexpr uint8_t kLetteringFirst = 30, kLetteringLast = 38;

// The sprite's pixel values first..last turned into colour, run by run.
void recolour(PackedSprite& sprite, uint8_t first, uint8_t last, uint8_t colour) {
    auto swap = [&](uint8_t& v) {
        if (v >= first && v <= last) v = colour;
    };
    for (size_t at = 0; at < sprite.runs.size();) {
        const uint8_t op = sprite.runs[at++];
        if (op & 0x80) continue;
        const size_t n = op & 0x40 ? 1 : op;
        for (size_t i = 0; i < n && at < sprite.runs.size(); ++i) swap(sprite.runs[at++]);
    }
}

void drawCar(const EndSceneStep& step, const EndSceneCar& car) {
    ObjectRecord* set = carSetObjects();
    const int32_t count = set ? objItemCount(set) : 0;
    if (count <= 0) return;
    const ObjSlot object = objGetItem(set, (car.paint % count + count) % count);
    carSetModelWheels(step.wheelSpeed, car.tyreMaker);
    if ((car.damage & ~kDamageDisabled) == 0) {
        dlDrawObject(object);
        return;
    }
    carSetWheelSlots(step.wheelSpeed, car.tyreMaker);
    dmgApplyPartModels(object, car.damage, 0, 0);
}

} // namespace

EndSceneFiles endSceneFiles(int32_t scene, bool high, int32_t trackType) {
    const SceneNames& n = kNames.at(size_t(scene));
    if (trackType == 3) return high ? n.high : n.low;
    return high ? n.highOther : n.lowOther;
}

std::vector<EndSceneStep> endSceneSteps(int32_t kind) {
    constexpr EndSceneStep kFinish{kSceneFinishLine, 5000, false};
    switch (kind) {
    case 0: return {{kSceneTowTruck, 1, false}};
    case 1: return {kFinish};
    case 2: return {kFinish, {kSceneVictoryLane, 1, true}};
    case 3: return {kFinish, {kSceneChampion, 1, true}};
    default: return {};
    }
}

const char* endSceneSound(int32_t kind) {
    return kind == 2 ? "win.raw" : kind == 3 ? "champ.raw" : nullptr;
}

bool endSceneDraw(const EndSceneStep& step, const EndSceneCar& car, bool high, int32_t trackType) {
    if (step.scene < 0 || step.scene >= int32_t(kNames.size())) {
        errFlag = 1;
        return false;
    }
    const EndSceneFiles files = endSceneFiles(step.scene, high, trackType);
    fileChdir(libHomeDir());
    bool ok = fileChdir("OBJS") == 0;
    viewRefreshDrawTarget();
    spanBuildClipTables();
    ImageBuffer frame = viewDrawTarget();
    ok = ok && pcxLoadIntoBuffer(files.background, frame, nullptr) == 0;
    std::unique_ptr<PackedSprite> sprite, lettering, accent;
    if (ok && files.sprite) ok = (sprite = rollLoadSprite(files.sprite)) != nullptr;
    if (ok && files.lettering) ok = (lettering = rollLoadSprite(files.lettering)) != nullptr;
    if (ok && files.letteringAccent) ok = (accent = rollLoadSprite(files.letteringAccent)) != nullptr;
    fileChdir(libHomeDir());
    if (!ok) {
        errFlag = 1;
        return false;
    }
    viewSetFieldOfView(kSceneFieldOfView);
    const SceneCamera& eye = kCameras.at(size_t(step.scene));
    if (viewPushCamera(eye.x, eye.y, eye.z, eye.heading, eye.pitch, eye.bank)) {
        drawCar(step, car);
        viewPop();
    }
    viewSetFieldOfView(kRaceFieldOfView);
    if (sprite) gfxDrawSprite(*sprite, frame, 0, 0);
    const int32_t paint = carSetPaintColour(car.paint);
    for (PackedSprite* letters : {lettering.get(), accent.get()}) {
        if (!letters) continue;
        if (paint >= 0) recolour(*letters, kLetteringFirst, kLetteringLast, uint8_t(paint));
        gfxDrawSprite(*letters, frame, 0, 0);
    }
    return true;
}
