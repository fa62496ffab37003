// DLBUILD - writes display-list bodies in their stored form: kind words with
// the unbound bit, references and vertex operands as byte offsets into the
// body, sub-objects as ~i (see dlbuild.cpp). Children are written before
// their parents, so every reference is known when it is written.
#pragma once

#include "graphics/assetfile.h"
#include "graphics/objload.h"
#include "graphics/view.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class DlBuilder {
  public:
    // Each call appends one record and returns its byte offset.
    int32_t vertex(int32_t x, int32_t y, int32_t z, int16_t u = 0, int16_t v = 0);
    int32_t end();
    int32_t nop();
    int32_t poly(int32_t colour, const std::vector<int32_t>& vertices);
    int32_t texPoly(uint32_t detailBits, int32_t colour, const std::vector<int32_t>& vertices);
    // kind DL_PATCHMAP or DL_PATCHMAP2.
    int32_t patchmap(int32_t kind, int32_t anchor, int32_t size, int32_t patchmapIndex);
    int32_t texture(int32_t textureIndex, int32_t defaultColour, int32_t child);
    // kinds 5-10 with their 1 to 4 children (A, B, C, D).
    int32_t plane(int32_t kind, const ViewPlane& plane, const std::vector<int32_t>& children);
    int32_t group(const std::vector<int32_t>& children);
    int32_t objects(int32_t distanceFrom, int32_t distanceTo, int32_t lateralFrom,
                    int32_t lateralTo);
    // Pairs (threshold, child), largest threshold first, the last threshold 0.
    int32_t lod(int32_t vertex, const std::vector<std::pair<int32_t, int32_t>>& pairs);
    int32_t recolour(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t child);
    int32_t place(int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch, int32_t bank,
                  int32_t child);
    int32_t items(int32_t defaultChild, const std::vector<int32_t>& items);

    // A plain data word (not a node), such as the numbers of a record.
    int32_t raw(int32_t w) { return append(w); }

    // The reference that names sub-object i.
    static int32_t subObject(int32_t i) { return ~i; }

    // The stored word at a byte offset, for patching.
    int32_t& word(int32_t offset) { return words_[static_cast<size_t>(offset / 4)]; }
    int32_t size() const { return static_cast<int32_t>(words_.size() * 4); }
    ObjectFile file(int32_t root, std::vector<std::string> textures = {},
                    std::vector<std::string> patchmaps = {},
                    std::vector<std::string> subObjects = {}) const;

  private:
    // A node of length words, the operands zero; put sets one of them.
    int32_t node(int32_t kind, int32_t length);
    void put(int32_t node, int32_t word, int32_t value);
    // A node of fixed length with its operands as (word, value) pairs.
    int32_t fixed(int32_t kind, int32_t length,
                  std::initializer_list<std::pair<int32_t, int32_t>> operands);
    template <class N>
    int32_t polygon(int32_t kind, int32_t colour, const std::vector<int32_t>& vertices);
    int32_t append(int32_t w);
    std::vector<int32_t> words_;
};
