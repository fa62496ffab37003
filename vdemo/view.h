// Views: where the scene is seen from - the camera's position and
// orientation (its matrix and translation), field of view and projection
// scales, window on the screen, depth range, the six clip planes in camera
// space, the background, and the light as seen through it (one directional
// light with ambient and directional intensities); and the omni lights,
// points that light chosen instances.
//
// Camera space: a world point p goes to p x viewMatrix + viewTranslation;
// the camera looks down -z, so visible points have negative z. A point lies
// outside a plane when n . p > d. Views come from EngineAlloc and are freed
// with their scene.
#pragma once

#include <cstdint>

struct Instance;
struct Scene;

enum ViewFlag : uint8_t {
    kViewLightsChanged = 1,
    kViewClear = 2,
    kViewAllGroups = 4,
    kViewActive = 8,
    kViewMirror = 16,
};

enum ViewPlaneIndex : int32_t { kPlaneLeft, kPlaneRight, kPlaneTop, kPlaneBottom, kPlaneNear, kPlaneFar };

struct View {
    float nearDist, farDist;
    float scaleX, scaleY;
    float centreX, centreY;
    float tanHalfX, tanHalfY;
    float position[3];
    float viewAngles[3];
    float positionOffset[3];
    float angleOffset[3];
    int32_t windowWidth, windowHeight;
    int32_t windowCentreX, windowCentreY;
    int32_t windowLeft, windowTop;
    float fovXDeg, fovYDeg;
    float zoom;
    int32_t background;
    uint8_t viewFlags;
    char viewName[12];
    float ambient, directional;
    float depthNear, depthFar, depthScale;
    float lightDir[3];
    float planes[6][4]; // normal, d
    float viewMatrix[3][4];
    float viewTranslation[4];
    View* nextView;
};

// A light at a point adding to the vertex levels of chosen instances: full
// at the light, falling off to nothing at outerRadius - innerRadius, and
// only between the two radii.
struct OmniLight {
    int32_t omniFlags; // bit 0 on
    float innerRadius, outerRadius;
    float omniPosition[3];
    int32_t instanceCount;
    Instance** instances;
};

// A new view (flags 8, active) at the end of the scene's chain; null, with
// "Could not allocate for view\n", when short of memory.
View* CreateView(Scene* scene);

void ViewSetPosition(float x, float y, float z, View* view);
void ViewSetAngles(float a, float b, float c, View* view);
// The angles, then the position.
void ViewPlace(float x, float y, float z, float a, float b, float c, View* view);
// Turns the view toward the point: pitch and yaw replaced, roll kept; a
// point at the view's own position keeps the angles.
void ViewAimAt(float x, float y, float z, View* view);
// Fields of view in radians: the scales, the tangents and the planes.
void ViewSetFov(float hfov, float vfov, View* view);
// The window, its size clamped to the screen; the scales follow.
void ViewSetWindow(int32_t w, int32_t h, int32_t cx, int32_t cy, View* view);
// The light direction, normalised (a zero vector is kept); relights.
void ViewSetLightDir(float x, float y, float z, View* view);
// Intensities clamped to 0 .. 1 (NaN gives 0); everything is relit.
void ViewSetAmbient(Scene* scene, View* view, float value);
void ViewSetDirectional(Scene* scene, View* view, float value);
void ViewSetDepthRange(float nearZ, float farZ, View* view);

// The light level of a unit normal: 0 .. maximum.
int32_t ViewLightLevel(const View* view, const float* normal, int32_t maximum);
// What the light adds at a distance h from it: 0 .. maximum.
int32_t OmniLightLevel(const OmniLight* light, float h, int32_t maximum);
// Adds the light's levels to the corners of its instances' polygons whose
// plane has the light behind it, and sets those vertices' shades.
void OmniLightApply(const OmniLight* light);
// The world point in camera space.
void ViewToCamera(const View* view, const float* world, float* camera);
