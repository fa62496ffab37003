// Animated textures: a texture name whose polygons show one of several
// frames, stepping through a table of frame numbers at a fixed rate. The
// frames are texture maps loaded by preparation from the archives
// ("base00", "base01", ... members) or from loose files in a folder. A
// polygon showing an animation holds in its polyTexture the animation's
// index (bits 0-15) and its own signed step (bits 16-31); the step moves on
// when the renderer asks and the animation's time is due:
// - kAnimHold plays to the last step and holds there;
// - kAnimBackAndForth runs to the last step and back (negative steps run back);
// - kAnimOnceThenHide plays once, then hides the polygon's instance and
//   marks the polygon finished (polyState bit 2);
// - any other type repeats from step 0.
// The records belong to their scene (scene.h), which frees them.
#pragma once

#include "vdemo/mas.h"
#include "vdemo/picture.h"

#include <cstdint>

struct Instance;
struct ObjectPiece;
struct Scene;

enum AnimType : int32_t { kAnimHold = 1, kAnimBackAndForth = 2, kAnimOnceThenHide = 3 };

struct AnimTexture {
    TextureMap* frames; // frameCount maps
    char animName[16];  // the texture name the polygons use
    char baseName[36];  // the frames' name without the frame number
    int32_t frameCount;
    int32_t* frameTable; // steps frame numbers
    int32_t steps;
    int32_t animType;
    float frameTime; // seconds a step
    float elapsed;
};

// Frame i from the member base + "%.2d" (+ ".BTM", ".PCX" or ".BMP"):
// 0, -1, or -2 when the archive lacks a frame.
int32_t AnimFramesFromMas(AnimTexture* anim, MasArchive* archive);
// Frame i from the loose file folder/base + "%.2d" (+ ".PCX", ".BMP" or ".BTM").
int32_t AnimFramesFromFiles(AnimTexture* anim, const char* folder);

// After each frame: an animation whose step was due starts its next
// interval, any other adds the seconds; resident textures grow idler.
void AnimAdvance(Scene* scene, float seconds);
// The frame the polygon shows; with step set and the animation due, the
// polygon's step moves on by the animation's type. Null for a polygon
// that names no animation of the scene.
TextureMap* AnimFrameTexture(Scene* scene, Instance* instance, ObjectPiece* piece, int32_t polygon, bool step);
// The step a polygon of the animation starts at.
int32_t AnimFirstStep(const AnimTexture& anim);
