// Animated textures (see anim.h).
#include "vdemo/anim.h"

#include "vdemo/engine.h"
#include "vdemo/instance.h"
#include "vdemo/scene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Loads the frames in order and stops at the first failure, returning the loader's own code. If
// frame 3 fails, the bitmaps of frames 0 to 2 are freed here; the frames array itself stays.
template <typename Load>
int32_t loadFrames(AnimTexture* anim, Load&& load) {
    if (!anim->frames || anim->frameCount <= 0) return -1;
    for (int32_t i = 0; i < anim->frameCount; ++i) {
        char name[48];
        // Base "fire" and frame 7 give "fire07". At most 35 characters and two digits fit the
        // buffer; frame 100 takes number 00 again.
        std::snprintf(name, sizeof name, "%.35s%.2d", anim->baseName, int(i % 100));
        const int32_t result = load(&anim->frames[i], name);
        if (result != 0) {
            for (int32_t k = 0; k < i; ++k) FreeBitmapPixels(&anim->frames[k].bitmap);
            return result;
        }
    }
    return 0;
}

} // namespace

int32_t AnimFramesFromMas(AnimTexture* anim, MasArchive* archive) {
    return loadFrames(anim, [&](TextureMap* out, const char* name) { return TextureFromMas(out, name, archive); });
}

int32_t AnimFramesFromFiles(AnimTexture* anim, const char* folder) {
    // Without a folder no slash is added, as "/name" would point at the root.
    const std::string prefix = *folder ? std::string(folder) + "/" : std::string();
    return loadFrames(anim, [&](TextureMap* out, const char* name) {
        return TextureFromFile(out, (prefix + name).c_str());
    });
}

void AnimAdvance(Scene* scene, float seconds) {
    for (int32_t i = 0; i < scene->animCount; ++i) {
        AnimTexture& a = scene->anims[i];
        // A due animation stays due until this call, so all polygons drawn in between can step.
        // With 0.12 elapsed of 0.10, about 0.02 carries over.
        if (a.elapsed >= a.frameTime) a.elapsed -= a.frameTime;
        else a.elapsed += seconds;
    }
    for (int32_t level = 0; level < sceneTextureLevels(scene); ++level) {
        Bitmap& b = sceneTextureAt(scene, level)->bitmap;
        if (b.bitmapFlags & 1) b.idleTime += seconds;
    }
}

int32_t AnimFirstStep(const AnimTexture& anim) {
    return anim.animType == kAnimOnceThenHide ? -1 : 0;
}

TextureMap* AnimFrameTexture(Scene* scene, Instance* instance, ObjectPiece* piece, int32_t polygon, bool step) {
    const uint32_t word = uint32_t(objAt(piece, kObjPolyTexture, polygon));
    const int32_t index = int32_t(word & 0xFFFF);
    if (index >= scene->animCount) return nullptr;
    AnimTexture& a = scene->anims[index];
    if (a.steps <= 0 || a.frameCount <= 0) return nullptr;
    int32_t at = int16_t(word >> 16);
    const int32_t magnitude = std::abs(at);
    // With 4 steps, -2 reads entry 2 and 5 reads entry 1; anything still too large is held at
    // entry 3.
    int32_t entry = magnitude < a.steps ? magnitude : magnitude - a.steps;
    if (entry >= a.steps) entry = a.steps - 1;
    int32_t frame = a.frameTable[entry];
    if (frame < 0 || frame >= a.frameCount) frame = 0;
    // The frame is already chosen, so a step taken here shows from the next call on.
    if (step && a.elapsed >= a.frameTime && at < a.steps) {
        const int32_t last = a.steps - 1;
        switch (a.animType) {
        case kAnimHold: at = at < last ? at + 1 : last; break;
        // With 4 steps this runs 0, 1, 2, 3, -2, -1, 0, so neither end is shown twice.
        case kAnimBackAndForth: at = at == last ? -at + 1 : at + 1; break;
        case kAnimOnceThenHide:
            if (at + 1 < a.steps) {
                ++at;
            } else {
                SetInstanceVisibility(instance, 0, 0);
                // The same value AnimFirstStep gives this type.
                at = -1;
                objSetAt(piece, kObjPolyState, polygon, objAt(piece, kObjPolyState, polygon) | 4);
            }
            break;
        default: at = at < last ? at + 1 : 0; break;
        }
        // The shift keeps the step's low 16 bits: index 5 at step -2 is stored as 0xFFFE0005.
        objSetAt(piece, kObjPolyTexture, polygon, int32_t((word & 0xFFFF) | uint32_t(at) << 16));
    }
    return &a.frames[frame];
}
