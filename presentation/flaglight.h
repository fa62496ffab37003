// FLAGLIGHT - the animated flag light at the top centre of the race screen:
// a new flag shown to the player restarts its animation from the cockpit
// roll's frames; yellow and black settle into a steady loop after their
// first blinks, green, white and chequered end after 90 simulation ticks
// (see flaglight.cpp).
//
// State: the flag last seen, the frame and tick counters of its animation.
// Main thread only; the flag is read in the frame's held section, where the
// light also tells race control whether it animates (flagNoteLightAnimating).
#pragma once

#include <array>
#include <cstdint>

// The light idle, no flag seen (race start).
void hudResetFlagState();
// Picks the light's position for the resolution.
void hudSetFlagLightPosition(bool high);
// The flag shown and the simulation tick, in the frame's held section; race
// control learns whether the light animates.
void hudFlagLightSnapshot();
// Every frame: a new flag restarts the animation; while it runs its frame is
// drawn and it moves on.
void hudDrawFlagLight();

// The light's words in saved games: ticks since the animation started, a
// buffer count (not kept: 0), the frame counter, animating, finished (the
// animation has ended, or, while animating, a yellow or black flag's blinks
// are over and its steady loop runs). Setting them takes the flag shown as
// seen and lets a restored animation run on where it was, a steady loop
// steady.
std::array<int32_t, 5> hudFlagLightWords();
void hudSetFlagLightWords(const std::array<int32_t, 5>& words);

// The animation's step of one frame: the sprite to draw (-1 none) for the
// state, its frame counter f and the simulation ticks t since it started;
// state and f move on as the light does.
int32_t flagLightStep(int32_t& state, int32_t& f, int32_t t);
