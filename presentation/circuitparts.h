// CIRCUITPARTS - what LoadTrack asks of the drawing side: the sky, horizon
// and circuit objects and the two camera files (see circuitparts.cpp).
#pragma once

#include "graphics/objload.h"
#include "sim/trackload.h"

class CircuitLoadParts final : public TrackLoadParts {
public:
    int loadSky(const char* name) override;
    void freeSky() override;
    int loadHorizon(const char* name) override;
    void freeHorizon() override;
    int loadCircuitObject(const char* name) override;
    void freeCircuitObject() override;
    int loadCameras(const char* name) override;
    void freeCameras() override;
    int loadCutLists(const char* name) override;
    void freeCutLists() override;

    ObjectRecord* sky() const { return sky_; }
    ObjectRecord* horizon() const { return horizon_; }
    ObjectRecord* circuitObject() const { return object_; }

private:
    ObjectRecord* sky_ = nullptr;
    ObjectRecord* horizon_ = nullptr;
    ObjectRecord* object_ = nullptr;
};
