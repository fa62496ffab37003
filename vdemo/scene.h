// The scene: everything the engine draws - its views, its groups of
// instances and its free instances with their objects, the texture maps its polygons use, its palette and the
// per-frame work buffers. Created empty, filled by the program, prepared
// once (texture names resolved to textures loaded from the open archives,
// then from loose files in the data folders; the groups' bounds from their
// instances as placed; the work buffers sized from the polygon, corner and
// object totals), and freed whole at the end.
//
// A scene holds at most 256 distinct texture names; preparation refuses
// more with -1. Animated textures and omni lights are added before
// preparation (the demo has none). Everything comes from EngineAlloc, so
// the allocated total is back where it was once FreeScene returns.
#pragma once

#include "vdemo/anim.h"
#include "vdemo/instance.h"
#include "vdemo/picture.h"
#include "vdemo/view.h"

#include <cstdint>
#include <string>

inline constexpr int32_t kSceneMaxTextureNames = 256;
inline constexpr int32_t kClipVertices = 64;

// The renderer's work records (render.h says how they are used).
struct ObjectSortEntry {
    Instance* sortInstance;
    ObjectPiece* sortPiece;
    float sortKey;
};
struct PolySortEntry {
    Instance* sortInstance;
    ObjectPiece* sortPiece;
    int32_t sortPoly; // polygon index in bits 0-15, its projected run in bits 16-31
    float sortKey;
    int16_t boxMinX, boxMaxX, boxMinY, boxMaxY;
    float depthMin, depthMax;
};
struct ClipVertex {
    float x, y, z;
    int32_t shade, depthLevel;
    float u, v;
};
struct ProjVertex {
    int32_t sx, sy; // screen pixels, 16.16
    int32_t shade, depthLevel;
    float invZ, u, v, z;
};

struct Scene {
    uint8_t sceneFlags; // 0x40 sum the totals over the pieces, 0x80 take their maxima
    View* views;
    InstanceGroup* groups;
    Instance* freeInstances;
    int32_t textureCount;
    TextureMap* textures;
    int32_t animCount;
    AnimTexture* anims;
    int32_t omniCount;
    OmniLight* omniLights;
    // The totals preparation found and the work buffers' sizes from them.
    int32_t objectTotal, polygonTotal, cornerTotal;
    int32_t objectBuffer, polygonBuffer, cornerBuffer;
    int32_t sortedCount;
    int32_t objectCount;
    ObjectSortEntry* objectSort;
    PolySortEntry* polySort;
    ClipVertex* clipListA;
    ClipVertex* clipListB;
    int32_t projCount; // projected vertices in use
    int32_t* projIndex; // per sorted polygon its vertex count; with projFirst in one block
    int32_t* projFirst; // and its first projected vertex
    ProjVertex* projVertices;
    uint8_t* palette;
};

// 0, or -1 with "Could not allocate for scene\n".
int32_t CreateScene(Scene** out);
// The object's new instance, last of the free instances; null when short of memory.
Instance* SceneAddInstance(Scene* scene, ObjectPiece* object);
// A new empty group, last of the scene's groups; null when short of memory.
InstanceGroup* SceneAddGroup(Scene* scene);
// The object's new instance, last of the group's; null when short of memory.
Instance* GroupAddInstance(InstanceGroup* group, ObjectPiece* object);
// Calls visit on every instance of the scene: the groups', then the free ones.
template <typename Visit>
void forEachSceneInstance(Scene* scene, Visit&& visit) {
    for (InstanceGroup* g = scene->groups; g; g = g->nextGroup) forEachInstance(g->instances, visit);
    forEachInstance(scene->freeInstances, visit);
}
// An animated texture for the polygons textured `name`: frameCount frames
// named base00, base01, ..., shown by the table of `steps` frame numbers,
// frameTime seconds a step. Added before preparation, which loads the
// frames. 0, or -1 (bad figures, short of memory).
int32_t SceneAddAnimTexture(Scene* scene, const char* name, const char* base, int32_t frameCount,
                            const int32_t* frameTable, int32_t steps, int32_t animType, float frameTime);
// An omni light (on) at the position, lighting the instances (the list is
// copied). 0, or -1 (bad radii, short of memory).
int32_t SceneAddOmniLight(Scene* scene, const float* position, float innerRadius, float outerRadius,
                          Instance* const* instances, int32_t instanceCount);
// 0 or -1 (the last error says why).
int32_t PrepareScene(Scene* scene, uint8_t* palette);
// Frees the scene with its views, instances, objects, textures and buffers. 0.
int32_t FreeScene(Scene* scene);
// The textures a polygon's texture level can name: the scene's textures,
// then every animation's frames in order.
int32_t sceneTextureLevels(const Scene* scene);
TextureMap* sceneTextureAt(const Scene* scene, int32_t level);
// The level of one of those maps, -1 for another.
int32_t sceneTextureLevel(const Scene* scene, const TextureMap* texture);
// Attribute bit 8 (outline) of every polygon of every instance of the scene.
void SetOutlineFlag(Scene* scene, int32_t on);

// The three folders loose textures are looked for in ("" = the current folder).
void sceneSetDataFolders(const std::string& first, const std::string& second, const std::string& third);
