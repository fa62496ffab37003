// DLBUILD - display-list bodies in their stored form.
#include "graphics/dlbuild.h"

// Builds a display-list body as one growing vector of 32-bit words, in which records are named by
// byte offset. Appending returns the offset of the new word, and a parent stores that number to
// refer to its child, so the calls run from vertices to polygons to enclosing nodes and finally
// file(). Offsets stay valid when the vector reallocates, whereas a reference obtained from word()
// may not. Node methods reserve a zeroed record first and then fill its operands by word index.
int32_t DlBuilder::append(int32_t w) {
    words_.push_back(w);
    return size() - 4;
}

int32_t DlBuilder::node(int32_t kind, int32_t length) {
    const int32_t at = append(static_cast<int32_t>(static_cast<uint32_t>(kind) | kDlUnbound));
    for (int32_t i = 1; i < length; ++i) append(0);
    return at;
}

// Mixes two units: node is a byte offset, word an index inside that node. Node 20 with word 3
// writes words_[8]. Nothing checks the range, so the record must already be long enough.
void DlBuilder::put(int32_t node, int32_t word, int32_t value) {
    words_[static_cast<size_t>(node / 4 + word)] = value;
}

int32_t DlBuilder::vertex(int32_t x, int32_t y, int32_t z, int16_t u, int16_t v) {
    using R = DlVertexRecord;
    const int32_t at = size();
    // resize zeroes the new words, which leaves the slot word at 0.
    words_.resize(words_.size() + R::kWords);
    put(at, R::kX, x);
    put(at, R::kY, y);
    put(at, R::kZ, z);
    // Going through uint16_t keeps a negative u from sign-extending over v: u = -1, v = 2 gives
    // 0x0002FFFF.
    put(at, R::kUv,
        static_cast<int32_t>(static_cast<uint16_t>(u) |
                             (uint32_t(static_cast<uint16_t>(v)) << 16)));
    return at;
}

int32_t DlBuilder::end() {
    return node(DL_END, DlEmptyNode::kLength);
}
int32_t DlBuilder::nop() {
    return node(DL_NOP, DlEmptyNode::kLength);
}

// A polygon node of either kind: its colour, its count and its vertices.
template <class N>
int32_t DlBuilder::polygon(int32_t kind, int32_t colour, const std::vector<int32_t>& vertices) {
    const auto n = static_cast<int32_t>(vertices.size());
    const int32_t at = node(kind, N::kVertices + n);
    put(at, N::kColour, colour);
    // The stored count is one less than the number of vertices, because the interpreter reads
    // operands 0 to n inclusive. A triangle passes three vertices and stores 2.
    put(at, N::kCount, n - 1);
    for (int32_t i = 0; i < n; ++i) put(at, N::kVertices + i, vertices[static_cast<size_t>(i)]);
    return at;
}

int32_t DlBuilder::poly(int32_t colour, const std::vector<int32_t>& vertices) {
    return polygon<DlPolyNode>(DL_POLY, colour, vertices);
}

int32_t DlBuilder::texPoly(uint32_t detailBits, int32_t colour,
                           const std::vector<int32_t>& vertices) {
    const int32_t at = polygon<DlTexPolyNode>(DL_TEXPOLY, colour, vertices);
    // polygon knows nothing of the detail word and leaves it 0, a value that would always select
    // flat drawing.
    put(at, DlTexPolyNode::kDetail, static_cast<int32_t>(detailBits));
    return at;
}

// Operands missing from the list keep the zero that node() wrote.
int32_t DlBuilder::fixed(int32_t kind, int32_t length,
                         std::initializer_list<std::pair<int32_t, int32_t>> operands) {
    const int32_t at = node(kind, length);
    for (const auto& [word, value] : operands) put(at, word, value);
    return at;
}

int32_t DlBuilder::patchmap(int32_t kind, int32_t anchor, int32_t size, int32_t patchmapIndex) {
    using N = DlPatchmapNode;
    return fixed(kind, N::kLength,
                 {{N::kAnchor, anchor}, {N::kSize, size}, {N::kIndex, patchmapIndex}});
}

int32_t DlBuilder::texture(int32_t textureIndex, int32_t defaultColour, int32_t child) {
    using N = DlTextureNode;
    return fixed(DL_TEXTURE, N::kLength,
                 {{N::kIndex, textureIndex}, {N::kColour, defaultColour}, {N::kChild, child}});
}

int32_t DlBuilder::plane(int32_t kind, const ViewPlane& p, const std::vector<int32_t>& children) {
    using N = DlPlaneNode;
    const uint64_t d = static_cast<uint64_t>(p.d);
    const auto n = static_cast<int32_t>(children.size());
    // The length follows the list passed in, but readers take the child count from the kind alone,
    // so the two must agree: DL_BSP_TWOFACE needs four children, DL_BSP two.
    const int32_t at = node(kind, N::kChildA + n);
    put(at, N::kA, p.a);
    put(at, N::kB, p.b);
    put(at, N::kC, p.c);
    put(at, N::kDLow, static_cast<int32_t>(d & 0xFFFFFFFFu));
    // The shift works on the unsigned copy, and dlPlaneOf joins the halves again; d = -1 becomes
    // two words of 0xFFFFFFFF.
    put(at, N::kDHigh, static_cast<int32_t>(d >> 32));
    for (int32_t i = 0; i < n; ++i) put(at, N::kChildA + i, children[static_cast<size_t>(i)]);
    return at;
}

int32_t DlBuilder::group(const std::vector<int32_t>& children) {
    using N = DlGroupNode;
    const auto n = static_cast<int32_t>(children.size());
    const int32_t at = node(DL_GROUP, N::kChildren + n);
    put(at, N::kCount, n);
    for (int32_t i = 0; i < n; ++i) put(at, N::kChildren + i, children[static_cast<size_t>(i)]);
    return at;
}

int32_t DlBuilder::objects(int32_t distanceFrom, int32_t distanceTo, int32_t lateralFrom,
                           int32_t lateralTo) {
    using N = DlObjectsNode;
    return fixed(DL_OBJECTS, N::kLength,
                 {{N::kDistanceFrom, distanceFrom},
                  {N::kDistanceTo, distanceTo},
                  {N::kLateralFrom, lateralFrom},
                  {N::kLateralTo, lateralTo}});
}

// No pair count is stored: readers stop at threshold 0, and without that last pair they would run
// past the node. With pairs (500, a) and (0, b) the node takes six words; an estimate of 600 picks
// a, 300 picks b.
int32_t DlBuilder::lod(int32_t vertex, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    using N = DlLodNode;
    const auto n = static_cast<int32_t>(pairs.size());
    const int32_t at = node(DL_LOD, N::kPairs + 2 * n);
    put(at, N::kVertex, vertex);
    for (int32_t i = 0; i < n; ++i) {
        put(at, N::threshold(i), pairs[static_cast<size_t>(i)].first);
        put(at, N::child(i), pairs[static_cast<size_t>(i)].second);
    }
    return at;
}

int32_t DlBuilder::recolour(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t child) {
    using N = DlRecolourNode;
    const auto n = static_cast<int32_t>(pairs.size());
    // The child sits behind the pairs, so its position depends on n: two pairs put it at word 6
    // and make the node seven words long.
    const int32_t at = node(DL_RECOLOUR, N::child(n) + 1);
    put(at, N::kCount, n);
    for (int32_t i = 0; i < n; ++i) {
        put(at, N::index(i), pairs[static_cast<size_t>(i)].first);
        put(at, N::value(i), pairs[static_cast<size_t>(i)].second);
    }
    put(at, N::child(n), child);
    return at;
}

int32_t DlBuilder::place(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
                         int32_t bank, int32_t child) {
    using N = DlPlaceNode;
    return fixed(DL_PLACE, N::kLength,
                 {{N::kX, x},
                  {N::kY, y},
                  {N::kZ, z},
                  {N::kHeading, heading},
                  {N::kPitch, pitch},
                  {N::kBank, bank},
                  {N::kChild, child}});
}

int32_t DlBuilder::items(int32_t defaultChild, const std::vector<int32_t>& items) {
    using N = DlItemsNode;
    const auto n = static_cast<int32_t>(items.size());
    const int32_t at = node(DL_ITEMS, N::kItems + n);
    put(at, N::kDefault, defaultChild);
    // The count covers the item slots only, not the default child, which is the one the
    // interpreter draws.
    put(at, N::kCount, n);
    for (int32_t i = 0; i < n; ++i) put(at, N::kItems + i, items[static_cast<size_t>(i)]);
    return at;
}

ObjectFile DlBuilder::file(int32_t root, std::vector<std::string> textures,
                           std::vector<std::string> patchmaps,
                           std::vector<std::string> subObjects) const {
    ObjectFile f;
    // Nodes refer to textures, patchmaps and sub-objects by number, so each list must be in the
    // order used while building.
    f.rootOffset = root;
    f.textures = std::move(textures);
    f.patchmaps = std::move(patchmaps);
    f.subObjects = std::move(subObjects);
    f.body = words_;
    return f;
}
