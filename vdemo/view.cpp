// Views (see view.h).
#include "vdemo/view.h"

#include "vdemo/engine.h"
#include "vdemo/scene.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees in one radian. The fields of view arrive in radians, while fovXDeg and fovYDeg hold
// degrees.
constexpr float kDegrees = 57.29577951f;

// Divides half the window by the tangent of the half angle and drops the fraction: 640 pixels wide
// with a tangent of 0.75 gives 426, not 426.67. Both tangents must be set and non-zero before the
// call.
void computeScales(View* view) {
    view->scaleX = std::trunc((float(view->windowWidth) / 2) / view->tanHalfX);
    view->scaleY = std::trunc((float(view->windowHeight) / 2) / view->tanHalfY);
}

float unitClamp(float value) {
    return value > 1.0f ? 1.0f : value >= 0.0f ? value : 0.0f; // NaN fails both tests
}

// Every transformed vertex's lighting word cleared: everything is lit anew.
void relightAll(Scene* scene, View* view) {
    view->viewFlags |= kViewLightsChanged;
    forEachSceneInstance(scene, [](Instance* instance) {
        for (ObjectPiece* piece = instance->object; piece; piece = piece->next) {
            const int32_t n = objInt(piece, kObjVertexCount);
            // Word 7 holds flag bits stored as a float. Zeroing it also drops the 32 that
            // OmniLightApply sets.
            for (int32_t i = 0; i < n; ++i) objSetVec(piece, kObjXformVertices, i, 7, 0);
        }
    });
}

} // namespace

// The new view starts with an identity matrix and zoom 1. nextView is not written here, so the
// walk that appends a later view relies on EngineAlloc's block arriving zeroed.
View* CreateView(Scene* scene) {
    auto* view = static_cast<View*>(EngineAlloc(sizeof(View)));
    if (!view) {
        SetLastError(3, "Could not allocate for view\n");
        return nullptr;
    }
    view->viewFlags = kViewActive;
    view->zoom = 1.0f;
    for (int i = 0; i < 3; ++i) view->viewMatrix[i][i] = 1.0f;
    view->viewTranslation[3] = 1.0f;
    // Walking the address of the link rather than the view lets an empty chain take the same path
    // as a full one.
    View** at = &scene->views;
    while (*at) at = &(*at)->nextView;
    *at = view;
    return view;
}

// The translation is the offset position taken through the current matrix, so the angles must be
// set first. ViewToCamera therefore yields (p + position) x viewMatrix, and the world point at
// -position lands on the camera's origin.
void ViewSetPosition(float x, float y, float z, View* view) {
    const float p[3] = {x + view->positionOffset[0], y + view->positionOffset[1], z + view->positionOffset[2]};
    for (int i = 0; i < 3; ++i) {
        view->position[i] = p[i];
        view->viewTranslation[i] =
            p[0] * view->viewMatrix[0][i] + p[1] * view->viewMatrix[1][i] + p[2] * view->viewMatrix[2][i];
    }
    view->viewTranslation[3] = 1.0f;
}

// Row r of the matrix is world axis r in camera space. Zero angles give the identity, and b = pi/2
// alone takes world +x to camera -z, straight ahead. The translation is left as it was, so a
// position call has to follow.
void ViewSetAngles(float a, float b, float c, View* view) {
    const float f = a + view->angleOffset[0], g = b + view->angleOffset[1], h = c + view->angleOffset[2];
    // Kept with the sign flipped; ViewAimAt flips the roll back when it reads it.
    view->viewAngles[0] = -f;
    view->viewAngles[1] = -g;
    view->viewAngles[2] = -h;
    const float sf = std::sin(f), cf = std::cos(f), sg = std::sin(g), cg = std::cos(g), sh = std::sin(h),
                ch = std::cos(h);
    const float rows[3][3] = {{cg * ch - sf * sg * sh, sf * ch * sg + cg * sh, -sg * cf},
                              {-sh * cf, ch * cf, sf},
                              {ch * sg + sf * cg * sh, sg * sh - sf * cg * ch, cg * cf}};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) view->viewMatrix[r][k] = rows[r][k];
        view->viewMatrix[r][3] = 0;
    }
}

// Taking the position offset off here cancels the one ViewSetPosition adds, so the view ends
// exactly at x, y, z. The angle offsets still apply.
void ViewPlace(float x, float y, float z, float a, float b, float c, View* view) {
    ViewSetAngles(a, b, c, view);
    ViewSetPosition(x - view->positionOffset[0], y - view->positionOffset[1], z - view->positionOffset[2], view);
}

void ViewAimAt(float x, float y, float z, View* view) {
    float d[3] = {view->position[0] - x, view->position[1] - y, view->position[2] - z};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0)) return; // at the target: no direction to turn to
    for (float& e : d) e /= length;
    // Rounding in the division can leave d[1] just beyond 1, where asin would return NaN.
    const float pitch = std::asin(std::clamp(d[1], -1.0f, 1.0f));
    // atan2 measures from +x, but yaw 0 looks down -z. For d = (0, 0, -1) it gives -pi/2, and the
    // added quarter turn brings yaw to 0.
    const float yaw = std::atan2(d[2], d[0]) + 1.570796326794896f;
    const float roll = view->viewAngles[2];
    view->viewAngles[0] = pitch;
    view->viewAngles[1] = -yaw;
    ViewPlace(view->position[0] - view->positionOffset[0], view->position[1] - view->positionOffset[1],
              view->position[2] - view->positionOffset[2], -pitch, yaw, -roll, view);
    view->fovXDeg /= view->zoom;
    view->fovYDeg /= view->zoom;
}

// The near and far planes copy nearDist and farDist as they stand, so those must be set before
// this call.
void ViewSetFov(float hfov, float vfov, View* view) {
    view->fovXDeg = hfov * kDegrees;
    view->fovYDeg = vfov * kDegrees;
    view->tanHalfX = std::tan(hfov * 0.5f);
    view->tanHalfY = std::tan(vfov * 0.5f);
    computeScales(view);
    const float s = std::sin(hfov * 0.5f), c = std::cos(hfov * 0.5f);
    const float s2 = std::sin(vfov * 0.5f), c2 = std::cos(vfov * 0.5f);
    // The normals point out of the visible volume, and the four side planes pass through the
    // camera, hence d = 0. With a 90 degree hfov, the point x = -2, z = -1 gives 0.707 x (2 - 1) >
    // 0 on the left plane, so it is outside.
    const float planes[6][4] = {{-c, 0, s, 0},  {c, 0, s, 0},  {0, c2, s2, 0},
                                {0, -c2, s2, 0}, {0, 0, 1, -view->nearDist}, {0, 0, -1, view->farDist}};
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 4; ++k) view->planes[p][k] = planes[p][k];
}

void ViewSetWindow(int32_t w, int32_t h, int32_t cx, int32_t cy, View* view) {
    const EngineContext& c = engineContext();
    view->windowWidth = std::min(std::max(w, 0), c.screenWidth);
    view->windowHeight = std::min(std::max(h, 0), c.screenHeight);
    view->windowCentreX = cx;
    view->windowCentreY = cy;
    // The middle of pixels 0 to 639 is 319.5, half a pixel before cx = 320.
    view->centreX = float(cx) - 0.5f;
    view->centreY = float(cy) - 0.5f;
    // Without a field of view there is nothing to divide by; ViewSetFov computes the scales later,
    // so the two calls can come in either order.
    if (view->tanHalfX > 0 && view->tanHalfY > 0) computeScales(view);
    view->windowLeft = cx - (w >> 1);
    view->windowTop = cy - (h >> 1);
}

void ViewSetLightDir(float x, float y, float z, View* view) {
    view->viewFlags |= kViewLightsChanged;
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero vector keeps factor 1 instead of dividing by zero. ViewLightLevel then finds a dot
    // product of 0 and returns the ambient level alone.
    const float f = length > 0 ? 1.0f / length : 1.0f;
    view->lightDir[0] = x * f;
    view->lightDir[1] = y * f;
    view->lightDir[2] = z * f;
}

void ViewSetAmbient(Scene* scene, View* view, float value) {
    view->ambient = unitClamp(value);
    relightAll(scene, view);
}

void ViewSetDirectional(Scene* scene, View* view, float value) {
    view->directional = unitClamp(value);
    relightAll(scene, view);
}

// Depths are negated because visible points have negative z. Near 10 and far 110 give -10, -110
// and a scale of 0.01; the two must differ, or the scale is infinite.
void ViewSetDepthRange(float nearZ, float farZ, View* view) {
    view->depthNear = -nearZ;
    view->depthFar = -farZ;
    view->depthScale = 1.0f / std::fabs(-farZ + nearZ);
}

// With maximum 200, ambient 0.25 and directional 0.5, a dot product of 0.5 gives 100, and a normal
// facing away gives 50. The two intensities can add up to more than 1, so the result is clamped.
int32_t ViewLightLevel(const View* view, const float* n, int32_t maximum) {
    const float i = n[0] * view->lightDir[0] + n[1] * view->lightDir[1] + n[2] * view->lightDir[2];
    const float level = i <= 0 ? float(maximum) * view->ambient : float(maximum) * (view->ambient + view->directional * i);
    return std::clamp(int32_t(std::lround(level)), 0, maximum);
}

// out must not be the same array as p, since p is read again after out[0] is written.
void ViewToCamera(const View* view, const float* p, float* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = p[0] * view->viewMatrix[0][i] + p[1] * view->viewMatrix[1][i] + p[2] * view->viewMatrix[2][i] +
                 view->viewTranslation[i];
}

int32_t OmniLightLevel(const OmniLight* light, float h, int32_t maximum) {
    // Passing this test means outerRadius exceeds innerRadius, so the divisor below is positive. A
    // NaN distance gives 0.
    if (!(h > light->innerRadius && h < light->outerRadius)) return 0;
    // Radii 10 and 110 with maximum 100 give 40 at h = 60. From h = 100 to 110 the value is
    // negative and the clamp makes it 0.
    const float level = float(maximum) * (1.0f - h / (light->outerRadius - light->innerRadius));
    return std::clamp(int32_t(std::lround(level)), 0, maximum);
}

void OmniLightApply(const OmniLight* light) {
    const int32_t maximum = engineContext().shadeMax > 0 ? engineContext().shadeMax : 255;
    const float* at = light->omniPosition;
    for (int32_t k = 0; k < light->instanceCount; ++k) {
        for (ObjectPiece* piece = light->instances[k]->object; piece; piece = piece->next) {
            const int32_t polygons = objInt(piece, kObjPolygonCount);
            for (int32_t i = 0; i < polygons; ++i) {
                const int32_t normal = objAt(piece, kObjPolyNormal, i);
                float facing = 0;
                for (int j = 0; j < 3; ++j) facing += objVec(piece, kObjNormals, normal, j) * at[j];
                // The polygon is lit only when the light lies on the negative side of its plane.
                if (!(facing < -objAtF(piece, kObjPolyPlaneD, i))) continue;
                const int32_t first = objAt(piece, kObjPolyFirstCorner, i);
                for (int32_t c = 0; c < objAt(piece, kObjPolyCornerCount, i); ++c) {
                    const int32_t v = objAt(piece, kObjCorners, first + c);
                    float d2 = 0;
                    for (int j = 0; j < 3; ++j) {
                        const float d = objVec(piece, kObjXformVertices, v, j) - at[j];
                        d2 += d * d;
                    }
                    // The level is added once per corner, so a vertex shared by two lit polygons
                    // receives it twice, up to the maximum.
                    const int32_t omni = std::clamp(
                        objAt(piece, kObjVertexOmni, v) + OmniLightLevel(light, std::sqrt(d2), maximum), 0, maximum);
                    objSetAt(piece, kObjVertexOmni, v, omni);
                    // Rebuilt from the vertex's own light plus the omni total, so repeated passes
                    // do not add the base light again.
                    objSetAt(piece, kObjVertexShade, v, std::clamp(objAt(piece, kObjVertexLight, v) + omni, 0, maximum));
                    // The flags go through an integer because a bit cannot be set in a float;
                    // setting 32 again changes nothing.
                    const int32_t flags = int32_t(objVec(piece, kObjXformVertices, v, 7));
                    objSetVec(piece, kObjXformVertices, v, 7, float(flags | 32));
                }
            }
        }
    }
}
