// DLRENDER - the display-list interpreter.
//
// A walk reads the nodes of a bound body in place (objload.h describes the
// bound form) and paints back to front: plane nodes order their children by
// the side of the plane the eye is on, level-of-detail nodes pick a child by
// the distance of a reference vertex, groups draw in list order. Most kinds
// end by continuing with one child in place of the current node (a tail
// step), so long chains of plane nodes use no stack; the other children are
// nested walks. Binding has checked every operand, refused cycles and
// bounded the nesting, so nothing is tested here but the kind, which is
// taken without the per-frame mark bits.
//
// State: the colour map, the current texture and default colour, the detail
// word and the rasteriser. A node that changes the first three restores them
// when its subtree is done. The public entry points may be reached from
// inside a walk (a DL_OBJECTS window drawing cars): such a nested object
// starts from the top-level state, as it would on its own, and the state of
// the interrupted walk is restored when it returns.
//
// Main thread only.
#include "graphics/dlrender.h"

#include "graphics/detail.h"
#include "graphics/flatpoly.h"
#include "graphics/patchblit.h"
#include "graphics/texpoly.h"
#include "graphics/viewport.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

struct DrawState {
    std::array<uint8_t, 256> colourMap;
    const MipTexture* texture = nullptr;
    int32_t defaultColour = 0;
};

DrawState topLevelState() {
    DrawState s;
    for (int i = 0; i < 256; ++i) s.colourMap[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return s;
}

DrawState state = topLevelState();
DlRasteriser rasteriser = dlDefaultRasteriser();
int walkDepth = 0;
std::vector<ModelVertex*> vertexScratch;
std::vector<uint8_t> savedColours;

ModelVertex* const* polygonVertices(ObjectRecord& object, const int32_t* words, int32_t n) {
    vertexScratch.resize(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i)
        vertexScratch[static_cast<size_t>(i)] = &object.vertices[static_cast<size_t>(words[i])];
    return vertexScratch.data();
}

void drawFlat(int32_t n, ModelVertex* const* vertices) {
    if (rasteriser.flat) rasteriser.flat(n, vertices);
}

uint32_t magnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The distance estimate of a level-of-detail node: the largest of |depth|,
// |x|, |y| plus a quarter of each of the other two.
int32_t lodEstimate(const ViewVertex& v) {
    uint32_t m[3] = {magnitude(v.depth), magnitude(v.x), magnitude(v.y)};
    std::sort(m, m + 3);
    return static_cast<int32_t>(m[2] + (m[1] >> 2) + (m[0] >> 2));
}

// One screen coordinate of a patchmap anchor outside the view volume; false
// when it does not fit or lies more than 128 pixels off the window.
bool projectAxis(int32_t value, int32_t minusHalf, int32_t depth, int32_t centre, int32_t low,
                 int32_t high, int32_t& out) {
    const int64_t product = int64_t(value) * minusHalf;
    if (std::llabs(product >> 32) >= depth) return false;
    const int64_t screen = product / depth + centre;
    if (screen + 128 < low || screen - 128 > high) return false;
    out = static_cast<int32_t>(screen);
    return true;
}

void drawPatchmap(ObjectRecord& object, const int32_t* w, char family) {
    ViewVertex* anchor =
        viewTransformPoint(&object.vertices[static_cast<size_t>(w[DlPatchmapNode::kAnchor])]);
    if (!anchor || anchor->depth <= 0) return;
    const ViewWindow& window = viewWindow();
    int32_t x = anchor->screenX, y = anchor->screenY;
    if (anchor->outcode != 0) {
        if (!projectAxis(anchor->x, window.minusHalfWidth, anchor->depth, window.centreX,
                         window.left, window.right, x) ||
            !projectAxis(anchor->y, window.minusHalfHeight, anchor->depth, window.centreY,
                         window.top, window.bottom, y))
            return;
        anchor->screenX = static_cast<int16_t>(x);
        anchor->screenY = static_cast<int16_t>(y);
    }
    const int32_t s1 =
        static_cast<int32_t>((int64_t(window.scale) * w[DlPatchmapNode::kSize]) >> 16);
    const int64_t s2 = int64_t(s1) * 100 / anchor->depth;
    const int64_t percent = s2 * viewLargerSide() / 320;
    const int64_t p = std::min<int64_t>(std::llabs(percent), 400);
    const int routine = (p <= 100 ? 1 : p <= 200 ? 2 : 3) + (percent < 0 ? 3 : 0);
    if (rasteriser.patchmap)
        rasteriser.patchmap(family, routine, x, y,
                            *object.patchmaps[static_cast<size_t>(w[DlPatchmapNode::kIndex])],
                            static_cast<int32_t>(p));
}

// The words of a plane node's children in drawing order, seen from the
// front and from behind.
struct PlaneOrder {
    int count;
    int32_t words[3];
};
constexpr int32_t A = DlPlaneNode::kChildA, B = DlPlaneNode::kChildB, C = DlPlaneNode::kChildC,
                  D = DlPlaneNode::kChildD;
// clang-format off
constexpr PlaneOrder kPlaneOrders[6][2] = {
    {{1, {A}},       {0, {}}},         // DL_FRONT_ONLY: A / nothing
    {{1, {A}},       {1, {B}}},        // DL_SIDE: A / B
    {{3, {B, C, A}}, {2, {A, B}}},     // DL_BSP_FRONTFACE: B, C, A / A, B
    {{3, {B, C, A}}, {3, {A, C, B}}},  // DL_BSP_ONPLANE: B, C, A / A, C, B
    {{3, {B, C, A}}, {3, {A, D, B}}},  // DL_BSP_TWOFACE: B, C, A / A, D, B
    {{2, {B, A}},    {2, {A, B}}},     // DL_BSP: B, A / A, B
};
// clang-format on

void walk(DlNode node) {
    for (;;) {
        ObjectRecord& object = *node.object;
        const int32_t* w = object.body.data() + node.word;
        auto child = [&](int32_t word) { return objResolve(node.object, w[word]); };
        switch (dlKind(w[0])) {
        case DL_POLY: {
            using N = DlPolyNode;
            polyColour = state.colourMap[static_cast<size_t>(w[N::kColour])];
            drawFlat(w[N::kCount], polygonVertices(object, w + N::kVertices, w[N::kCount]));
            return;
        }
        case DL_TEXPOLY: {
            using N = DlTexPolyNode;
            const int32_t n = w[N::kCount];
            ModelVertex* const* vertices = polygonVertices(object, w + N::kVertices, n);
            if ((static_cast<uint32_t>(w[N::kDetail]) & dlDetailWord()) != 0 && state.texture) {
                if (rasteriser.textured) rasteriser.textured(n, vertices, *state.texture);
            } else {
                const int32_t colour = w[N::kColour];
                polyColour = colour == -1 ? state.defaultColour
                                          : state.colourMap[static_cast<size_t>(colour)];
                drawFlat(n, vertices);
            }
            return;
        }
        case DL_PATCHMAP:
            drawPatchmap(object, w, 'B');
            return;
        case DL_PATCHMAP2:
            drawPatchmap(object, w, 'A');
            return;
        case DL_TEXTURE: {
            const MipTexture* texture = state.texture;
            const int32_t colour = state.defaultColour;
            state.texture = object.textures[static_cast<size_t>(w[DlTextureNode::kIndex])];
            state.defaultColour = w[DlTextureNode::kColour];
            walk(child(DlTextureNode::kChild));
            state.texture = texture;
            state.defaultColour = colour;
            return;
        }
        case DL_FRONT_ONLY:
        case DL_SIDE:
        case DL_BSP_FRONTFACE:
        case DL_BSP_ONPLANE:
        case DL_BSP_TWOFACE:
        case DL_BSP: {
            const ViewPlane plane = dlPlaneOf(w);
            const uint32_t kind = dlKind(w[0]);
            const PlaneOrder& order =
                kPlaneOrders[kind - DL_FRONT_ONLY][viewPlaneSide(plane) != 0 ? 0 : 1];
            if (order.count == 0) return;
            for (int i = 0; i + 1 < order.count; ++i) walk(child(order.words[i]));
            node = child(order.words[order.count - 1]);
            continue;
        }
        case DL_GROUP:
            for (int32_t i = 0; i < w[DlGroupNode::kCount]; ++i)
                walk(child(DlGroupNode::kChildren + i));
            return;
        case DL_OBJECTS: {
            using N = DlObjectsNode;
            if (rasteriser.objects)
                rasteriser.objects(w[N::kDistanceFrom], w[N::kDistanceTo], w[N::kLateralFrom],
                                   w[N::kLateralTo]);
            return;
        }
        case DL_LOD: {
            using N = DlLodNode;
            const ViewVertex* reference =
                viewTransformPoint(&object.vertices[static_cast<size_t>(w[N::kVertex])]);
            if (!reference) return;
            const int32_t estimate = lodEstimate(*reference);
            for (int32_t pair = 0;; ++pair) {
                if (w[N::threshold(pair)] <= estimate) {
                    node = child(N::child(pair));
                    break;
                }
                if (w[N::threshold(pair)] == 0) return;
            }
            continue;
        }
        case DL_RECOLOUR: {
            using N = DlRecolourNode;
            const int32_t n = w[N::kCount];
            if (n == 0) {
                node = child(N::child(0));
                continue;
            }
            for (int32_t i = 0; i < n; ++i) {
                uint8_t& entry = state.colourMap[static_cast<size_t>(w[N::index(i)])];
                savedColours.push_back(entry);
                entry = static_cast<uint8_t>(w[N::value(i)]);
            }
            walk(child(N::child(n)));
            for (int32_t i = n - 1; i >= 0; --i) {
                state.colourMap[static_cast<size_t>(w[N::index(i)])] = savedColours.back();
                savedColours.pop_back();
            }
            return;
        }
        case DL_PLACE: {
            using N = DlPlaceNode;
            if (!viewPushObject(
                    w[N::kX], w[N::kY], w[N::kZ], static_cast<BinaryAngle>(w[N::kHeading]),
                    static_cast<BinaryAngle>(w[N::kPitch]), static_cast<BinaryAngle>(w[N::kBank])))
                return;
            walk(child(N::kChild));
            viewPop();
            return;
        }
        case DL_ITEMS:
            node = child(DlItemsNode::kDefault);
            continue;
        default:
            return; // DL_END, DL_NOP
        }
    }
}

} // namespace

DlRasteriser dlDefaultRasteriser() {
    return {polyDrawFlat, polyDrawTextured, gfxDrawPatchmap, nullptr};
}
void dlSetRasteriser(const DlRasteriser& r) {
    rasteriser = r;
}

void dlDrawNode(DlNode node) {
    if (walkDepth == 0) {
        ++walkDepth;
        walk(node);
        --walkDepth;
        return;
    }
    const DrawState outer = state;
    state = topLevelState();
    ++walkDepth;
    walk(node);
    --walkDepth;
    state = outer;
}

void dlDrawObject(ObjectRecord* object) {
    dlDrawNode({object, object->root});
}

void dlDrawObject(ObjSlot slot) {
    if (slot.object)
        dlDrawNode(objResolve(slot.object, slot.object->body[static_cast<size_t>(slot.word)]));
}

uint8_t dlColourMap(int32_t index) {
    return state.colourMap[static_cast<size_t>(index & 0xFF)];
}
void dlSetDetailWord(uint32_t word) {
    detailSetWord(word);
}
uint32_t dlDetailWord() {
    return detailWord();
}

void dlReset() {
    state = topLevelState();
    detailOn(-1);
    rasteriser = dlDefaultRasteriser();
    walkDepth = 0;
    savedColours.clear();
}
