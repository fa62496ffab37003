// EFFECTART - the particles' objects from the home tree's "EFFECTS" folder
// and a particle drawn with them (see effectart.cpp).
#pragma once

#include "presentation/particles.h"

// Loads "smoke.3do" (items 0-20, one per animation frame), "dust.3do"
// (0-20), "flame.3do" (0) and "sparks.3do" (0-4) from EFFECTS and empties
// the pool; back in the home folder after. 0, or errFlag with nothing kept
// when a file is missing or refused.
int loadEffects();
void effectFree();
// Draws a particle of the draw copy at its pose in the current view: its
// kind's object at its frame's item, a loose wheel as the slow front wheel
// of its tyre maker, a loose part as the part's damaged model. A frame out
// of its kind's range shows the kind's error text instead.
void effectDrawParticle(const ParticleDraw& p);
