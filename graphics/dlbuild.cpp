// DLBUILD - display-list bodies in their stored form.
#include "graphics/dlbuild.h"

int32_t DlBuilder::append(int32_t w) {
    words_.push_back(w);
    return size() - 4;
}

int32_t DlBuilder::node(int32_t kind, std::initializer_list<int32_t> operands) {
    const int32_t at = append(static_cast<int32_t>(static_cast<uint32_t>(kind) | kDlUnbound));
    for (const int32_t w : operands) append(w);
    return at;
}

int32_t DlBuilder::vertex(int32_t x, int32_t y, int32_t z, int16_t u, int16_t v) {
    const int32_t at = append(0);
    append(x);
    append(y);
    append(z);
    append(static_cast<int32_t>(static_cast<uint16_t>(u) |
                                (uint32_t(static_cast<uint16_t>(v)) << 16)));
    return at;
}

int32_t DlBuilder::end() {
    return node(DL_END, {});
}
int32_t DlBuilder::nop() {
    return node(DL_NOP, {});
}

int32_t DlBuilder::poly(int32_t colour, const std::vector<int32_t>& vertices) {
    const int32_t at = node(DL_POLY, {colour, static_cast<int32_t>(vertices.size()) - 1});
    for (const int32_t v : vertices) append(v);
    return at;
}

int32_t DlBuilder::texPoly(uint32_t detailBits, int32_t colour,
                           const std::vector<int32_t>& vertices) {
    const int32_t at = node(DL_TEXPOLY, {static_cast<int32_t>(detailBits), colour,
                                         static_cast<int32_t>(vertices.size()) - 1});
    for (const int32_t v : vertices) append(v);
    return at;
}

int32_t DlBuilder::patchmap(int32_t kind, int32_t anchor, int32_t size, int32_t patchmapIndex) {
    return node(kind, {anchor, size, patchmapIndex});
}

int32_t DlBuilder::texture(int32_t textureIndex, int32_t defaultColour, int32_t child) {
    return node(DL_TEXTURE, {textureIndex, defaultColour, child});
}

int32_t DlBuilder::plane(int32_t kind, const ViewPlane& p, const std::vector<int32_t>& children) {
    const uint64_t d = static_cast<uint64_t>(p.d);
    const int32_t at = node(kind, {p.a, p.b, p.c, static_cast<int32_t>(d & 0xFFFFFFFFu),
                                   static_cast<int32_t>(d >> 32)});
    for (const int32_t c : children) append(c);
    return at;
}

int32_t DlBuilder::group(const std::vector<int32_t>& children) {
    const int32_t at = node(DL_GROUP, {static_cast<int32_t>(children.size())});
    for (const int32_t c : children) append(c);
    return at;
}

int32_t DlBuilder::objects(int32_t distanceFrom, int32_t distanceTo, int32_t lateralFrom,
                           int32_t lateralTo) {
    return node(DL_OBJECTS, {distanceFrom, distanceTo, lateralFrom, lateralTo});
}

int32_t DlBuilder::lod(int32_t vertex, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    const int32_t at = node(DL_LOD, {vertex});
    for (const auto& [threshold, child] : pairs) {
        append(threshold);
        append(child);
    }
    return at;
}

int32_t DlBuilder::recolour(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t child) {
    const int32_t at = node(DL_RECOLOUR, {static_cast<int32_t>(pairs.size())});
    for (const auto& [index, value] : pairs) {
        append(index);
        append(value);
    }
    append(child);
    return at;
}

int32_t DlBuilder::place(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
                         int32_t bank, int32_t child) {
    return node(DL_PLACE, {x, y, z, heading, pitch, bank, child});
}

int32_t DlBuilder::items(int32_t defaultChild, const std::vector<int32_t>& items) {
    const int32_t at = node(DL_ITEMS, {defaultChild, static_cast<int32_t>(items.size())});
    for (const int32_t c : items) append(c);
    return at;
}

ObjectFile DlBuilder::file(int32_t root, std::vector<std::string> textures,
                           std::vector<std::string> patchmaps,
                           std::vector<std::string> subObjects) const {
    ObjectFile f;
    f.rootOffset = root;
    f.textures = std::move(textures);
    f.patchmaps = std::move(patchmaps);
    f.subObjects = std::move(subObjects);
    f.body = words_;
    return f;
}
