// Views (see view.h).
#include "vdemo/view.h"

#include "vdemo/engine.h"
#include "vdemo/scene.h"

#include <cmath>

View* CreateView(Scene* scene) {
    auto* view = static_cast<View*>(EngineAlloc(sizeof(View)));
    if (!view) {
        SetLastError(3, "Could not allocate for view\n");
        return nullptr;
    }
    View** at = &scene->views;
    while (*at) at = &(*at)->next;
    *at = view;
    return view;
}

void ViewSetLight(View* view, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    const float f = length > 0 ? 1.0f / length : 1.0f;
    view->lightDir[0] = x * f;
    view->lightDir[1] = y * f;
    view->lightDir[2] = z * f;
}

void ViewAimAt(View* view, float x, float y, float z) {
    const float dx = view->position[0] - x, dy = view->position[1] - y, dz = view->position[2] - z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0) return;
    view->angles[0] = std::asin(dy / length);
    view->angles[1] = std::atan2(dx, dz);
}
