// OBJLOAD - object, texture and patchmap loading with name caches; binding
// of display-list bodies; sprite and roll loading.
//
// State: three caches (textures, patchmaps, objects), each a stack with the
// newest entry last; a name hit returns the cached entry. An object's load
// pushes what it adds (its textures, then patchmaps, then sub-objects, then
// itself) and objFree pops them again, so objects are freed newest first.
// The names of the objects being loaded form a second stack that refuses an
// object naming itself, directly or through its sub-objects.
//
// Binding turns a stored body into the bound form of objload.h. It walks the
// nodes from the root with an explicit stack, so neither deep bodies nor
// cycles reach the call stack: every node's extent, count, index and offset
// is checked against the body and the object's tables, nodes may be shared
// but never overlap, and a reference back to a node still being bound is a
// cycle and refuses the object. Bodies whose nesting or whose full walk
// (shared nodes counted each time they are reached) would be too long for a
// frame are refused as well. A failed load frees everything it added and
// leaves the caches as they were.
//
// The first file a failed load stumbled on is named with its reason in
// objLoadProblem, so a damaged texture is reported as itself and not as the
// object that uses it.
//
// Main thread only; loads run the tick service through the file layer.
#include "graphics/objload.h"

#include "graphics/viewport.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using Name = std::array<char, kAssetNameSize>;

Name toName(const std::string& text) {
    Name name{};
    std::copy_n(text.begin(), std::min<size_t>(text.size(), name.size()), name.begin());
    return name;
}

template <class T> struct Cached {
    Name name;
    std::unique_ptr<T> item;
};

std::vector<Cached<MipTexture>> textureCache;
std::vector<Cached<Patchmap>> patchmapCache;
std::vector<std::unique_ptr<ObjectRecord>> objectCache;
std::vector<Name> loading;
std::string problem;

// Names the first file at fault of the load under way; later, outer
// failures keep it.
void refuse(const std::string& file, const std::string& why) {
    if (problem.empty()) problem = file + ": " + why;
}

template <class T> T* findCached(std::vector<Cached<T>>& cache, const Name& name) {
    for (auto it = cache.rbegin(); it != cache.rend(); ++it)
        if (it->name == name) return it->item.get();
    return nullptr;
}

// Finds name in the cache or parses "<name><extension>" and pushes it;
// *added tells which. Null on failure.
template <class T>
T* findOrLoad(std::vector<Cached<T>>& cache, const std::string& name, const char* extension,
              bool (*parse)(const uint8_t*, size_t, T&), const char* damaged, bool* added) {
    *added = false;
    if (T* hit = findCached(cache, toName(name))) return hit;
    std::vector<uint8_t> bytes;
    auto item = std::make_unique<T>();
    std::string file = name + extension, why;
    if (!assetReadFile(file.c_str(), bytes, &why)) {
        refuse(file, why);
        return nullptr;
    }
    if (!parse(bytes.data(), bytes.size(), *item)) {
        refuse(file, damaged);
        return nullptr;
    }
    cache.push_back({toName(name), std::move(item)});
    *added = true;
    return cache.back().item.get();
}

void popTextures(int32_t n) {
    for (; n > 0; --n) textureCache.pop_back();
}
void popPatchmaps(int32_t n) {
    for (; n > 0; --n) patchmapCache.pop_back();
}
void popObjects(int32_t n) {
    for (; n > 0 && !objectCache.empty(); --n) objFree(objectCache.back().get());
}

// --- Binding ------------------------------------------------------------

// What a node holds: its extent and the words that are references.
struct NodeShape {
    int32_t length = 0;
    std::vector<int32_t> references; // word indices
};

class Binder {
  public:
    Binder(const ObjectFile& file, const std::vector<MipTexture*>& textures,
           const std::vector<Patchmap*>& patchmaps, const std::vector<ObjectRecord*>& subObjects,
           ObjectRecord& out)
        : file_(file), out_(out), size_(static_cast<int32_t>(file.body.size())),
          state_(file.body.size(), kFree), nesting_(file.body.size(), 0),
          visits_(file.body.size(), 0) {
        out_.body = file.body;
        out_.textures = textures;
        out_.patchmaps = patchmaps;
        out_.subObjects = subObjects;
    }

    bool run() {
        const int32_t root = file_.rootOffset / 4;
        if (!enter(root)) return false;
        while (!stack_.empty()) {
            Frame& frame = stack_.back();
            if (frame.next < frame.shape.references.size()) {
                const int32_t word = frame.shape.references[frame.next++];
                const int32_t ref = out_.body[static_cast<size_t>(word)];
                if (ref < 0) {
                    const int32_t sub = ~ref;
                    if (sub >= static_cast<int32_t>(out_.subObjects.size())) return false;
                    const ObjectRecord& subObject = *out_.subObjects[static_cast<size_t>(sub)];
                    frame.nesting = std::max(frame.nesting, subObject.nesting);
                    frame.visits += subObject.visits;
                    continue;
                }
                if (ref % 4 != 0 || ref / 4 >= size_) return false;
                const int32_t child = ref / 4;
                out_.body[static_cast<size_t>(word)] = child;
                if (state_[static_cast<size_t>(child)] == kDone) {
                    frame.nesting = std::max(frame.nesting, nesting_[static_cast<size_t>(child)]);
                    frame.visits += visits_[static_cast<size_t>(child)];
                } else if (state_[static_cast<size_t>(child)] == kOpen) {
                    return false; // a cycle
                } else if (!enter(child)) {
                    return false;
                }
                continue;
            }
            const int32_t depth = frame.nesting + 1;
            const int64_t visits = frame.visits + 1;
            if (depth > kObjMaxNesting || visits > kObjMaxVisits) return false;
            nesting_[static_cast<size_t>(frame.node)] = depth;
            visits_[static_cast<size_t>(frame.node)] = visits;
            state_[static_cast<size_t>(frame.node)] = kDone;
            stack_.pop_back();
            if (!stack_.empty()) {
                stack_.back().nesting = std::max(stack_.back().nesting, depth);
                stack_.back().visits += visits;
            }
        }
        out_.root = root;
        out_.nesting = nesting_[static_cast<size_t>(root)];
        out_.visits = visits_[static_cast<size_t>(root)];
        for (const int32_t node : textureNodes_)
            if (!setTexelScale(node)) return false;
        return true;
    }

  private:
    enum : uint8_t { kFree, kOperand, kOpen, kDone };

    struct Frame {
        int32_t node;
        NodeShape shape;
        size_t next = 0;
        int32_t nesting = 0;
        int64_t visits = 0;
    };

    int32_t word(int32_t at) const { return file_.body[static_cast<size_t>(at)]; }

    bool enter(int32_t node) {
        if (state_[static_cast<size_t>(node)] != kFree) return false; // inside another node
        Frame frame{node, {}, 0, 0, 0};
        if (!shape(node, frame.shape)) return false;
        for (int32_t i = 1; i < frame.shape.length; ++i) {
            uint8_t& s = state_[static_cast<size_t>(node + i)];
            if (s != kFree) return false; // overlaps another node
            s = kOperand;
        }
        state_[static_cast<size_t>(node)] = kOpen;
        out_.body[static_cast<size_t>(node)] = word(node) & static_cast<int32_t>(~kDlUnbound);
        stack_.push_back(std::move(frame));
        return true;
    }

    // Checks a node's extent and operands and rewrites its vertex, texture
    // and patchmap operands; references are bound by the walk.
    bool shape(int32_t at, NodeShape& s) {
        const uint32_t kind = static_cast<uint32_t>(word(at)) & ~kDlUnbound;
        if (!extent(at, kind, s.length)) return false;
        dlForEachChild(kind, file_.body.data() + at,
                       [&](int32_t child) { s.references.push_back(at + child); });
        return true;
    }

    // The length of the node at `at`, checked against the body, with its
    // non-reference operands checked and bound.
    bool extent(int32_t at, uint32_t kind, int32_t& length) {
        const int64_t room = size_ - at;
        auto fits = [&](int64_t words) {
            length = static_cast<int32_t>(words);
            return words <= room;
        };
        if (dlIsPlaneKind(kind)) return fits(DlPlaneNode::kChildA + dlPlaneChildCount(kind));
        switch (kind) {
        case DL_END:
        case DL_NOP:
            return fits(DlEmptyNode::kLength);
        case DL_POLY:
        case DL_TEXPOLY: {
            const bool flat = kind == DL_POLY;
            const int32_t countWord = flat ? DlPolyNode::kCount : DlTexPolyNode::kCount;
            const int32_t colourWord = flat ? DlPolyNode::kColour : DlTexPolyNode::kColour;
            const int32_t first = flat ? DlPolyNode::kVertices : DlTexPolyNode::kVertices;
            if (!fits(first)) return false;
            const int32_t n = word(at + countWord);
            const int32_t colour = word(at + colourWord);
            if (n < 1 || colour > 255 || colour < (flat ? 0 : -1)) return false;
            if (!fits(int64_t(first) + 1 + n)) return false;
            for (int32_t i = 0; i <= n; ++i)
                if (!bindVertex(at + first + i)) return false;
            return true;
        }
        case DL_PATCHMAP:
        case DL_PATCHMAP2: {
            if (!fits(DlPatchmapNode::kLength) || !bindVertex(at + DlPatchmapNode::kAnchor))
                return false;
            const int32_t index = word(at + DlPatchmapNode::kIndex);
            if (index < 0 || index >= static_cast<int32_t>(out_.patchmaps.size())) return false;
            const Patchmap& p = *out_.patchmaps[static_cast<size_t>(index)];
            const int64_t size =
                int64_t(320) * word(at + DlPatchmapNode::kSize) / fxHypot(p.b0, p.b1);
            if (size < INT32_MIN || size > INT32_MAX) return false;
            out_.body[static_cast<size_t>(at + DlPatchmapNode::kSize)] = static_cast<int32_t>(size);
            return true;
        }
        case DL_TEXTURE: {
            if (!fits(DlTextureNode::kLength)) return false;
            const int32_t index = word(at + DlTextureNode::kIndex);
            if (index < 0 || index >= static_cast<int32_t>(out_.textures.size())) return false;
            textureNodes_.push_back(at);
            return true;
        }
        case DL_GROUP: {
            if (!fits(DlGroupNode::kChildren)) return false;
            const int32_t n = word(at + DlGroupNode::kCount);
            return n >= 0 && fits(int64_t(DlGroupNode::kChildren) + n);
        }
        case DL_OBJECTS:
            return fits(DlObjectsNode::kLength);
        case DL_LOD: {
            if (!fits(DlLodNode::kPairs) || !bindVertex(at + DlLodNode::kVertex)) return false;
            for (int32_t pair = 0;; ++pair) {
                if (!fits(int64_t(DlLodNode::child(pair)) + 1)) return false;
                if (word(at + DlLodNode::threshold(pair)) == 0) return true;
            }
        }
        case DL_RECOLOUR: {
            if (!fits(DlRecolourNode::kPairs)) return false;
            const int32_t n = word(at + DlRecolourNode::kCount);
            if (n < 0 || !fits(int64_t(DlRecolourNode::kPairs) + 2 * int64_t(n) + 1)) return false;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t index = word(at + DlRecolourNode::index(i));
                if (index < 0 || index > 255) return false;
            }
            return true;
        }
        case DL_PLACE:
            return fits(DlPlaceNode::kLength);
        case DL_ITEMS: {
            if (!fits(DlItemsNode::kItems)) return false;
            const int32_t m = word(at + DlItemsNode::kCount);
            return m >= 0 && fits(int64_t(DlItemsNode::kItems) + m);
        }
        default:
            return false; // not a node kind
        }
    }

    // Replaces the byte offset of a vertex record by its vertex index.
    bool bindVertex(int32_t at) {
        const int32_t offset = word(at);
        if (offset < 0 || offset % 4 != 0 || int64_t(offset / 4) + kVertexWords > size_)
            return false;
        const int32_t first = offset / 4;
        auto [it, fresh] =
            vertexIndex_.try_emplace(first, static_cast<int32_t>(out_.vertices.size()));
        if (fresh) {
            const uint32_t uv = static_cast<uint32_t>(word(first + DlVertexRecord::kUv));
            out_.vertices.push_back(
                {nullptr, word(first + DlVertexRecord::kX), word(first + DlVertexRecord::kY),
                 word(first + DlVertexRecord::kZ), static_cast<int16_t>(uv & 0xFFFF),
                 static_cast<int16_t>(uv >> 16)});
            out_.vertexOffsets.push_back(offset);
        }
        out_.body[static_cast<size_t>(at)] = it->second;
        return true;
    }

    // The texel scale of a texture node's texture comes from the first
    // textured polygon below it (depth first, not into nested texture nodes,
    // which have textures of their own): screen size over texel span. An
    // item list below it without such a polygon refuses the object; a
    // texture node without any leaves the scale to a later object.
    bool setTexelScale(int32_t textureNode) {
        struct Step {
            DlNode node;
            bool itemsDone; // the marker behind an item list's children
        };
        std::vector<Step> todo{
            {objResolve(&out_, out_.body[static_cast<size_t>(textureNode + DlTextureNode::kChild)]),
             false}};
        std::set<std::pair<const ObjectRecord*, int32_t>> seen;
        while (!todo.empty()) {
            const Step step = todo.back();
            todo.pop_back();
            if (step.itemsDone) return false;
            const DlNode node = step.node;
            if (!seen.insert({node.object, node.word}).second) continue;
            const int32_t* w = node.object->body.data() + node.word;
            const uint32_t kind = dlKind(w[0]);
            if (kind == DL_TEXPOLY) {
                MipTexture& texture = *out_.textures[static_cast<size_t>(
                    out_.body[static_cast<size_t>(textureNode + DlTextureNode::kIndex)])];
                if (texture.texelScale == 0)
                    texture.texelScale = texelScale(
                        node.object->vertices[static_cast<size_t>(w[DlTexPolyNode::kVertices])],
                        node.object
                            ->vertices[static_cast<size_t>(w[DlTexPolyNode::kVertices + 1])]);
                return true;
            }
            if (kind == DL_ITEMS) todo.push_back({node, true});
            if (kind == DL_TEXTURE) continue; // it has a texture of its own
            std::vector<int32_t> children;
            dlForEachChild(kind, w, [&](int32_t child) { children.push_back(child); });
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                todo.push_back({objResolve(node.object, w[*it]), false});
        }
        return true;
    }

    // kTexelScaleSide x 3D distance of the two vertices / distance of their
    // texture coordinates (1 when that is 0).
    static int32_t texelScale(const ModelVertex& a, const ModelVertex& b) {
        const int32_t d[3] = {wrapSub(a.x, b.x), wrapSub(a.y, b.y), wrapSub(a.z, b.z)};
        const int32_t span = std::max(fxHypot(a.u - b.u, a.v - b.v), 1);
        const int64_t scale = int64_t(kTexelScaleSide) * fxVecLength3(d) / span;
        return static_cast<int32_t>(std::min<int64_t>(scale, INT32_MAX));
    }

    const ObjectFile& file_;
    ObjectRecord& out_;
    int32_t size_;
    std::vector<uint8_t> state_;
    std::vector<int32_t> nesting_;
    std::vector<int64_t> visits_;
    std::vector<Frame> stack_;
    std::vector<int32_t> textureNodes_;
    std::unordered_map<int32_t, int32_t> vertexIndex_;
};

ObjectRecord* loadObject(const std::string& base) {
    std::vector<uint8_t> bytes;
    ObjectFile file;
    const std::string fileName = base + ".3DO";
    std::string why;
    if (!assetReadFile(fileName.c_str(), bytes, &why)) {
        refuse(fileName, why);
        return nullptr;
    }
    if (!objParseFile(bytes.data(), bytes.size(), file)) {
        refuse(fileName, "a damaged object: its header, names or body do not fit the file");
        return nullptr;
    }
    bytes = {};

    auto record = std::make_unique<ObjectRecord>();
    const Name name = toName(base);
    std::copy(name.begin(), name.end(), record->name);
    ObjectRecord& r = *record;
    auto fail = [&r]() -> ObjectRecord* {
        popObjects(r.subObjectsAdded);
        popPatchmaps(r.patchmapsAdded);
        popTextures(r.texturesAdded);
        return nullptr;
    };

    std::vector<MipTexture*> textures;
    for (const std::string& n : file.textures) {
        bool added;
        MipTexture* t =
            findOrLoad(textureCache, n, ".MIP", mipParse,
                       "a damaged texture: its size, levels or pixels do not fit the file", &added);
        if (!t) return fail();
        r.texturesAdded += added;
        textures.push_back(t);
    }
    std::vector<Patchmap*> patchmaps;
    for (const std::string& n : file.patchmaps) {
        bool added;
        Patchmap* p = findOrLoad(patchmapCache, n, ".PMP", pmpParse,
                                 "a damaged patchmap: its data does not fit the file", &added);
        if (!p) return fail();
        r.patchmapsAdded += added;
        patchmaps.push_back(p);
    }
    std::vector<ObjectRecord*> subObjects;
    for (const std::string& n : file.subObjects) {
        // A sub-object loaded here is pushed last, after whatever its own
        // load added; it counts once, and freeing it frees the rest.
        const size_t before = objectCache.size();
        ObjectRecord* sub = objLoad(n.c_str());
        if (!sub) return fail();
        r.subObjectsAdded += objectCache.size() > before;
        subObjects.push_back(sub);
    }
    if (!objBind(file, textures, patchmaps, subObjects, r)) {
        refuse(fileName, "a damaged object: its display list does not bind");
        return fail();
    }
    objectCache.push_back(std::move(record));
    return objectCache.back().get();
}

int32_t* placement(ObjSlot slot) {
    if (!slot.object) return nullptr;
    const DlNode node = objResolve(slot.object, slot.object->body[static_cast<size_t>(slot.word)]);
    int32_t* w = node.object->body.data() + node.word;
    return dlKind(w[0]) == DL_PLACE ? w : nullptr;
}

} // namespace

DlNode objResolve(ObjectRecord* object, int32_t reference) {
    if (reference >= 0) return {object, reference};
    const size_t i = static_cast<size_t>(~reference);
    if (i >= object->subObjects.size()) return object->slotModels[i - object->subObjects.size()];
    ObjectRecord* sub = object->subObjects[i];
    return {sub, sub->root};
}

bool objBind(const ObjectFile& file, const std::vector<MipTexture*>& textures,
             const std::vector<Patchmap*>& patchmaps, const std::vector<ObjectRecord*>& subObjects,
             ObjectRecord& out) {
    if (textures.size() != file.textures.size() || patchmaps.size() != file.patchmaps.size() ||
        subObjects.size() != file.subObjects.size() || file.body.empty() || file.rootOffset < 0 ||
        file.rootOffset % 4 != 0 || file.rootOffset / 4 >= static_cast<int32_t>(file.body.size())) {
        errFlag = 1;
        return false;
    }
    ObjectRecord bound;
    std::copy_n(out.name, kAssetNameSize, bound.name);
    bound.texturesAdded = out.texturesAdded;
    bound.patchmapsAdded = out.patchmapsAdded;
    bound.subObjectsAdded = out.subObjectsAdded;
    if (!Binder(file, textures, patchmaps, subObjects, bound).run()) {
        errFlag = 1;
        return false;
    }
    out = std::move(bound);
    return true;
}

ObjectRecord* objLoad(const char* fileName) {
    std::string base(fileName);
    base = base.substr(0, base.find('.'));
    if (base.size() > size_t(kAssetNameSize)) base.resize(kAssetNameSize);
    if (loading.empty()) problem.clear();
    if (!assetNameIsSafe(base)) {
        refuse(base, "not a name of the data folders");
        errFlag = 1;
        return nullptr;
    }
    const Name name = toName(base);
    for (auto it = objectCache.rbegin(); it != objectCache.rend(); ++it)
        if (std::memcmp((*it)->name, name.data(), name.size()) == 0) return it->get();
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
        refuse(base + ".3DO", "names itself as its own sub-object");
        errFlag = 1;
        return nullptr;
    }
    loading.push_back(name);
    ObjectRecord* record = loadObject(base);
    loading.pop_back();
    if (!record) errFlag = 1;
    return record;
}

void objFree(ObjectRecord* record) {
    if (objectCache.empty() || objectCache.back().get() != record) return;
    const std::unique_ptr<ObjectRecord> owned = std::move(objectCache.back());
    objectCache.pop_back();
    popObjects(owned->subObjectsAdded);
    popPatchmaps(owned->patchmapsAdded);
    popTextures(owned->texturesAdded);
}

const std::string& objLoadProblem() {
    return problem;
}

int32_t objItemCount(const ObjectRecord* record) {
    const int32_t* w = record->body.data() + record->root;
    return dlKind(w[0]) == DL_ITEMS ? w[DlItemsNode::kCount] : 0;
}

ObjSlot objGetItem(ObjectRecord* record, int32_t n) {
    if (n < 0 || n >= objItemCount(record)) return {};
    return {record, record->root + DlItemsNode::kItems + n};
}

void objSetPosition(ObjSlot slot, int32_t x, int32_t y, int32_t z) {
    if (int32_t* w = placement(slot)) {
        w[DlPlaceNode::kX] = x;
        w[DlPlaceNode::kY] = y;
        w[DlPlaceNode::kZ] = z;
    }
}

bool objGetPosition(ObjSlot slot, int32_t& x, int32_t& y, int32_t& z) {
    const int32_t* w = placement(slot);
    if (!w) return false;
    x = w[DlPlaceNode::kX];
    y = w[DlPlaceNode::kY];
    z = w[DlPlaceNode::kZ];
    return true;
}

void objSetAngles(ObjSlot slot, int32_t a1, int32_t a2, int32_t a3) {
    if (int32_t* w = placement(slot)) {
        w[DlPlaceNode::kHeading] = a1;
        w[DlPlaceNode::kPitch] = a2;
        w[DlPlaceNode::kBank] = a3;
    }
}

void objSetPlacement(ObjSlot slot, int32_t x, int32_t y, int32_t z, int32_t a1, int32_t a2,
                     int32_t a3) {
    objSetPosition(slot, x, y, z);
    objSetAngles(slot, a1, a2, a3);
}

void objResizePatchmap(DlNode node, int32_t size) {
    int32_t* w = node.object->body.data() + node.word;
    const int32_t kind = static_cast<int32_t>(dlKind(w[0]));
    if (kind != DL_PATCHMAP && kind != DL_PATCHMAP2) {
        dbgPrintf("ERROR: patchmap resize called with type %d\n", kind);
        return;
    }
    w[DlPatchmapNode::kSize] = size;
}

ObjSlot objChildSlot(ObjSlot slot) {
    if (!slot.object) return {};
    const DlNode node = objResolve(slot.object, slot.object->body[static_cast<size_t>(slot.word)]);
    const int32_t* w = node.object->body.data() + node.word;
    int32_t first = -1;
    dlForEachChild(dlKind(w[0]), w, [&](int32_t child) {
        if (first < 0) first = child;
    });
    if (first < 0) return {};
    return {node.object, node.word + first};
}

DlNode objSlotModel(ObjSlot slot) {
    if (!slot.object) return {};
    return objResolve(slot.object, slot.object->body[static_cast<size_t>(slot.word)]);
}

void objSetSlotModel(ObjSlot slot, DlNode model) {
    if (!slot.object || !model.object) return;
    ObjectRecord& o = *slot.object;
    int32_t& word = o.body[static_cast<size_t>(slot.word)];
    if (model.object == &o) {
        word = model.word;
        return;
    }
    const int32_t subs = static_cast<int32_t>(o.subObjects.size());
    for (int32_t i = 0; i < subs; ++i)
        if (o.subObjects[static_cast<size_t>(i)] == model.object && model.object->root == model.word) {
            word = ~i;
            return;
        }
    auto it = std::find(o.slotModels.begin(), o.slotModels.end(), model);
    if (it == o.slotModels.end()) it = o.slotModels.insert(it, model);
    word = ~(subs + static_cast<int32_t>(it - o.slotModels.begin()));
}

DlNode objEmptyModel() {
    static ObjectRecord empty = [] {
        ObjectRecord r;
        r.body = {DL_NOP};
        r.nesting = 1;
        r.visits = 1;
        return r;
    }();
    return {&empty, 0};
}

int32_t objCachedObjects() {
    return static_cast<int32_t>(objectCache.size());
}
int32_t objCachedTextures() {
    return static_cast<int32_t>(textureCache.size());
}
int32_t objCachedPatchmaps() {
    return static_cast<int32_t>(patchmapCache.size());
}

void objReset() {
    while (!objectCache.empty()) objFree(objectCache.back().get());
    textureCache.clear();
    patchmapCache.clear();
    loading.clear();
}

std::unique_ptr<PackedSprite> rollLoadSprite(const char* fileName) {
    std::vector<uint8_t> bytes;
    auto sprite = std::make_unique<PackedSprite>();
    if (!assetReadFile(fileName, bytes) || !stpParse(bytes.data(), bytes.size(), *sprite)) {
        errFlag = 1;
        return nullptr;
    }
    return sprite;
}

std::unique_ptr<SpriteRoll> rollLoad(const char* fileName) {
    std::vector<uint8_t> bytes;
    auto roll = std::make_unique<SpriteRoll>();
    if (!assetReadFile(fileName, bytes) || !rolParse(bytes.data(), bytes.size(), *roll)) {
        errFlag = 1;
        return nullptr;
    }
    return roll;
}
