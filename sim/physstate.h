// What the physics modules share among themselves (physics.cpp,
// physinit.cpp): the posting of messages and effects, the sound block and
// the view write.
#pragma once

#include <cstdint>

#include "sim/physics.h"

void physPost(int32_t messageId);
void physPostFailureText(const char* text);
PlayerSoundBlock& physSoundMutable();
// The player's pose into the live ViewState.
void physWriteView();
