/*
 * Builds small object, texture, patchmap and sprite files on disk, loads them through objload's
 * public functions and checks the bound records, cache counts, error flag and error texts. Most
 * tests assemble a body with DlBuilder, whose calls return byte offsets, encode and write it under
 * a chosen name, then call objLoad with that name. The caches outlive a single test, so the
 * fixture empties them before and after each one; otherwise a reused name such as "T" could return
 * an earlier record instead of the file just written. Offsets from the builder are divided by 4
 * wherever they are compared with a bound body, which is indexed in words.
 */
#include "graphics/objload.h"

#include "graphics/dlbuild.h"
#include "graphics/testing_frame.h"
#include "platform/win/console.h"
#include "support/err.h"
#include "support/hometree_testing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ObjLoad : public HomeTree {
  protected:
    // The base class sets up first, then the library has to initialise, and only then are the
    // caches emptied, so every test starts from counts of 0, 0, 0.
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(libInit(), 0);
        objReset();
    }
    // Runs in the reverse order of SetUp: cached records go first, the base class last.
    void TearDown() override {
        objReset();
        HomeTree::TearDown();
    }

    // The string is built from a pair of iterators, so its length comes from the vector and zero
    // bytes inside the binary data are kept.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        put("c/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // A 2 by 2 texture with a single level. The level's last field is the header size plus one
    // level entry, because the four pixel bytes follow directly after those two.
    void writeTexture(const std::string& name, int32_t colour = 40) const {
        MipTexture t;
        t.width = 2;
        t.height = 2;
        t.flatColour = colour;
        t.levels = {{1, -4, kMipHeaderSize + kMipLevelEntrySize}};
        t.pixels = {1, 2, 3, 4};
        write(name + ".MIP", mipEncode(t));
    }
    // The sides 3 and 4 give a whole diagonal of 5, which keeps the normalised size exact: a
    // stored size of 50 becomes 320 * 50 / 5 = 3200.
    void writePatchmap(const std::string& name) const {
        Patchmap p;
        p.b0 = 3;
        p.b1 = 4;
        p.data = {0, 1, 2, 3, 0, 0};
        write(name + ".PMP", pmpEncode(p));
    }
    // A textured polygon under the texture, a patchmap, and the sub-objects
    // as children of the root group.
    static ObjectFile object(std::vector<std::string> textures, std::vector<std::string> patchmaps,
                             std::vector<std::string> subs) {
        DlBuilder b;
        const int32_t v0 = b.vertex(0, 0, 0, 0, 0);
        // With v0 at the origin, this vertex lies 50 away in 3D (30, 40, 0) and 10 away in texels,
        // so a textured polygon that starts with the two gives a texel scale of 320 * 50 / 10 =
        // 1600.
        const int32_t v1 = b.vertex(30, 40, 0, 10, 0);
        std::vector<int32_t> children;
        // Operand i of each node is the position of the name in its list, so the loops must run
        // before the lists are moved into the file below.
        for (size_t i = 0; i < textures.size(); ++i)
            children.push_back(b.texture(int32_t(i), 5, b.texPoly(1, -1, {v0, v1, v0})));
        for (size_t i = 0; i < patchmaps.size(); ++i)
            children.push_back(b.patchmap(DL_PATCHMAP, v0, 50, int32_t(i)));
        for (size_t i = 0; i < subs.size(); ++i)
            children.push_back(DlBuilder::subObject(int32_t(i)));
        // The plain polygon gives the root group a child even when all three lists are empty, as
        // for the leaf objects in the tests.
        children.push_back(b.poly(3, {v0, v1}));
        return b.file(b.group(children), std::move(textures), std::move(patchmaps),
                      std::move(subs));
    }
    void writeObject(const std::string& name, const ObjectFile& file) const {
        write(name + ".3DO", objEncodeFile(file));
    }

    // Bundles the three cache sizes so that one comparison shows whether a load or a free left the
    // caches exactly as expected.
    struct Counts {
        int32_t objects, textures, patchmaps;
        bool operator==(const Counts&) const = default;
    };
    static Counts counts() {
        return {objCachedObjects(), objCachedTextures(), objCachedPatchmaps()};
    }
};

} // namespace

TEST_F(ObjLoad, SharedTexturesPatchmapsAndSubObjectsAreLoadedOnceAndFreedWithTheirAdder) {
    writeTexture("GRASS");
    writePatchmap("TREE");
    writeObject("SUB", object({"GRASS"}, {}, {}));
    writeObject("FIRST", object({"GRASS"}, {"TREE"}, {"SUB"}));
    writeObject("SECOND", object({"GRASS"}, {"TREE"}, {"SUB"}));

    // Loading FIRST caches two objects, itself and SUB, but GRASS is held once although both name
    // it.
    ObjectRecord* first = objLoad("first.3do");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(counts(), (Counts{2, 1, 1}));
    EXPECT_EQ(first->texturesAdded, 1) << "the parent's textures load before its sub-objects";
    ObjectRecord* second = objLoad("SECOND");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(counts(), (Counts{3, 1, 1}));
    // Everything SECOND names is already cached, so its load adds nothing but itself, and freeing
    // it later must leave the shared entries for FIRST.
    EXPECT_EQ(second->texturesAdded + second->patchmapsAdded + second->subObjectsAdded, 0);
    EXPECT_EQ(second->textures[0], first->textures[0]);
    EXPECT_EQ(second->subObjects[0], first->subObjects[0]);
    // This is a cache hit and does not make FIRST the newest object: the free that follows still
    // does nothing, because SECOND was loaded after it.
    EXPECT_EQ(objLoad("first.XYZ"), first) << "a cached name is found whatever the extension";

    objFree(first);
    EXPECT_EQ(counts(), (Counts{3, 1, 1})) << "only the newest object can be freed";
    objFree(second);
    EXPECT_EQ(counts(), (Counts{2, 1, 1}));
    objFree(first);
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
    // Asking to free an object that is not the newest is ignored quietly and does not raise the
    // error flag.
    EXPECT_EQ(errFlag, 0);
}

// A sub-object that brings sub-objects of its own counts once for its
// parent: freeing the parent, or a parent's failed load, frees that chain and
// nothing loaded before it.
TEST_F(ObjLoad, NestedSubObjectsAreFreedWithTheirChainOnly) {
    writeObject("OLDER", object({}, {}, {}));
    writeObject("LEAF", object({}, {}, {}));
    writeObject("MIDDLE", object({}, {}, {"LEAF"}));
    writeObject("TOP", object({}, {}, {"MIDDLE"}));
    writeObject("BROKEN", object({}, {}, {"MIDDLE", "NOSUCH"}));
    ObjectRecord* older = objLoad("OLDER");
    ASSERT_NE(older, nullptr);

    ObjectRecord* top = objLoad("TOP");
    ASSERT_NE(top, nullptr);
    // The load caches both MIDDLE and LEAF, yet the count is 1, since LEAF is counted by MIDDLE.
    // Freeing TOP therefore has to go through MIDDLE's own count to reach LEAF, taking the cache
    // from 4 objects back to 1.
    EXPECT_EQ(top->subObjectsAdded, 1);
    EXPECT_EQ(objCachedObjects(), 4);
    objFree(top);
    EXPECT_EQ(objCachedObjects(), 1);
    EXPECT_EQ(objLoad("OLDER"), older) << "still cached";

    // MIDDLE stands before the missing name, so it and LEAF are already loaded when the failure
    // comes and have to be taken out again.
    EXPECT_EQ(objLoad("BROKEN"), nullptr);
    EXPECT_EQ(objCachedObjects(), 1);
    EXPECT_EQ(objLoad("OLDER"), older) << "a failed load frees only what it added";
}

TEST_F(ObjLoad, EightCharacterNamesAndLongerFileNames) {
    writeTexture("ABCDEFGH");
    writeObject("LONGNAME", object({"ABCDEFGH"}, {}, {}));
    ObjectRecord* record = objLoad("LONGNAME12.3DO");
    ASSERT_NE(record, nullptr) << "the name is cut to 8 characters";
    // A name of 8 characters fills the whole field and leaves no terminating zero, so the string
    // must be made with an explicit length.
    EXPECT_EQ(std::string(record->name, kAssetNameSize), "LONGNAME");
    EXPECT_EQ(record->texturesAdded, 1);
    EXPECT_EQ(objLoad("LONGNAMEXY"), record);
}

TEST_F(ObjLoad, BindingTurnsOffsetsIntoIndices) {
    writeTexture("T", 40);
    writePatchmap("P");
    writeObject("SUB", object({}, {}, {}));
    DlBuilder b;
    // No node refers to this vertex. It is there to show that binding drops it: the bound object
    // ends up with 2 vertices, not 3.
    b.vertex(9, 9, 9);
    const int32_t v0 = b.vertex(0, 0, 0, 0, 0);
    const int32_t v1 = b.vertex(30, 40, 0, 10, 0);
    // Names v1 before v0, and this group is the root's first child, so v1 is met first and becomes
    // bound vertex 0.
    const int32_t shared = b.group({b.poly(3, {v1, v0})});
    const int32_t patch = b.patchmap(DL_PATCHMAP2, v1, 50, 0);
    const int32_t textured = b.texture(0, 5, b.texPoly(1, -1, {v0, v1, v0}));
    const int32_t root = b.group({shared, shared, DlBuilder::subObject(0), patch, textured});
    writeObject("MAIN", b.file(root, {"T"}, {"P"}, {"SUB"}));

    GuardedFrame frame{320, 200, 120};
    ASSERT_EQ(viewInitViewports(), 0);
    ObjectRecord* record = objLoad("MAIN");
    ASSERT_NE(record, nullptr);
    const int32_t* w = record->body.data();
    EXPECT_EQ(record->root, root / 4);
    EXPECT_EQ(w[root / 4], DL_GROUP) << "the unbound bit is cleared";
    EXPECT_EQ(w[root / 4 + DlGroupNode::kChildren], shared / 4);
    EXPECT_EQ(w[root / 4 + DlGroupNode::kChildren + 1], shared / 4);
    // The polygon was added just before the group and takes five words, two of them vertex
    // operands, so it starts 20 bytes earlier. Dividing by 4 a second time for the second
    // reference would give a wrong index here.
    EXPECT_EQ(w[shared / 4 + DlGroupNode::kChildren], (shared - 4 * 5) / 4)
        << "a shared node is bound once";
    // The stored sub-object reference does not point into this body; resolving it yields the
    // sub-object's record together with that record's own root.
    EXPECT_EQ(objResolve(record, w[root / 4 + DlGroupNode::kChildren + 2]),
              (DlNode{record->subObjects[0], record->subObjects[0]->root}));
    ASSERT_EQ(record->vertices.size(), 2u) << "only referenced vertices, each once";
    EXPECT_EQ(record->vertices[0].x, 30);
    EXPECT_EQ(record->vertexOffsets[0], v1);
    EXPECT_EQ(w[patch / 4 + DlPatchmapNode::kSize], 320 * 50 / 5) << "size normalised by the diagonal of 3 and 4";
    // 3D distance 50 over texel distance 10, times the larger side 320.
    EXPECT_EQ(record->textures[0]->texelScale, 320 * 50 / 10);
    EXPECT_EQ(w[textured / 4 + DlTextureNode::kIndex], 0);
}

// The texel scale is 320 (kTexelScaleSide) x 3D distance / texel distance
// of the first two vertices of the first textured polygon below the texture
// node, whatever view is current at the load; a nested texture node's
// polygons belong to its own texture.
TEST_F(ObjLoad, TexelScaleComesFromTheTexturesOwnFirstPolygon) {
    writeTexture("OUTER");
    writeTexture("INNER");
    writeTexture("UNUSED");
    DlBuilder b;
    const int32_t v0 = b.vertex(0, 0, 0, 0, 0);
    const int32_t v1 = b.vertex(30, 40, 0, 10, 0);
    // From v0 this vertex is 100 away in 3D and 25 in texels, giving 320 * 100 / 25 = 1280, which
    // cannot be confused with the 1600 that v0 and v1 give.
    const int32_t v2 = b.vertex(0, 0, 100, 0, 25);
    const int32_t inner = b.texture(1, 0, b.texPoly(1, -1, {v0, v1, v2}));
    // The search for OUTER's scale must pass over the nested texture node, whose polygon would
    // give 1600, and the plain polygon, and settle on the last child, which starts with v0 and v2.
    const int32_t outer = b.texture(0, 0, b.group({inner, b.poly(3, {v0, v1}), b.texPoly(1, -1, {v0, v2, v1})}));
    const int32_t flatOnly = b.texture(2, 0, b.poly(3, {v0, v1}));
    writeObject("SCALES", b.file(b.group({outer, flatOnly}), {"OUTER", "INNER", "UNUSED"}));

    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{640, 480}}) {
        SCOPED_TRACE(width);
        GuardedFrame frame{width, height, 120};
        ASSERT_EQ(viewInitViewports(), 0);
        errClear();
        ObjectRecord* record = objLoad("SCALES");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(errFlag, 0);
        EXPECT_EQ(record->textures[0]->texelScale, 320 * 100 / 25);
        EXPECT_EQ(record->textures[1]->texelScale, 320 * 50 / 10);
        EXPECT_EQ(record->textures[2]->texelScale, 0) << "no textured polygon: left for a later object";
        // Without this the second round would get the cached record and never bind under the 640
        // by 480 view. The record pointer is dead afterwards.
        objReset();
    }
}

TEST_F(ObjLoad, ItemSlotsAndPlacementSetters) {
    DlBuilder b;
    const int32_t v0 = b.vertex(0, 0, 0);
    const int32_t body = b.poly(1, {v0, v0});
    const int32_t placeA = b.place(0, 0, 0, 0, 0, 0, body);
    const int32_t placeB = b.place(0, 0, 0, 0, 0, 0, body);
    writeObject("CARS", b.file(b.items(b.end(), {placeA, placeB, body})));
    ObjectRecord* record = objLoad("CARS");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(objItemCount(record), 3);
    // Slots count from 0, so with three items, 3 is the first number out of range and gives a slot
    // with a null object.
    EXPECT_EQ(objGetItem(record, 3).object, nullptr);
    objSetPlacement(objGetItem(record, 1), 10, 20, 30, 1, 2, 3);
    objSetPosition(objGetItem(record, 2), 7, 7, 7);
    // Slot 1 is placeB. The six pose words lie next to each other from kX to kBank, so one range
    // compares position and angles together.
    const int32_t* w = record->body.data() + placeB / 4;
    EXPECT_EQ(std::vector<int32_t>(w + DlPlaceNode::kX, w + DlPlaceNode::kBank + 1),
              (std::vector<int32_t>{10, 20, 30, 1, 2, 3}));
    // Both placements share the same child polygon, but the pose is stored in the placement node
    // itself, so placeA keeps its zeros.
    EXPECT_EQ(record->body[size_t(placeA / 4 + DlPlaceNode::kX)], 0);
    EXPECT_EQ(record->body[size_t(body / 4 + DlPolyNode::kColour)], 1)
        << "a slot that is not a placement is left alone";
}

TEST_F(ObjLoad, SlotsTakeNodesOfTheirOwnObjectOfOthersAndTheEmptyModel) {
    DlBuilder w;
    const int32_t v = w.vertex(0, 0, 0);
    writeObject("WHEEL", w.file(w.group({w.poly(4, {v, v}), w.poly(5, {v, v})})));
    DlBuilder b;
    const int32_t v0 = b.vertex(0, 0, 0);
    const int32_t own = b.poly(1, {v0, v0});
    const int32_t place = b.place(0, 0, 0, 0, 0, 0, own);
    writeObject("BODY", b.file(b.items(b.end(), {place, own}), {}, {}, {"WHEEL"}));
    ObjectRecord* body = objLoad("BODY");
    ASSERT_NE(body, nullptr);
    // BODY has already loaded WHEEL as its sub-object, so this returns the same record that
    // body->subObjects[0] points to.
    ObjectRecord* wheel = objLoad("WHEEL");

    const ObjSlot slot = objChildSlot(objGetItem(body, 0));
    ASSERT_EQ(slot.object, body);
    EXPECT_EQ(objSlotModel(slot), (DlNode{body, own / 4}));
    EXPECT_EQ(objChildSlot(objGetItem(body, 1)).object, nullptr) << "a polygon has no child";

    // The sub-object's root is named through the sub-object; an inner node
    // of it, twice, takes one slot-model entry.
    objSetSlotModel(slot, {wheel, wheel->root});
    // References to sub-objects are stored inverted, so ~0 means the root of sub-object 0. Such a
    // reference needs no entry in slotModels.
    EXPECT_EQ(body->body[size_t(slot.word)], ~0);
    const int32_t inner = wheel->body[size_t(wheel->root + DlGroupNode::kChildren + 1)];
    objSetSlotModel(slot, {wheel, inner});
    objSetSlotModel(slot, {wheel, inner});
    EXPECT_EQ(objSlotModel(slot), (DlNode{wheel, inner}));
    // With one sub-object, entry 0 of slotModels is written as ~(1 + 0), or -2. Setting the same
    // node again must find that entry, or repeated changes of a model would make the list grow.
    EXPECT_EQ(body->slotModels.size(), 1u);
    objSetSlotModel(slot, objEmptyModel());
    EXPECT_EQ(dlKind(objSlotModel(slot).object->body[0]), uint32_t(DL_NOP));
    objSetSlotModel(slot, {body, own / 4});
    // A node of the slot's own object is stored as its plain word index, the same form that
    // binding gave the reference.
    EXPECT_EQ(body->body[size_t(slot.word)], own / 4);
}

TEST_F(ObjLoad, PatchmapResizeTouchesPatchmapNodesOnly) {
    writePatchmap("P");
    DlBuilder b;
    const int32_t v0 = b.vertex(0, 0, 0);
    const int32_t patch = b.patchmap(DL_PATCHMAP2, v0, 50, 0);
    const int32_t poly = b.poly(3, {v0, v0});
    writeObject("PATCHED", b.file(b.group({patch, poly}), {}, {"P"}));
    ObjectRecord* record = objLoad("PATCHED");
    ASSERT_NE(record, nullptr);
    objResizePatchmap({record, patch / 4}, 77);
    // The size is stored as given, 77, with no scaling by the patchmap's diagonal, so callers must
    // pass an already normalised size.
    EXPECT_EQ(record->body[size_t(patch / 4 + DlPatchmapNode::kSize)], 77);
    // Empties the console history so that the single line expected below can only come from the
    // refused resize.
    winResetConsole();
    objResizePatchmap({record, poly / 4}, 77);
    // The stored count is one less than the number of vertices: this polygon was built with two.
    EXPECT_EQ(record->body[size_t(poly / 4 + DlPolyNode::kCount)], 1)
        << "the polygon's vertex count is kept";
    ASSERT_EQ(winConsoleRecent().size(), 1u);
    EXPECT_EQ(winConsoleRecent()[0], "ERROR: patchmap resize called with type 1\n");
}

TEST_F(ObjLoad, DamagedObjectsFailCleanlyAndLeaveTheCachesAsTheyWere) {
    writeTexture("T");
    writePatchmap("P");
    Patchmap flat;
    flat.data = {0, 0};
    write("ZERO.PMP", pmpEncode(flat));
    writeObject("KEEP", object({"T"}, {"P"}, {}));
    writeObject("SUB", object({}, {}, {}));
    // KEEP stays cached with T and P throughout, so each failing load must distinguish what it
    // added from what was there before.
    ASSERT_NE(objLoad("KEEP"), nullptr);

    // The builder is declared first because members are initialised in the order of declaration
    // and the others are made by calling it. Each case gets a fresh one, so edits to its words
    // cannot leak into the next.
    struct Build {
        DlBuilder b;
        int32_t v0, v1, poly;
        Build() : v0(b.vertex(0, 0, 0)), v1(b.vertex(1, 1, 1)), poly(b.poly(1, {v0, v1})) {}
    };
    using Make = std::function<ObjectFile(Build&)>;
    struct Case {
        const char* why;
        Make make;
    };
    // Each entry breaks one rule in a file that is otherwise well formed, and the text is printed
    // when that case does not behave. The item list case differs from the plain polygon directly
    // under a texture node, which loads with a scale of 0.
    const Case cases[] = {
        {"a reference beyond the body", [](Build& s) { return s.b.file(s.b.group({s.b.size()})); }},
        {"a misaligned reference", [](Build& s) { return s.b.file(s.b.group({s.poly + 2})); }},
        {"a reference into the middle of a node",
         [](Build& s) { return s.b.file(s.b.group({s.poly + 4})); }},
        {"a vertex beyond the body",
         [](Build& s) {
             // The margin of 400 bytes keeps the offset past the end even after this polygon
             // itself has been added to the body.
             return s.b.file(s.b.poly(1, {s.v0, s.b.size() + 400}));
         }},
        {"a texture index beyond T",
         [](Build& s) {
             return s.b.file(s.b.texture(1, 0, s.b.texPoly(1, 0, {s.v0, s.v1})), {"T"});
         }},
        {"a patchmap index beyond P",
         [](Build& s) { return s.b.file(s.b.patchmap(DL_PATCHMAP, s.v0, 9, 1), {}, {"P"}); }},
        {"a sub-object beyond S",
         [](Build& s) { return s.b.file(s.b.group({DlBuilder::subObject(1)}), {}, {}, {"SUB"}); }},
        {"kind 19",
         [](Build& s) {
             const int32_t n = s.b.nop();
             // The low part, 0x13, is 19; the top bit is the unbound mark that binding clears.
             s.b.word(n) = int32_t(0x80000013u);
             return s.b.file(n);
         }},
        {"a group count past the body",
         [](Build& s) {
             const int32_t g = s.b.group({s.poly});
             // The word 4 bytes into a group is its child count, so the list now claims 1000
             // children and runs past the end of the body.
             s.b.word(g + 4) = 1000;
             return s.b.file(g);
         }},
        {"a polygon of one vertex", [](Build& s) { return s.b.file(s.b.poly(1, {s.v0})); }},
        {"a recolour index of 256",
         [](Build& s) {
             return s.b.file(s.b.recolour({{256, 1}}, s.poly));
         }},
        {"a level-of-detail list without its closing 0",
         [](Build& s) {
             return s.b.file(s.b.lod(s.v0, {{50, s.poly}}));
         }},
        {"a reference cycle",
         [](Build& s) {
             const int32_t g = s.b.group({s.poly, s.poly});
             // A group's children start at byte 8, so byte 12 is the second one. The first stays
             // valid, and an outer group puts the cycle below the root, so checking the root alone
             // would not find it.
             s.b.word(g + 12) = g;
             return s.b.file(s.b.group({g}));
         }},
        {"a node referring to itself through a tail step",
         [](Build& s) {
             const int32_t n = s.b.items(s.poly, {});
             s.b.word(n + 4) = n;
             return s.b.file(n);
         }},
        {"a missing texture file",
         [](Build& s) {
             return s.b.file(s.b.texture(0, 0, s.b.texPoly(1, 0, {s.v0, s.v1})), {"NOSUCH"});
         }},
        {"a texture whose item list holds no textured polygon",
         [](Build& s) { return s.b.file(s.b.texture(0, 0, s.b.items(s.poly, {s.poly})), {"T"}); }},
        {"a patchmap whose diagonal is 0",
         [](Build& s) { return s.b.file(s.b.patchmap(DL_PATCHMAP, s.v0, 9, 0), {}, {"ZERO"}); }},
        {"an object naming itself",
         [](Build& s) { return s.b.file(s.b.group({DlBuilder::subObject(0)}), {}, {}, {"BAD"}); }},
        {"a sub-object that is missing",
         [](Build& s) {
             // The body is a valid polygon; only the name list fails. SUB is read from disk before
             // NOSUCH is tried, so it has to leave the cache again, while the cached T and P stay.
             return s.b.file(s.poly, {"T"}, {"P"}, {"SUB", "NOSUCH"});
         }},
    };
    const Counts before = counts();
    for (const Case& c : cases) {
        Build s;
        writeObject("BAD", c.make(s));
        // The flag stays raised until cleared, so without this one failure would satisfy the check
        // of every later case.
        errClear();
        ObjectRecord* loaded = objLoad("BAD");
        EXPECT_EQ(loaded, nullptr) << c.why;
        // Matters when a case wrongly loads: BAD would stay cached under its name, and the
        // following cases would get that record instead of their own file.
        objFree(loaded);
        EXPECT_EQ(errFlag, 1) << c.why;
        EXPECT_EQ(counts(), before) << c.why;
    }
    // The same file cut short.
    Build s;
    std::vector<uint8_t> bytes = objEncodeFile(s.b.file(s.poly));
    bytes.pop_back();
    write("BAD.3DO", bytes);
    EXPECT_EQ(objLoad("BAD"), nullptr);
    EXPECT_EQ(counts(), before);
    // KEEP is cached here, so a loader that merely dropped the directory part would return it.
    EXPECT_EQ(objLoad("..\\KEEP"), nullptr) << "a path is not a name";
}

TEST_F(ObjLoad, AFailedLoadNamesTheFileAtFaultAndWhy) {
    writeTexture("T");
    write("CUT.MIP", {20, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    write("EMPTY.MIP", {});
    write("CUT.PMP", {3, 4, 0, 0, 99, 0, 0, 0});
    // CUTSUB itself is well formed; only its texture is damaged. That lets a case check that the
    // blame goes to the innermost file.
    writeObject("CUTSUB", object({"CUT"}, {}, {}));
    std::vector<uint8_t> cut = objEncodeFile(object({"T"}, {}, {}));
    // Cuts the last word off the encoded object, leaving the start of the file intact.
    cut.resize(cut.size() - 4);
    write("CUTOBJ.3DO", cut);
    const struct {
        ObjectFile file;
        const char* problem;
    } cases[] = {
        {object({"T", "CUT"}, {}, {}),
         "CUT.MIP: a damaged texture: its size, levels or pixels do not fit the file"},
        {object({"EMPTY"}, {}, {}), "EMPTY.MIP: empty"},
        {object({"NOSUCH"}, {}, {}), "NOSUCH.MIP: could not be opened"},
        {object({}, {"CUT"}, {}), "CUT.PMP: a damaged patchmap: its data does not fit the file"},
        // The sub-object's own texture is at fault, not the sub-object.
        {object({"T"}, {}, {"CUTSUB"}),
         "CUT.MIP: a damaged texture: its size, levels or pixels do not fit the file"},
        {object({}, {}, {"CUTOBJ"}),
         "CUTOBJ.3DO: a damaged object: its header, names or body do not fit the file"},
        {object({}, {}, {"USES"}), "USES.3DO: names itself as its own sub-object"},
    };
    for (const auto& c : cases) {
        // Every case reuses one name. That works because a failed load leaves nothing cached, so
        // the next objLoad reads the new file.
        writeObject("USES", c.file);
        EXPECT_EQ(objLoad("USES"), nullptr) << c.problem;
        EXPECT_EQ(objLoadProblem(), c.problem);
    }
    writeObject("USES", object({"T"}, {}, {}));
    EXPECT_NE(objLoad("USES"), nullptr);
    // The text of the last failure must not survive a successful load.
    EXPECT_EQ(objLoadProblem(), "");
}

TEST_F(ObjLoad, DeepChainsBindWithoutRecursionAndTooDeepOrTooLongWalksAreRefused) {
    DlBuilder b;
    const int32_t v0 = b.vertex(0, 0, 0);
    int32_t node = b.poly(1, {v0, v0});
    // The polygon counts as a node too, so 999 groups above it make a chain of exactly 1000, the
    // longest that is accepted. One more group, added for DEEPER, makes 1001.
    for (int i = 0; i < kObjMaxNesting - 1; ++i) node = b.group({node});
    writeObject("DEEP", b.file(node));
    ObjectRecord* deep = objLoad("DEEP");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->nesting, kObjMaxNesting);
    writeObject("DEEPER", b.file(b.group({node})));
    EXPECT_EQ(objLoad("DEEPER"), nullptr);

    // Thirty groups each naming the one below twice: tiny, but a walk would
    // reach 2^30 polygons.
    DlBuilder d;
    const int32_t v = d.vertex(0, 0, 0);
    int32_t doubled = d.poly(1, {v, v});
    // Only 31 distinct nodes and a chain of 31, far below the nesting limit, so it is the visit
    // limit of 2^24 that refuses the object. Visits count a shared node once per parent and double
    // at each level.
    for (int i = 0; i < 30; ++i) doubled = d.group({doubled, doubled});
    writeObject("DOUBLED", d.file(doubled));
    EXPECT_EQ(objLoad("DOUBLED"), nullptr);
}

TEST_F(ObjLoad, SpritesAndRolls) {
    SpriteRoll roll;
    PackedSprite s;
    s.width = 2;
    s.height = 1;
    s.runs = {0x42, 48};
    roll.sprites = {s, s};
    write("FONT.ROL", rolEncode(roll));
    write("ONE.STP", stpEncode(s));
    std::vector<uint8_t> broken = stpEncode(s);
    broken.pop_back();
    write("BROKEN.STP", broken);

    // The file was written as FONT.ROL, so this also checks that lower case finds it. Unlike
    // objLoad, the sprite loaders take the name with its extension and hand over ownership, so
    // nothing here is left in the caches.
    const std::unique_ptr<SpriteRoll> loaded = rollLoad("font.rol");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, roll);
    const std::unique_ptr<PackedSprite> one = rollLoadSprite("ONE.STP");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(*one, s);
    errClear();
    EXPECT_EQ(rollLoadSprite("BROKEN.STP"), nullptr);
    EXPECT_EQ(rollLoad("NOSUCH.ROL"), nullptr);
    EXPECT_EQ(errFlag, 1);
}
