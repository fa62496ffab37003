// Drawing a frame: every active view of the scene is cleared to its
// background when it asks to be, and every instance that is not hidden is
// passed to the frame callback before and after its polygons. The pipeline
// that transforms, lights, clips, sorts and draws the polygons on the board
// is not here yet: the frame shows the background and the 2D pictures.
#pragma once

#include "vdemo/scene.h"

// Draws the scene into the back buffer. 0.
int32_t RenderScene(Scene* scene);
// Shows the back buffer (the board's page flip).
void PresentScene(Scene* scene);
