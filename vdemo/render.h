// The render pipeline: one frame of a prepared scene into the back buffer.
// For every active view the instance trees are walked (children, siblings,
// then the instance, matrices concatenated), what moved or what the light
// changed is relit, each piece is tested against the view, the visible
// pieces go to camera space, back faces are removed, the polygons are
// clipped against the view's planes, projected, collected into the scene's
// sorted list (far to near by 1/z, then a refinement for polygons that cut
// each other) and handed to the driver's drawPolygons. The renderer
// allocates nothing once warmed up: the scene's work buffers
// are sized at preparation, and a polygon that would overrun a clip list or
// the projected vertices is dropped.
//
// Vertices at or behind the camera never reach the projection: a vertex
// whose camera z lies above -kNearLimit is clipped like one outside the near
// plane, and screen positions are clamped before they become integers.
#pragma once

#include "vdemo/scene.h"

inline constexpr float kNearLimit = 1e-3f;

// Draws the scene; the seconds since the last frame on the renderer's
// timer slot (-1), by which the animations advance. A scene without
// animations reads no timer and gives 0.
float RenderScene(Scene* scene);
// Shows the back buffer: the driver's page flip, or in the VGA and VESA
// modes a copy of the first active view's window into the front buffer.
void PresentScene(Scene* scene);

// Clips the polygon in `in` (count vertices) against the view's first
// `planes` planes and the near limit, alternating with `spare`: the list
// that holds the result (in or spare), *count its length, 0 when nothing is
// left or a list would overrun kClipVertices.
ClipVertex* ClipPolygon(const View* view, int32_t planes, ClipVertex* in, ClipVertex* spare, int32_t* count);
