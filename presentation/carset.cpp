// CARSET - the car set's objects bound to the roster slots. A set may hold
// more items than the 40 slots; the rest are never bound.
#include "presentation/carset.h"

#include "sim/roster.h"
#include "support/err.h"

#include <algorithm>

namespace {

ObjectRecord* cars = nullptr;
ObjSlot slots[kRosterSlots];

} // namespace

int loadCarSetObjects() {
    freeCarSetObjects();
    if (rosterChdirCarSet() != 0) return 1;
    cars = objLoad("cars.3do");
    if (!cars) {
        errFlag = 1;
        return 1;
    }
    const int32_t count = std::min(objItemCount(cars), static_cast<int32_t>(kRosterSlots));
    for (int32_t i = 0; i < count; ++i) slots[i] = objGetItem(cars, i);
    rosterSetCarSetCount(count);
    return 0;
}

void freeCarSetObjects() {
    if (cars) objFree(cars);
    cars = nullptr;
    std::fill(std::begin(slots), std::end(slots), ObjSlot{});
}

ObjSlot rosterCarModel(int n) {
    return n >= 0 && n < kRosterSlots ? slots[n] : ObjSlot{};
}
