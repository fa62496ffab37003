// DLNODE - the word layout of every display-list node kind: where a node's
// operands, child references and plane words sit, and how long it is. The
// binder, the interpreter, the draw list and the body writer all read these
// tables, so a layout is written down here only.
#pragma once

#include "graphics/view.h"

#include <cstdint>

// Node kinds of a display-list body. The top two bits of a bound kind word
// are free for per-frame marks; the kind is the word under kDlKindMask.
enum DisplayListOpcode : int32_t {
    DL_END = 0,
    DL_POLY = 1,
    DL_TEXPOLY = 2,
    DL_PATCHMAP = 3,
    DL_TEXTURE = 4,
    DL_FRONT_ONLY = 5,
    DL_SIDE = 6,
    DL_BSP_FRONTFACE = 7,
    DL_BSP_ONPLANE = 8,
    DL_BSP_TWOFACE = 9,
    DL_BSP = 10,
    DL_GROUP = 11,
    DL_OBJECTS = 12,
    DL_LOD = 13,
    DL_RECOLOUR = 14,
    DL_PLACE = 15,
    DL_ITEMS = 16,
    DL_NOP = 17,
    DL_PATCHMAP2 = 18,
};
constexpr int32_t kDlKindCount = 19;
constexpr uint32_t kDlKindMask = 0x3FFFFFFF;
// Bit 31 of a stored kind word: the node is not yet bound.
constexpr uint32_t kDlUnbound = 0x80000000u;

// A vertex record of a stored body: {slot, x, y, z, u | v << 16}.
struct DlVertexRecord {
    static constexpr int32_t kX = 1, kY = 2, kZ = 3, kUv = 4, kWords = 5;
};
constexpr int32_t kVertexWords = DlVertexRecord::kWords;

// Word 0 of every node is its kind word. Names are word indices in a node.

// DL_END, DL_NOP: the kind word alone.
struct DlEmptyNode {
    static constexpr int32_t kLength = 1;
};
// DL_POLY: colour, n, then the n + 1 vertex operands of the polygon.
struct DlPolyNode {
    static constexpr int32_t kColour = 1, kCount = 2, kVertices = 3;
};
// DL_TEXPOLY: detail bits, colour (-1: the texture node's default), n,
// then the n + 1 vertex operands.
struct DlTexPolyNode {
    static constexpr int32_t kDetail = 1, kColour = 2, kCount = 3, kVertices = 4;
};
// DL_PATCHMAP, DL_PATCHMAP2: the anchor vertex, the size, the patchmap.
struct DlPatchmapNode {
    static constexpr int32_t kAnchor = 1, kSize = 2, kIndex = 3, kLength = 4;
};
// DL_TEXTURE: the texture, the default colour, the child drawn with them.
struct DlTextureNode {
    static constexpr int32_t kIndex = 1, kColour = 2, kChild = 3, kLength = 4;
};
// DL_FRONT_ONLY .. DL_BSP: the plane a x + b y + c z + d (d a 64-bit value,
// low word first), then the children A, B, C, D as far as the kind has them.
struct DlPlaneNode {
    static constexpr int32_t kA = 1, kB = 2, kC = 3, kDLow = 4, kDHigh = 5;
    static constexpr int32_t kChildA = 6, kChildB = 7, kChildC = 8, kChildD = 9;
};
constexpr bool dlIsPlaneKind(uint32_t kind) {
    return kind >= DL_FRONT_ONLY && kind <= DL_BSP;
}
// The plane of a plane node w.
constexpr ViewPlane dlPlaneOf(const int32_t* w) {
    using N = DlPlaneNode;
    return {w[N::kA], w[N::kB], w[N::kC],
            static_cast<int64_t>((uint64_t(uint32_t(w[N::kDHigh])) << 32) | uint32_t(w[N::kDLow]))};
}
// Children of a plane node kind: front-only 1, side 2, front-face and
// on-plane 3, two-face 4, split 2.
constexpr int32_t dlPlaneChildCount(uint32_t kind) {
    constexpr int32_t kCounts[] = {1, 2, 3, 3, 4, 2};
    return kCounts[kind - DL_FRONT_ONLY];
}
// DL_GROUP: n, then n children drawn in order.
struct DlGroupNode {
    static constexpr int32_t kCount = 1, kChildren = 2;
};
// DL_OBJECTS: the track window of the moving objects drawn here.
struct DlObjectsNode {
    static constexpr int32_t kDistanceFrom = 1, kDistanceTo = 2, kLateralFrom = 3, kLateralTo = 4,
                             kLength = 5;
};
// DL_LOD: the reference vertex, then pairs (threshold, child), largest
// threshold first; the pair with threshold 0 is the last.
struct DlLodNode {
    static constexpr int32_t kVertex = 1, kPairs = 2;
    static constexpr int32_t threshold(int32_t pair) { return kPairs + 2 * pair; }
    static constexpr int32_t child(int32_t pair) { return kPairs + 2 * pair + 1; }
};
// DL_RECOLOUR: n, then n pairs (colour index, new value), then the child.
struct DlRecolourNode {
    static constexpr int32_t kCount = 1, kPairs = 2;
    static constexpr int32_t index(int32_t pair) { return kPairs + 2 * pair; }
    static constexpr int32_t value(int32_t pair) { return kPairs + 2 * pair + 1; }
    static constexpr int32_t child(int32_t count) { return kPairs + 2 * count; }
};
// DL_PLACE: the position and the three angles of a placed child.
struct DlPlaceNode {
    static constexpr int32_t kX = 1, kY = 2, kZ = 3, kHeading = 4, kPitch = 5, kBank = 6,
                             kChild = 7, kLength = 8;
};
// DL_ITEMS: the default child, m, then the m item slots.
struct DlItemsNode {
    static constexpr int32_t kDefault = 1, kCount = 2, kItems = 3;
};

// The kind of a node's kind word, without the unbound bit and the marks.
constexpr uint32_t dlKind(int32_t kindWord) {
    return static_cast<uint32_t>(kindWord) & kDlKindMask;
}

// Calls child(word) for each word of node w that is a child reference, in
// walk order. The node's counts must already be known to fit its body.
template <class F> void dlForEachChild(uint32_t kind, const int32_t* w, F&& child) {
    if (dlIsPlaneKind(kind)) {
        for (int32_t i = 0; i < dlPlaneChildCount(kind); ++i) child(DlPlaneNode::kChildA + i);
        return;
    }
    switch (kind) {
    case DL_TEXTURE:
        child(DlTextureNode::kChild);
        break;
    case DL_GROUP:
        for (int32_t i = 0; i < w[DlGroupNode::kCount]; ++i) child(DlGroupNode::kChildren + i);
        break;
    case DL_LOD:
        for (int32_t pair = 0;; ++pair) {
            child(DlLodNode::child(pair));
            if (w[DlLodNode::threshold(pair)] == 0) break;
        }
        break;
    case DL_RECOLOUR:
        child(DlRecolourNode::child(w[DlRecolourNode::kCount]));
        break;
    case DL_PLACE:
        child(DlPlaceNode::kChild);
        break;
    case DL_ITEMS:
        child(DlItemsNode::kDefault);
        for (int32_t i = 0; i < w[DlItemsNode::kCount]; ++i) child(DlItemsNode::kItems + i);
        break;
    default:
        break;
    }
}
