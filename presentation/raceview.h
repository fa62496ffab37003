// RACEVIEW - one circuit with a field of cars, drawn as the race view: sky
// and horizon around the eye, then the track through the draw list with the
// cars in the moving-object windows of its pieces (see raceview.cpp).
#pragma once

#include "presentation/particles.h"
#include "sim/track.h"
#include "sim/trackload.h"
#include "support/fxmath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RaceViewCar {
    int32_t distance; // track units, wrapping at the lap
    int32_t lateral;
    int32_t speed; // track units per frame of live view; the wheels' speed band
    int32_t paint; // item of the car set
    uint32_t damage; // the damage word: damaged parts draw broken or missing
    int32_t tyreMaker;
    int32_t heading = 0; // binary angle, relative to the track's direction
    uint32_t wheelAngle = 0; // the wheels' turn about their axles
    int32_t steerAngle = 0; // the front wheels' steering
    int32_t height = 0; // raised above its place on the road (the air jack's lift)
    std::array<int32_t, 2> rideStep{}; // the front wheels' suspension travel (the player's car)
};

// Loads TRACKS/<track>/ (geometry, circuit, sky and horizon objects), the
// car set from CARS/CARS95 and the effects of the home tree the file layers
// are set on, and places `cars` cars on a two-abreast grid ahead of the
// start line, with the pace car a row ahead of the pole (entry `cars`).
// false, with the reason, when something is missing or refused.
bool raceviewLoad(const std::string& track, int32_t cars, std::string* error);
void raceviewUnload();

// The view's steps of the game's circuit load (LoadTrack): the sky, the
// horizon and the circuit object into the view, the camera files into the
// cameras. Sets the 640x480 frame the textures are bound for.
TrackLoadParts& raceviewTrackParts();
// The car set of CARS\CARS95 for the view's cars and the particles'
// objects of EFFECTS; false with the reason.
bool raceviewLoadCarSet(std::string* error);

// Sets up the 640x480 display with the art palette on the given back end;
// the first present after this takes the frame buffer.
bool raceviewOpenDisplay(int32_t backEnd, std::string* error);
// The same in a race screen mode of display.h (RACE_MODE_LOW: 320x200).
bool raceviewOpenDisplayIn(int32_t mode, int32_t backEnd, std::string* error);
void raceviewCloseDisplay();

// Draws the view from track position (distance, lateral) at eye height above
// the road, looking along the track (heading relative to it), into the
// current frame buffer.
void raceviewDrawFrame(int32_t distance, int32_t lateral, int32_t heading);
enum RaceViewKind : int32_t { kRaceViewCockpit, kRaceViewChase, kRaceViewTv1, kRaceViewTv2 };
// Draws the view that follows a car of the field: from its cockpit, the
// chase camera behind it, or the television camera of the first or second
// cut list that covers its stretch. The chase camera turns smoothly after
// the car from frame to frame; the television view cuts as the car moves on.
void raceviewDrawView(RaceViewKind view, int32_t car, int32_t heading);
// The camera of a chase or television view of a car, moved on as a frame of
// that view moves it: the eye's pose and the view angle.
void raceviewViewCamera(RaceViewKind view, int32_t car, WorldPose* eye, BinaryAngle* viewAngle);
// Draws the view from the cockpit of a car of the field, looking the way
// the car points turned on by `heading`; its own body is not drawn (the eye
// sits inside it), only its front wheels where the body stands them (rolling,
// steered, bobbing with their ride-height steps; knocked askew or gone as
// damaged) and its broken front.
void raceviewDrawCockpit(int32_t car, int32_t heading);
// Draws the field from a camera standing anywhere, through a view of the
// given angle, leaving out car `leftOut` of the field (-1: none), the one
// the camera sits on.
void raceviewDrawFromCamera(const WorldPose& eye, BinaryAngle viewAngle, int32_t leftOut);
// Draws car `car` of the field around an eye at (x, y, z) of the car's own
// frame looking along it: the car a camera on its body sits in, drawn over
// the picture of raceviewDrawFromCamera.
void raceviewDrawCarAround(int32_t car, int32_t x, int32_t y, int32_t z);
// The cockpit position of a car.
void raceviewCarEye(int32_t car, int32_t* distance, int32_t* lateral);
// Moves every car on by its speed.
void raceviewStepCars();

std::vector<RaceViewCar>& raceviewCars();
// The particles the view draws (the field's: the effects' draw copy).
std::vector<ParticleDraw>& raceviewParticles();
int32_t raceviewLapLength();
// The circuit's palette (its "sunny.pcx"): 768 bytes of 6-bit components.
const uint8_t* raceviewPalette();

// The live session's field: in the frame's held section the snapshot of
// every car is taken, and the frame draws the view that follows the car in
// slot eyeSlot with the other cars where that snapshot has them. The
// cockpit looks the way the car points, turned on by `heading`.
void raceviewTakeFieldSnapshot();
void raceviewDrawField(RaceViewKind view, int32_t eyeSlot, int32_t heading);
// Puts the car of a slot where its driver's own pose has it (the player's
// physics), over what the snapshot took.
void raceviewPlaceFieldCar(int32_t slot, int32_t distance, int32_t lateral, int32_t heading);
// Draws the whole field of the snapshot from a camera standing anywhere
// (the game's chase camera), through a view of the given angle.
void raceviewDrawFieldFrom(const WorldPose& eye, BinaryAngle viewAngle);
// The track distance of the car in the slot in that snapshot, -1 when absent.
int32_t raceviewFieldDistance(int32_t slot);
// Its track position in that snapshot; false when it is absent.
bool raceviewFieldPosition(int32_t slot, int32_t* distance, int32_t* lateral);
