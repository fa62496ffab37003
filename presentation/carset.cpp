// CARSET - the car set's objects and its shared models, loaded in the order
// the object cache frees in reverse: wheels and bodies, "cars.3do", the
// damaged bodies and piece sets. A set may hold more items than the 40
// slots; the rest are never bound. Each car object is a node over the shared
// body; binding points its child at the current body style, except the pace
// car's (item 0) when it has a model of its own.
//
// A slot is drawn with the item the roster names for it (rosterCarItem),
// which two-player logins swap between slots. Main thread only.
#include "presentation/carset.h"

#include "graphics/dlnode.h"
#include "presentation/carmodels.h"
#include "presentation/dmgmodels.h"
#include "sim/roster.h"
#include "sim/snapshots.h"
#include "support/err.h"

#include <algorithm>

namespace {

ObjectRecord* cars = nullptr;

} // namespace

int loadCarModels() {
    rosterFreeCarModels();
    if (rosterChdirCarSet() != 0 || LoadCarModels() != 0) return 1;
    cars = objLoad("cars.3do");
    if (!cars) {
        freeCarModels();
        errFlag = 1;
        return 1;
    }
    rosterSetCarSetCount(objItemCount(cars));
    if (dmgLoadModels() != 0) {
        objFree(cars);
        cars = nullptr;
        rosterSetCarSetCount(0);
        freeCarModels();
        return 1;
    }
    carSetupModelNodes();
    return 0;
}

void rosterFreeCarModels() {
    dmgFreeModels();
    if (cars) objFree(cars);
    cars = nullptr;
    rosterSetCarSetCount(0);
    freeCarModels();
}

int rosterLoadCarSet() {
    rosterAssignPlayerSlot();
    if (loadCarModels() != 0) return 1;
    snapInitDrawn();
    if (rosterLoadDrivers() != 0) {
        rosterFreeCarModels();
        return 1;
    }
    return 0;
}

void rosterFreeCarSet() {
    rosterFreeCarModels();
}

void carSetBindObjects() {
    ObjectRecord* body = carCurrentBody();
    if (!cars || !body) return;
    const int32_t count = std::min(objItemCount(cars), static_cast<int32_t>(kRosterSlots));
    // A pace car of its own keeps its model.
    for (int32_t i = carPaceCarObject() ? 1 : 0; i < count; ++i)
        objSetSlotModel(objChildSlot(objGetItem(cars, i)), {body, body->root});
}

ObjectRecord* carSetObjects() {
    return cars;
}

ObjSlot rosterCarModel(int n) {
    if (!cars || n < 0 || n >= kRosterSlots) return {};
    const int32_t item = rosterCarItem(n);
    return item < 0 ? ObjSlot{} : objGetItem(cars, item);
}

int32_t carSetPaintColour(int32_t paint) {
    ObjectRecord* set = carSetObjects();
    const int32_t count = set ? objItemCount(set) : 0;
    if (count <= 0) return -1;
    const ObjSlot slot = objGetItem(set, (paint % count + count) % count);
    const int32_t node = set->body[size_t(slot.word)];
    if (node < 0 || size_t(node) + DlTextureNode::kLength > set->body.size() ||
        (set->body[size_t(node)] & 0x3FFFFFFF) != DL_TEXTURE)
        return -1;
    return set->body[size_t(node) + DlTextureNode::kColour];
}
