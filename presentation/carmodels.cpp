// CARMODELS - the shared car models, loaded in one order and freed in the
// reverse one (the object cache frees only its latest load).
#include "presentation/carmodels.h"

#include "support/err.h"

#include <algorithm>
#include <cstddef>

namespace {

// Load order: maker 0 front slow, medium, fast, rear slow, medium, fast;
// then maker 1 the same; then the two bodies.
constexpr const char* kFiles[] = {
    "sfront.3do",  "mfront.3do",  "ffront.3do",  "srear.3do",  "mrear.3do",  "frear.3do",
    "sfrontf.3do", "mfrontf.3do", "ffrontf.3do", "srearf.3do", "mrearf.3do", "frearf.3do",
    "kestcar.3do", "roadcar.3do",
};
constexpr int kModelCount = static_cast<int>(std::size(kFiles));
constexpr int kRoadBody = kModelCount - 1;

ObjectRecord* models[kModelCount] = {};

void freeFrom(int last) {
    for (int i = last; i >= 0; --i) {
        if (models[i]) objFree(models[i]);
        models[i] = nullptr;
    }
}

} // namespace

int LoadCarModels() {
    for (int i = 0; i < kModelCount; ++i) {
        models[i] = objLoad(kFiles[i]);
        if (!models[i]) {
            freeFrom(i - 1);
            errFlag = 1;
            return 1;
        }
    }
    return 0;
}

void freeCarModels() {
    freeFrom(kModelCount - 1);
}

ObjectRecord* carWheelModel(int32_t speed, int32_t tyreMaker, int rear) {
    const int band = speed <= kWheelSlowMax ? 0 : speed <= kWheelMediumMax ? 1 : 2;
    const int maker = std::clamp(tyreMaker, 0, 1);
    return models[6 * maker + 3 * (rear ? 1 : 0) + band];
}

ObjectRecord* carCurrentBody() {
    return models[kRoadBody];
}
