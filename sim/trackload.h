// TRACKLOAD - loading and unloading a circuit from its folder under TRACKS,
// and the circuit-dependent set-up of a weekend (see trackload.cpp).
#pragma once

#include <cstdint>
#include <string>

// The steps of a circuit load that belong to the layers above the
// simulation: the art objects and the camera files. Each load gets the file
// name and returns 0, or 1 on failure; each free undoes its load.
class TrackLoadParts {
public:
    virtual ~TrackLoadParts() = default;
    virtual int loadSky(const char* name) = 0;
    virtual void freeSky() = 0;
    virtual int loadHorizon(const char* name) = 0;
    virtual void freeHorizon() = 0;
    virtual int loadCircuitObject(const char* name) = 0;
    virtual void freeCircuitObject() = 0;
    virtual int loadCameras(const char* name) = 0;
    virtual void freeCameras() = 0;
    virtual int loadCutLists(const char* name) = 0;
    virtual void freeCutLists() = 0;
};

// The parts LoadTrack uses; nullptr (the start-up state) loads none of them.
void trackSetLoadParts(TrackLoadParts* parts);

// Loads the circuit in home\TRACKS\folder: sky, horizon, geometry, circuit
// object, cameras, the nine driving lines, cut lists and "default.st1". At
// the first failing step shows that step's box, frees the earlier steps in
// reverse order and returns 1; a folder that cannot be entered returns 1
// with errFlag and no box. On success runs trackSessionSetup: 0.
int LoadTrack(const char* folder);
// After a failed LoadTrack: the file of the failing step ("OVAL.trk",
// "*.lp" for the driving lines); empty otherwise.
const std::string& trackLoadFailedFile();
// Frees what LoadTrack loaded, in reverse order.
void UnloadTrack();
// Enters circuit n's folder and reads its information and records files:
// 0, or 1 when the folder or the information file fails. errFlag is clear
// afterwards.
int trackLoadInfo(int n);
// The weekend values that follow from the loaded circuit: the weather (in a
// championship the set of the races run less one), the player's pit-box
// window and pit crew, the race laps, a cleared finish-up flag and the lap
// length speeds are measured over.
void trackSessionSetup();
// The lap length lap times are turned into speeds over: on a timed circuit
// (track type 4) the lap length, else the lap along the line 90000 units
// beyond the first section's reference line; the lap length while no
// circuit is set up.
int32_t trackSpeedLapLength();
