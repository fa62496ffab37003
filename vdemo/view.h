// Views: where the scene is seen from - the camera's position and angles,
// its field of view, window, depth range, background and lights. So far the
// fields the demo sets and the aim at a point; the projection and the light
// levels belong to the render side and are not here yet.
#pragma once

#include <cstdint>

struct Scene;

enum ViewFlag : int32_t {
    kViewLightsChanged = 1,
    kViewClear = 2,
    kViewActive = 8,
};

struct View {
    int32_t flags;
    float zoom;
    float nearZ, farZ;
    int32_t background;
    char name[12];
    float fovX, fovY;
    int32_t width, height, centreX, centreY;
    float ambient, directional;
    float lightDir[3];
    float depthNear, depthFar;
    float position[3];
    float angles[3]; // pitch, yaw, roll
    View* next;
};

// A new view attached at the end of the scene's views; null when short of memory.
View* CreateView(Scene* scene);
// The light direction, normalised (a zero vector is kept).
void ViewSetLight(View* view, float x, float y, float z);
// Turns the view toward the point: pitch and yaw replaced, roll kept; a
// point at the view's own position keeps the angles.
void ViewAimAt(View* view, float x, float y, float z);
