// The scene (see scene.h).
#include "vdemo/scene.h"

#include "vdemo/engine.h"
#include "vdemo/view.h"

#include <cstring>
#include <string>

namespace {

std::string folders[3];

struct NameTable {
    char (*names)[kObjTextureNameBytes];
    int32_t count;
};

// The index of the name in the table, or -1.
int32_t findName(const NameTable& table, const char* name) {
    for (int32_t i = 0; i < table.count; ++i)
        if (std::strncmp(table.names[i], name, kObjTextureNameBytes) == 0) return i;
    return -1;
}

template <typename Visit>
void forEachPiece(Scene* scene, Visit&& visit) {
    forEachInstance(scene->freeInstances, [&](Instance* instance) {
        for (ObjectPiece* piece = instance->object; piece; piece = piece->next) visit(piece);
    });
}

int32_t fail(const char* text) {
    SetLastError(3, "%s", text);
    return -1;
}

// The texture from the archives in slot order, then from the data folders.
int32_t loadTexture(TextureMap* out, const char* name) {
    for (int32_t slot = 0; slot < masTableCount(); ++slot) {
        MasArchive* archive = masTableAt(slot);
        if (!archive) continue;
        const int32_t result = TextureFromMas(out, name, archive);
        if (result != -2) return result;
    }
    for (const std::string& folder : folders) {
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        const int32_t result = TextureFromFile(out, path.c_str());
        if (result != -2) return result;
    }
    return -1;
}

// A buffer's size from its total: raised past a threshold, and at least
// one element, so that a scene without polygons still prepares.
int32_t raised(int32_t total, int32_t above, int32_t to) {
    if (total > above && total < to) return to;
    return total > 0 ? total : 1;
}

} // namespace

void sceneSetDataFolders(const std::string& first, const std::string& second, const std::string& third) {
    folders[0] = first;
    folders[1] = second;
    folders[2] = third;
}

int32_t CreateScene(Scene** out) {
    *out = static_cast<Scene*>(EngineAlloc(sizeof(Scene)));
    if (!*out) return fail("Could not allocate for scene\n");
    (*out)->sceneFlags = 0x40;
    return 0;
}

Instance* SceneAddInstance(Scene* scene, ObjectPiece* object) {
    Instance* instance = NewInstance(object);
    if (!instance) return nullptr;
    Instance** at = &scene->freeInstances;
    while (*at) at = &(*at)->nextSibling;
    *at = instance;
    return instance;
}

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
        const int32_t p = objInt(piece, kObjPolygonCount), c = 2 * objCornerTotal(piece);
        if (maxima) {
            if (p > scene->polygonTotal) scene->polygonTotal = p;
            if (c > scene->cornerTotal) scene->cornerTotal = c;
        } else if (scene->sceneFlags & 0x40) {
            scene->polygonTotal += p;
            scene->cornerTotal += c;
        }
        const int32_t k = objInt(piece, kObjTextureNameCount);
        for (int32_t i = 0; i < k; ++i) {
            if (findName(table, objTextureName(piece, i)) >= 0) continue;
            if (table.count == kSceneMaxTextureNames) {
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
        for (int32_t i = 0; i < table.count; ++i) {
            if (loadTexture(&scene->textures[i], table.names[i]) != 0) {
                scene->textureCount = i; // the ones loaded are freed with the scene
                EngineFree(table.names);
                return -1;
            }
        }
        scene->textureCount = table.count;
        forEachPiece(scene, [&](ObjectPiece* piece) {
            const int32_t p = objInt(piece, kObjPolygonCount);
            for (int32_t i = 0; i < p; ++i)
                if (objAt(piece, kObjPolyAttr, i) & 0x18)
                    objSetAt(piece, kObjPolyTexture, i,
                             findName(table, objTextureName(piece, objAt(piece, kObjPolyTexture, i))));
        });
    }
    forEachPiece(scene, [&](ObjectPiece* piece) {
        const int32_t p = objInt(piece, kObjPolygonCount);
        for (int32_t i = 0; i < p; ++i) {
            const uint32_t attr = uint32_t(objAt(piece, kObjPolyAttr, i));
            objSetAt(piece, kObjPolyAttr, i, static_cast<int32_t>((attr & 0xFFFFu) | (attr & 0xFFFFu) << 16));
        }
    });
    scene->polygonBuffer = raised(scene->polygonTotal, 1000, 5000);
    scene->cornerBuffer = raised(scene->cornerTotal, 5000, 10000);
    scene->objectBuffer = raised(scene->objectTotal, 500, 1000);
    scene->projIndex = static_cast<int32_t*>(EngineAlloc(2 * 4 * scene->polygonBuffer));
    if (!scene->projIndex) return failWith("Could not allocate for proj vert IS\n");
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
        View* next = view->nextView;
        EngineFree(view);
        view = next;
    }
    FreeInstanceTree(scene->freeInstances);
    for (int32_t i = 0; i < scene->textureCount; ++i) FreeBitmapPixels(&scene->textures[i].bitmap);
    EngineFree(scene->textures);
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
            objSetAt(piece, kObjPolyAttr, i, on ? attr | 0x100 : attr & ~0x100);
        }
    });
}
