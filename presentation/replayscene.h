// REPLAYSCENE - one replay picture: the published frame of playback drawn
// through the race view from the replay camera (see replayscene.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/imagebuf.h"
#include "presentation/raceview.h"
#include "presentation/replayplay.h"

// True for the cameras mounted on the car's body: the wings, the cockpit,
// the roof and the sides.
bool replayCameraOnCarBody(int32_t cameraId);
// True for the cameras inside the car's body: in the cockpit and on the
// roof, which see the followed car around them.
bool replayCameraInCar(int32_t cameraId);
// The race view's field for a frame seen from a view: the cars that can be
// drawn (not padding, naming a car record, on the lap and on the track),
// and the index of the followed car when the camera sits on it (else -1).
int32_t replaySceneField(const ReplayRenderFrame& frame, const ReplayViewState& view, int32_t lap,
                         std::vector<RaceViewCar>* field);
// The particles of a frame as the race view draws them (those off the lap
// left out), at their recorded track position and height.
void replaySceneParticles(const ReplayRenderFrame& frame, int32_t lap, std::vector<ParticleDraw>* particles);
// Draws the published frame into the current frame buffer: sky and horizon,
// the circuit and every car and particle of the frame where it stands, seen
// from the published camera; the followed car is left out when the camera
// sits on it, and drawn around the camera when that is in the cockpit or on
// the roof. Nothing without frames.
void replayDrawScene();
// The race stamps a frame's flag bits stand for, in drawing order: green
// (bit 1), yellow (bit 0), white (bit 2), chequered (bit 3).
std::vector<int32_t> replayFlagStamps(uint8_t flagBits);
// Stamps the published frame's flags at the top left of the target (y 5 in
// the 640x480 race screen mode, else 2); nothing while the race stamps are
// not loaded.
void replayDrawFlagLight(const ImageBuffer& target);
