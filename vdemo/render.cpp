// Drawing a frame (see render.h).
#include "vdemo/render.h"

#include "platform/vlib/vlib.h"
#include "vdemo/engine.h"
#include "vdemo/view.h"

namespace {

// A 6-bit palette entry as 5-6-5.
uint16_t paletteToRgb565(const uint8_t* entry) {
    return static_cast<uint16_t>((entry[0] & 0x3E) << 10 | entry[1] << 5 | entry[2] >> 1);
}

} // namespace

int32_t RenderScene(Scene* scene) {
    const EngineContext& c = engineContext();
    for (View* view = scene->views; view; view = view->next) {
        if (!(view->flags & kViewActive)) continue;
        if (view->flags & kViewClear) {
            const uint8_t* palette = c.screenPalette;
            const int32_t index = view->background & 0xFF;
            vlibClear(kVlibBack, palette ? paletteToRgb565(palette + 3 * index) : 0);
        }
        forEachInstance(scene->freeInstances, [&](Instance* instance) {
            if (instance->instFlags & kInstHidden) return;
            if (c.frameCallback) c.frameCallback(instance, 0);
            if (c.frameCallback) c.frameCallback(instance, 1);
        });
    }
    return 0;
}

void PresentScene(Scene*) {
    vlibFlip();
}
