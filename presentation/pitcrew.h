// PITCREW - the pit crew at the player's pit box: its object ("pits.3do" of
// the OBJS folder, an item per pit side) and its entry in the frame's object
// list (see pitcrew.cpp).
#pragma once

#include "presentation/objlist.h"

#include <cstdint>

// Loads "pits.3do" from OBJS, back in the home folder after. 0, or errFlag
// when it is missing or has no item per pit side.
int pitCrewLoadArt();
void pitCrewFreeArt();
// Lists the crew in the object list when it is placed at the player's box
// and the viewer at track distance `distance` is within 7,799,999 units of
// the box: 108000 on from the box window's start, on the pit lane.
void pitListCrew(int32_t distance);
// Draws the crew's listed entry in the current view.
void pitDrawCrew(const ObjListItem& item);
