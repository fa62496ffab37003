// OBJLOAD - loaded 3D objects with their textures, patchmaps and
// sub-objects, the three name caches, and the packed-sprite loaders (see
// objload.cpp).
#pragma once

#include "graphics/assetfile.h"
#include "graphics/dlnode.h"
#include "graphics/view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ObjectRecord;
// A node: an object and the word index of the node's kind word.
struct DlNode {
    ObjectRecord* object = nullptr;
    int32_t word = 0;
    bool operator==(const DlNode&) const = default;
};

// A loaded object. In a file the body's operands are byte offsets; once
// bound they are plain indices, so the body holds no pointers:
// - a reference is a word index into this body, or ~i for the root of
//   sub-object i (checked: i < subObjects.size()), or, past the
//   sub-objects, ~(subObjects.size() + k) for slotModels[k];
// - a vertex operand is an index into `vertices`;
// - a texture operand indexes `textures`, a patchmap operand `patchmaps`;
// - a patchmap node's size word holds the normalised size.
// Every node of the body is reachable from the root without a cycle.
struct ObjectRecord {
    char name[kAssetNameSize] = {}; // cache name, zero padded
    int32_t root = 0;               // word index of the root node
    int32_t texturesAdded = 0, patchmapsAdded = 0, subObjectsAdded = 0;
    std::vector<int32_t> body;
    std::vector<ModelVertex> vertices;
    std::vector<int32_t> vertexOffsets; // the stored byte offset of each vertex
    std::vector<MipTexture*> textures;
    std::vector<Patchmap*> patchmaps;
    std::vector<ObjectRecord*> subObjects;
    // Nodes of other objects that objSetSlotModel put into this body's
    // slots; a file's own references never reach them.
    std::vector<DlNode> slotModels;
    int32_t nesting = 0; // longest chain of nodes from the root
    int64_t visits = 0;  // nodes a walk of everything below the root reaches
};

// The word of an item slot (or of any reference operand) of a node.
struct ObjSlot {
    ObjectRecord* object = nullptr;
    int32_t word = 0;
};

// Objects whose nodes nest deeper than this are refused: the renderer's
// nested walks use the call stack.
constexpr int32_t kObjMaxNesting = 1000;
// Objects whose nodes, shared ones counted once per parent, pass this are
// refused: a few shared nodes nested deep would make a frame never end.
constexpr int64_t kObjMaxVisits = int64_t(1) << 24;

// The node a reference word of object names.
DlNode objResolve(ObjectRecord* object, int32_t reference);

// Loads "<base>.3DO" (the name is cut at its first '.' and to 8 characters),
// or returns the cached object of that name. Null with the soft error flag
// raised on any failure, after freeing everything this load added.
ObjectRecord* objLoad(const char* fileName);
// After a failed objLoad: the first file at fault and why, "ASPHALT.MIP: a
// damaged texture: ..." or "SKY.3DO: could not be opened"; empty after one that loaded.
const std::string& objLoadProblem();
// Frees the object when it is the most recently loaded one, with what its
// load added (sub-objects, patchmaps, textures, last first); else nothing.
void objFree(ObjectRecord* record);

int32_t objItemCount(const ObjectRecord* record);
// Slot n of the root item list, or a slot with a null object.
ObjSlot objGetItem(ObjectRecord* record, int32_t n);
// Write the pose words of the placement node a slot names (kind 15 only).
void objSetPosition(ObjSlot slot, int32_t x, int32_t y, int32_t z);
// The position words of that node, or false when the slot names no placement node.
bool objGetPosition(ObjSlot slot, int32_t& x, int32_t& y, int32_t& z);
void objSetAngles(ObjSlot slot, int32_t a1, int32_t a2, int32_t a3);
void objSetPlacement(ObjSlot slot, int32_t x, int32_t y, int32_t z, int32_t a1, int32_t a2,
                     int32_t a3);
void objResizePatchmap(DlNode node, int32_t size);

// Model slots: the child reference of the node a slot names (the first one
// for kinds with several; a null object for kinds without children), the
// node a slot's reference names, and pointing a slot at another node. A
// node of another object is recorded in the slot's object's slotModels; it
// must outlive every draw of the slot (the shared car models are freed after
// the objects that use them).
ObjSlot objChildSlot(ObjSlot slot);
DlNode objSlotModel(ObjSlot slot);
void objSetSlotModel(ObjSlot slot, DlNode model);
// A node that draws nothing (the model of a part that is gone).
DlNode objEmptyModel();

// Binds a parsed object against already loaded textures, patchmaps and
// sub-objects (one per name of the file, in order). false with the soft
// error flag when any operand is out of range, a node is malformed or
// overlaps another, the references do not form an acyclic graph, or an item
// list below a texture node holds no textured polygon.
bool objBind(const ObjectFile& file, const std::vector<MipTexture*>& textures,
             const std::vector<Patchmap*>& patchmaps, const std::vector<ObjectRecord*>& subObjects,
             ObjectRecord& out);

// Cache sizes, for tests of sharing and freeing.
int32_t objCachedObjects();
int32_t objCachedTextures();
int32_t objCachedPatchmaps();
// Frees every cached object, texture and patchmap.
void objReset();

// Packed sprites and rolls, owned by the caller. Null with the soft error
// flag raised when the file is missing or damaged.
std::unique_ptr<PackedSprite> rollLoadSprite(const char* fileName);
std::unique_ptr<SpriteRoll> rollLoad(const char* fileName);
