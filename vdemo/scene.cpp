// The scene (see scene.h).
#include "vdemo/scene.h"

#include "vdemo/engine.h"
#include "vdemo/view.h"

#include <cstring>
#include <string>

namespace {

// Kept at file scope, so every scene shares these three folders. They are read while PrepareScene
// loads, in index order and after the archives.
std::string folders[3];

// The distinct texture names PrepareScene collects, in the order it first meets them. A name's
// place here becomes the index of its map in scene->textures, so entries are added at the end and
// never moved.
struct NameTable {
    char (*names)[kObjTextureNameBytes];
    int32_t count;
};

// The index of the name in the table, or -1.
int32_t findName(const NameTable& table, const char* name) {
    // The compare stops after kObjTextureNameBytes, so a name that fills its field with no closing
    // zero still matches.
    for (int32_t i = 0; i < table.count; ++i)
        if (std::strncmp(table.names[i], name, kObjTextureNameBytes) == 0) return i;
    return -1;
}

// Goes through every piece of every instance's object, following the piece chain by next. The
// visitor has no way to stop the walk, so a caller that meets an error has to note it and check
// afterwards.
template <typename Visit>
void forEachPiece(Scene* scene, Visit&& visit) {
    forEachSceneInstance(scene, [&](Instance* instance) {
        for (ObjectPiece* piece = instance->object; piece; piece = piece->next) visit(piece);
    });
}

int32_t fail(const char* text) {
    // The text goes through "%s" so that a percent sign in it is not taken for a format.
    SetLastError(3, "%s", text);
    return -1;
}

// The texture from the archives in slot order, then from the data folders.
int32_t loadTexture(TextureMap* out, const char* name) {
    // A result of -2 sends the search on to the next place. Everything else ends it, success and
    // other failures alike, so a texture that fails to load in an early archive is not replaced by
    // one of the same name further on.
    for (int32_t slot = 0; slot < masTableCount(); ++slot) {
        MasArchive* archive = masTableAt(slot);
        if (!archive) continue;
        const int32_t result = TextureFromMas(out, name, archive);
        if (result != -2) return result;
    }
    for (const std::string& folder : folders) {
        // An empty folder gives the bare name, with no slash in front that would turn it into a
        // path from the root. With "data" the name "RING" becomes "data/RING".
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        const int32_t result = TextureFromFile(out, path.c_str());
        if (result != -2) return result;
    }
    // Each place answered -2. No message is set here, so the last error stays the one left by the
    // last place tried.
    return -1;
}

// The animation named `name` (a 12-byte texture name), or -1.
int32_t findAnim(const Scene* scene, const char* name) {
    // The first match wins, so of two animations added under one name the later is not reached by
    // name.
    for (int32_t i = 0; i < scene->animCount; ++i)
        if (std::strncmp(scene->anims[i].animName, name, kObjTextureNameBytes) == 0) return i;
    return -1;
}

// The animation's frames from the archives in slot order, then from the data folders.
int32_t loadAnim(AnimTexture* anim) {
    // Same search and same use of -2 as loadTexture, but one call asks for the animation's whole
    // set of frames.
    for (int32_t slot = 0; slot < masTableCount(); ++slot) {
        MasArchive* archive = masTableAt(slot);
        if (!archive) continue;
        const int32_t result = AnimFramesFromMas(anim, archive);
        if (result != -2) return result;
    }
    for (const std::string& folder : folders) {
        const int32_t result = AnimFramesFromFiles(anim, folder.c_str());
        if (result != -2) return result;
    }
    return -1;
}

// The array grown by one zeroed record: the new record, or null.
template <typename T>
T* grow(T*& array, int32_t& count) {
    // The new block is filled before the old one is freed. When memory runs out the array and its
    // count are unchanged, and on success any pointer into the old array is stale. The new record
    // is zero only because EngineAlloc hands out zeroed memory.
    T* bigger = static_cast<T*>(EngineAlloc(int32_t(sizeof(T)) * (count + 1)));
    if (!bigger) return nullptr;
    if (count > 0) std::memcpy(static_cast<void*>(bigger), array, sizeof(T) * size_t(count));
    EngineFree(array);
    array = bigger;
    // The count goes up after it is used as the index: with 2 records the block holds 3 and the
    // result is &array[2].
    return &array[count++];
}

// Frees what the record points to, not the record itself, which lies in the scene's array or on
// the stack. It also serves half-built records, where either pointer may still be null.
void freeAnim(AnimTexture& a) {
    if (a.frames)
        for (int32_t i = 0; i < a.frameCount; ++i) FreeBitmapPixels(&a.frames[i].bitmap);
    EngineFree(a.frames);
    EngineFree(a.frameTable);
}

// A buffer's size from its total: raised past a threshold, and at least
// one element, so that a scene without polygons still prepares.
int32_t raised(int32_t total, int32_t above, int32_t to) {
    // Both limits are exclusive. With 1000 and 5000, a total of 1000 stays 1000, 1001 becomes
    // 5000, 6000 stays 6000 and 0 becomes 1.
    if (total > above && total < to) return to;
    return total > 0 ? total : 1;
}

} // namespace

// The strings are copied. The change affects later loading only; textures a scene already holds
// stay as they are.
void sceneSetDataFolders(const std::string& first, const std::string& second, const std::string& third) {
    folders[0] = first;
    folders[1] = second;
    folders[2] = third;
}

int32_t CreateScene(Scene** out) {
    *out = static_cast<Scene*>(EngineAlloc(sizeof(Scene)));
    // Apart from the flags, the new scene relies on EngineAlloc's zeroed memory: null list heads
    // and zero counts are what the add and free functions take for empty.
    if (!*out) return fail("Could not allocate for scene\n");
    (*out)->sceneFlags = 0x40;
    return 0;
}

Instance* SceneAddInstance(Scene* scene, ObjectPiece* object) {
    Instance* instance = NewInstance(object);
    if (!instance) return nullptr;
    // Walking the links themselves rather than the instances makes an empty list and the end of a
    // long one the same case. Appending keeps the order of adding, which also decides the order in
    // which texture names are numbered.
    Instance** at = &scene->freeInstances;
    while (*at) at = &(*at)->nextSibling;
    *at = instance;
    return instance;
}

InstanceGroup* SceneAddGroup(Scene* scene) {
    auto* group = static_cast<InstanceGroup*>(EngineAlloc(sizeof(InstanceGroup)));
    if (!group) {
        SetLastError(3, "Could not allocate for group\n");
        return nullptr;
    }
    InstanceGroup** at = &scene->groups;
    while (*at) at = &(*at)->nextGroup;
    *at = group;
    return group;
}

Instance* GroupAddInstance(InstanceGroup* group, ObjectPiece* object) {
    Instance* instance = NewInstance(object);
    if (!instance) return nullptr;
    // The link back to the group is set here only; instances added with SceneAddInstance do not
    // get one.
    instance->group = group;
    Instance** at = &group->instances;
    while (*at) at = &(*at)->nextSibling;
    *at = instance;
    return instance;
}

int32_t SceneAddAnimTexture(Scene* scene, const char* name, const char* base, int32_t frameCount,
                            const int32_t* frameTable, int32_t steps, int32_t animType, float frameTime) {
    // The negated test on frameTime also turns away NaN, which fails every comparison. At most 100
    // frames fit the two-digit frame names 00 to 99, and at most 0x7FFF steps fit the upper 16
    // bits of a polygon's texture field with room for a negative step.
    if (frameCount <= 0 || frameCount > 100 || steps <= 0 || steps > 0x7FFF || !(frameTime >= 0))
        return fail("Bad animated texture\n");
    // Every entry is checked now because the table later picks from the frames array by number.
    for (int32_t i = 0; i < steps; ++i)
        if (frameTable[i] < 0 || frameTable[i] >= frameCount) return fail("Bad animated texture\n");
    AnimTexture a{};
    a.frames = static_cast<TextureMap*>(EngineAlloc(int32_t(sizeof(TextureMap)) * frameCount));
    a.frameTable = static_cast<int32_t*>(EngineAlloc(4 * steps));
    // The scene's array grows last, and only when both blocks were obtained, so a failure leaves
    // no empty animation behind in the scene.
    AnimTexture* at = a.frames && a.frameTable ? grow(scene->anims, scene->animCount) : nullptr;
    if (!at) {
        freeAnim(a);
        return fail("Could not allocate for animated texture\n");
    }
    // The record started as zeros and one byte is held back, so a name too long for the field is
    // cut and still ends in zero.
    std::strncpy(a.animName, name, sizeof a.animName - 1);
    std::strncpy(a.baseName, base, sizeof a.baseName - 1);
    a.frameCount = frameCount;
    std::memcpy(a.frameTable, frameTable, 4 * size_t(steps));
    a.steps = steps;
    a.animType = animType;
    a.frameTime = frameTime;
    *at = a;
    return 0;
}

int32_t SceneAddOmniLight(Scene* scene, const float* position, float innerRadius, float outerRadius,
                          Instance* const* instances, int32_t instanceCount) {
    // Written as a negation so that NaN radii fail too. Equal radii are refused because they leave
    // no distance over which the light could fall off.
    if (!(innerRadius >= 0 && outerRadius > innerRadius) || instanceCount < 0) return fail("Bad omni light\n");
    Instance** list = nullptr;
    if (instanceCount > 0) {
        // Only the list of pointers is copied. The light does not own the instances, so FreeScene
        // frees this list and leaves the instances to their trees.
        list = static_cast<Instance**>(EngineAlloc(int32_t(sizeof(Instance*)) * instanceCount));
        if (!list) return fail("Could not allocate for omni lights.\n");
        std::memcpy(list, instances, sizeof(Instance*) * size_t(instanceCount));
    }
    OmniLight* light = grow(scene->omniLights, scene->omniCount);
    if (!light) {
        EngineFree(list);
        return fail("Could not allocate for omni lights.\n");
    }
    *light = {1, innerRadius, outerRadius, {position[0], position[1], position[2]}, instanceCount, list};
    return 0;
}

int32_t sceneTextureLevels(const Scene* scene) {
    int32_t n = scene->textureCount;
    // Two textures and one animation of three frames give 5 levels, numbered 0 to 4.
    for (int32_t i = 0; i < scene->animCount; ++i) n += scene->anims[i].frameCount;
    return n;
}

TextureMap* sceneTextureAt(const Scene* scene, int32_t level) {
    if (level < 0) return nullptr;
    if (level < scene->textureCount) return &scene->textures[level];
    // From here the level counts frames only. With 2 textures and a first animation of 3 frames,
    // level 4 becomes 2, that animation's last frame, and level 5 moves on to the next animation.
    level -= scene->textureCount;
    for (int32_t i = 0; i < scene->animCount; ++i) {
        if (level < scene->anims[i].frameCount) return &scene->anims[i].frames[level];
        level -= scene->anims[i].frameCount;
    }
    return nullptr;
}

int32_t sceneTextureLevel(const Scene* scene, const TextureMap* texture) {
    if (!texture) return -1;
    // The inverse of sceneTextureAt: the array that holds the address gives the level, so a copy
    // of a map kept elsewhere yields -1.
    if (texture >= scene->textures && texture < scene->textures + scene->textureCount)
        return int32_t(texture - scene->textures);
    int32_t level = scene->textureCount;
    for (int32_t i = 0; i < scene->animCount; ++i) {
        const AnimTexture& a = scene->anims[i];
        if (texture >= a.frames && texture < a.frames + a.frameCount) return level + int32_t(texture - a.frames);
        level += a.frameCount;
    }
    return -1;
}

// Runs once per scene, because it replaces each textured polygon's name index and a second run
// would read the new value as a name index again. On failure it stops where it is; whatever was
// stored in the scene by then is left for FreeScene. The palette is kept by pointer and not freed
// with the scene.
int32_t PrepareScene(Scene* scene, uint8_t* palette) {
    scene->palette = palette;
    scene->objectTotal = scene->polygonTotal = scene->cornerTotal = 0;
    NameTable table{static_cast<char (*)[kObjTextureNameBytes]>(
                        EngineAlloc(kSceneMaxTextureNames * kObjTextureNameBytes)),
                    0};
    if (!table.names) return fail("Could not allocate for tex names\n");
    const bool maxima = scene->sceneFlags & 0x80;
    bool tooMany = false;
    forEachPiece(scene, [&](ObjectPiece* piece) {
        ++scene->objectTotal;
        // Corners are counted double: 10 and 20 triangles have 90 corners together and bring
        // cornerTotal to 180.
        const int32_t p = objInt(piece, kObjPolygonCount), c = 2 * objCornerTotal(piece);
        // With both bits set the maxima win. With neither, both totals stay 0 and the buffers get
        // their smallest size.
        if (maxima) {
            if (p > scene->polygonTotal) scene->polygonTotal = p;
            if (c > scene->cornerTotal) scene->cornerTotal = c;
        } else if (scene->sceneFlags & 0x40) {
            scene->polygonTotal += p;
            scene->cornerTotal += c;
        }
        const int32_t k = objInt(piece, kObjTextureNameCount);
        for (int32_t i = 0; i < k; ++i) {
            // A name that belongs to an animation takes no place in the table, so no still texture
            // is loaded for it. This is why animations must be added before preparation.
            if (findName(table, objTextureName(piece, i)) >= 0 || findAnim(scene, objTextureName(piece, i)) >= 0)
                continue;
            if (table.count == kSceneMaxTextureNames) {
                // Only noted here, as the walk cannot be left early. Skipping the copy keeps the
                // table within its block.
                tooMany = true;
                continue;
            }
            std::memcpy(table.names[table.count++], objTextureName(piece, i), kObjTextureNameBytes);
        }
    });
    const auto failWith = [&](const char* text) {
        EngineFree(table.names);
        return fail(text);
    };
    if (tooMany) return failWith("More than 256 texture names in the scene\n");
    // Each buffer is stored in the scene as soon as it is allocated, so a later failure has only
    // the name table to free.
    scene->clipListA = static_cast<ClipVertex*>(EngineAlloc(kClipVertices * int32_t(sizeof(ClipVertex))));
    if (!scene->clipListA) return failWith("Could not allocate for clip vert list A\n");
    scene->clipListB = static_cast<ClipVertex*>(EngineAlloc(kClipVertices * int32_t(sizeof(ClipVertex))));
    if (!scene->clipListB) return failWith("Could not allocate for clip vert list B\n");
    scene->textureCount = table.count;
    if (scene->textureCount > 0) {
        scene->textures = static_cast<TextureMap*>(EngineAlloc(scene->textureCount * int32_t(sizeof(TextureMap))));
        if (!scene->textures) {
            SetLastError(3, "Could not allocate for %d tex rules\n", scene->textureCount);
            EngineFree(table.names);
            return -1;
        }
        // Texture i is loaded from name i. The polygon pass below depends on that, as it stores
        // the name's index as the texture's.
        for (int32_t i = 0; i < table.count; ++i) {
            if (loadTexture(&scene->textures[i], table.names[i]) != 0) {
                scene->textureCount = i; // the ones loaded are freed with the scene
                EngineFree(table.names);
                return -1;
            }
        }
        scene->textureCount = table.count;
    }
    for (int32_t i = 0; i < scene->animCount; ++i) {
        if (loadAnim(&scene->anims[i]) != 0) { // what was loaded is freed with the scene
            EngineFree(table.names);
            return -1;
        }
    }
    // Texture names to the scene's textures, or to animations: then the
    // polygon holds the animation and its step, attribute bit 10, and its
    // piece flag bit 6.
    forEachPiece(scene, [&](ObjectPiece* piece) {
        const int32_t p = objInt(piece, kObjPolygonCount);
        for (int32_t i = 0; i < p; ++i) {
            const int32_t attr = objAt(piece, kObjPolyAttr, i);
            // Polygons with neither bit 3 nor bit 4 have no texture name to resolve, so their
            // texture field is left alone.
            if (!(attr & 0x18)) continue;
            // Up to this point the field is an index into the piece's own names; afterwards it is
            // one into the scene's textures, or an animation and step.
            const char* name = objTextureName(piece, objAt(piece, kObjPolyTexture, i));
            const int32_t anim = findAnim(scene, name);
            if (anim < 0) {
                objSetAt(piece, kObjPolyTexture, i, findName(table, name));
                continue;
            }
            // The animation goes in the low half and the step in the high half: animation 1 at
            // step 2 gives 0x00020001, at step -1 0xFFFF0001. The unsigned type keeps the shift of
            // a negative step well defined.
            const uint32_t step = uint32_t(AnimFirstStep(scene->anims[anim])) << 16;
            objSetAt(piece, kObjPolyTexture, i, int32_t(uint32_t(anim) | step));
            objSetAt(piece, kObjPolyAttr, i, attr | 0x400);
            objSetInt(piece, kObjPieceFlags, objInt(piece, kObjPieceFlags) | 0x40);
        }
    });
    for (int32_t i = 0; i < scene->omniCount; ++i) OmniLightApply(&scene->omniLights[i]);
    for (InstanceGroup* g = scene->groups; g; g = g->nextGroup) ComputeGroupBounds(g);
    forEachPiece(scene, [&](ObjectPiece* piece) {
        const int32_t p = objInt(piece, kObjPolygonCount);
        for (int32_t i = 0; i < p; ++i) {
            const uint32_t attr = uint32_t(objAt(piece, kObjPolyAttr, i));
            // Comes after the pass that sets bit 10, so that bit is in both halves: 0x0008 becomes
            // 0x00080008, and an animated polygon ends with 0x04080408. Whatever was in the upper
            // half is overwritten.
            objSetAt(piece, kObjPolyAttr, i, static_cast<int32_t>((attr & 0xFFFFu) | (attr & 0xFFFFu) << 16));
        }
    });
    scene->polygonBuffer = raised(scene->polygonTotal, 1000, 5000);
    scene->cornerBuffer = raised(scene->cornerTotal, 5000, 10000);
    scene->objectBuffer = raised(scene->objectTotal, 500, 1000);
    scene->projIndex = static_cast<int32_t*>(EngineAlloc(2 * 4 * scene->polygonBuffer));
    if (!scene->projIndex) return failWith("Could not allocate for proj vert IS\n");
    // One block holds two arrays of polygonBuffer numbers. With 30 polygons it is 240 bytes and
    // projFirst starts at element 30.
    scene->projFirst = scene->projIndex + scene->polygonBuffer;
    scene->projVertices = static_cast<ProjVertex*>(EngineAlloc(int32_t(sizeof(ProjVertex)) * scene->cornerBuffer));
    if (!scene->projVertices) return failWith("Could not allocate for proj vert list\n");
    scene->objectSort =
        static_cast<ObjectSortEntry*>(EngineAlloc(int32_t(sizeof(ObjectSortEntry)) * scene->objectBuffer));
    if (!scene->objectSort) return failWith("Could not allocate for scene sort object buffer\n");
    scene->polySort = static_cast<PolySortEntry*>(EngineAlloc(int32_t(sizeof(PolySortEntry)) * scene->polygonBuffer));
    if (!scene->polySort) return failWith("Could not allocate for scene sort poly buffer\n");
    EngineFree(table.names);
    return 0;
}

int32_t FreeScene(Scene* scene) {
    if (!scene) return 0;
    for (View* view = scene->views; view;) {
        // The link is read before the view that holds it is freed. The groups below do the same.
        View* next = view->nextView;
        EngineFree(view);
        view = next;
    }
    for (InstanceGroup* g = scene->groups; g;) {
        InstanceGroup* next = g->nextGroup;
        FreeInstanceTree(g->instances);
        EngineFree(g);
        g = next;
    }
    // The trees take their objects with them, so the texture maps and lights freed below must not
    // be followed back to an instance.
    FreeInstanceTree(scene->freeInstances);
    for (int32_t i = 0; i < scene->textureCount; ++i) FreeBitmapPixels(&scene->textures[i].bitmap);
    EngineFree(scene->textures);
    for (int32_t i = 0; i < scene->animCount; ++i) freeAnim(scene->anims[i]);
    EngineFree(scene->anims);
    for (int32_t i = 0; i < scene->omniCount; ++i) EngineFree(scene->omniLights[i].instances);
    EngineFree(scene->omniLights);
    // These are null when preparation failed early or never ran. projFirst is not listed because
    // it points into projIndex's block.
    for (void* block : {static_cast<void*>(scene->objectSort), static_cast<void*>(scene->polySort),
                        static_cast<void*>(scene->clipListA), static_cast<void*>(scene->clipListB),
                        static_cast<void*>(scene->projIndex), static_cast<void*>(scene->projVertices)})
        EngineFree(block);
    EngineFree(scene);
    return 0;
}

void SetOutlineFlag(Scene* scene, int32_t on) {
    forEachPiece(scene, [&](ObjectPiece* piece) {
        const int32_t p = objInt(piece, kObjPolygonCount);
        for (int32_t i = 0; i < p; ++i) {
            const int32_t attr = objAt(piece, kObjPolyAttr, i);
            // Only the low half changes. On a prepared scene the copy in the upper half keeps the
            // outline bit it had when PrepareScene ran.
            objSetAt(piece, kObjPolyAttr, i, on ? attr | 0x100 : attr & ~0x100);
        }
    });
}
