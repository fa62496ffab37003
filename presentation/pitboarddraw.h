// PITBOARDDRAW - the pit board drawn over the 3D view in the top right
// corner of the race screen, in either resolution: the shown page's title
// while its hold lasts, the box darkened through the board colour table
// (remapGreyTable), and the page's labels and values in font 3 from the
// frame's draw copy (see pitboarddraw.cpp).
//
// State: the change mark (ROL/PITBRD.ROL, HPITBRD.ROL at 640x480), loaded
// with the race art and freed with it, and the layout of the race screen
// mode. Main thread.
#pragma once

#include <cstdint>

#include "graphics/fbprim.h"

// Loads the change mark of the race screen mode; 0, or 1 with errFlag.
int32_t pitBoardLoadArt();
void pitBoardFreeArt();
// The shown page over the current drawing target, drawn in full.
void pitBoardDraw();
// The box the board draws in (the title band below the body).
GfxRect pitBoardRect();
