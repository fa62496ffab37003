// CIRCUITPARTS - the objects are loaded and freed through the object cache,
// which frees only its most recent load: LoadTrack's reverse-order undo keeps
// to that.
#include "presentation/circuitparts.h"

#include "presentation/camfiles.h"

namespace {

int load(ObjectRecord** slot, const char* name) {
    *slot = objLoad(name);
    return *slot ? 0 : 1;
}

void release(ObjectRecord** slot) {
    if (*slot) objFree(*slot);
    *slot = nullptr;
}

} // namespace

int CircuitLoadParts::loadSky(const char* name) {
    return load(&sky_, name);
}
void CircuitLoadParts::freeSky() {
    release(&sky_);
}
int CircuitLoadParts::loadHorizon(const char* name) {
    return load(&horizon_, name);
}
void CircuitLoadParts::freeHorizon() {
    release(&horizon_);
}
int CircuitLoadParts::loadCircuitObject(const char* name) {
    return load(&object_, name);
}
void CircuitLoadParts::freeCircuitObject() {
    release(&object_);
}
int CircuitLoadParts::loadCameras(const char* name) {
    return readTrackCameras(name);
}
void CircuitLoadParts::freeCameras() {
    camFreeTrackCameras();
}
int CircuitLoadParts::loadCutLists(const char* name) {
    return readTrackScr(name);
}
void CircuitLoadParts::freeCutLists() {
    camFreeTrackScr();
}
