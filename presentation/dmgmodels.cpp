// DMGMODELS - the damage drawing. Every car shares one damaged body, so a
// damaged car borrows it for its draw: its car object is pointed at the
// damaged body, the part slots take the models of the car's levels, the car
// is drawn, and the slots and the car object are put back before the next
// car (to the body it was on). Main thread only.
#include "presentation/dmgmodels.h"

#include "graphics/dlrender.h"
#include "presentation/carmodels.h"
#include "presentation/carset.h"
#include "sim/damage.h"

namespace {

constexpr int kWheels = 4;

int levelOf(uint32_t word, int part) {
    return static_cast<int>((word >> (2 * part)) & 3u);
}

} // namespace

int dmgLoadModels() {
    carSetBindObjects();
    return loadDamagedModels();
}

void dmgFreeModels() {
    freeDamagedModels();
}

void carSetWheelSlots(int32_t speed, int32_t tyreMaker) {
    for (int w = 0; w < kWheels; ++w) {
        ObjectRecord* wheel = carWheelModel(speed, tyreMaker, w >= 2);
        if (wheel) objSetSlotModel(carPartModels(w).slot, {wheel, wheel->root});
    }
}

bool dmgWheelPose(uint32_t word, int w, uint32_t spin, int32_t steer, WheelNodePose* pose,
                  bool* knocked) {
    const WheelPlacement& p = dmgPlaceWheels(word).wheel[w];
    if (!p.shown) return false;
    *knocked = levelOf(word, w) == 2;
    const WheelNodePose at{p.x, p.y, p.z, int32_t(p.yaw), int32_t(p.pitch), int32_t(p.roll)};
    *pose = *knocked ? at : carWheelNodePose(w, at, spin, steer);
    return true;
}

void dmgBindCarPart(ObjSlot car) {
    if (ObjectRecord* body = carCurrentDamagedBody())
        objSetSlotModel(objChildSlot(car), {body, body->root});
}

void dmgApplyPartModels(ObjSlot car, uint32_t word, uint32_t spin, int32_t steer) {
    ObjectRecord* body = carCurrentDamagedBody();
    if (!body || !objChildSlot(car).object) return;
    for (int w = 0; w < kWheels; ++w) {
        WheelNodePose p{};
        bool knocked = false;
        if (!dmgWheelPose(word, w, spin, steer, &p, &knocked)) {
            objSetSlotModel(carPartModels(w).slot, objEmptyModel());
            continue;
        }
        // The whole placement every time: the node is shared, so a wheel
        // knocked askew on one car must not stay askew on the next.
        objSetPlacement(objGetItem(body, 2 * w), p.x, p.y, p.z, p.a1, p.a2, p.a3);
    }
    for (int part = kPartWingLeft; part < kPartCount; ++part) {
        const CarPartModels& p = carPartModels(part);
        objSetSlotModel(p.slot, p.model[levelOf(word, part)]);
    }
    const ObjSlot carBody = objChildSlot(car);
    const DlNode intact = objSlotModel(carBody);
    dmgBindCarPart(car);
    dlDrawObject(car);
    carRestorePartModels();
    objSetSlotModel(carBody, intact);
}

void dmgDrawCockpitParts(uint32_t word) {
    ObjectRecord* body = carCurrentDamagedBody();
    if (!body) return;
    for (const int part : {kPartWingLeft, kPartWingRight, kPartNose}) {
        const int level = levelOf(word, part);
        if (level != 1 && level != 2) continue;
        const CarPartModels& p = carPartModels(part);
        objSetSlotModel(p.slot, p.model[level]);
        dlDrawObject(objGetItem(body, 2 * part));
        objSetSlotModel(p.slot, p.model[0]);
    }
}
