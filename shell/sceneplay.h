// SCENEPLAY - the end-of-race scenes as the game plays them: the scenes of
// a kind drawn one after another into the open race display, each shown
// until a key or mouse button is pressed, the kind's sound playing over
// them (see sceneplay.cpp).
#pragma once

#include <cstdint>

// Plays the scenes of kind (presentation/endscene.h: 0 the tow truck, 1 the
// finish line, 2 victory lane, 3 the champion) for the player's car in
// playerSlot; then the screen is black. The race display must be open.
void gamePlayEndScene(int32_t kind, int32_t playerSlot);
