#include "graphics/drawlist.h"

#include "graphics/detail.h"
#include "graphics/dlbuild.h"
#include "graphics/dlrender.h"
#include "sim/options.h"
#include "support/err.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Every drawable of the test circuit is a one-vertex-pair polygon whose
// first vertex carries an id in u: section x 100 + piece x 10 + role.
enum Role {
    ROLE_A = 1,
    ROLE_B = 2,
    ROLE_X = 3,
    ROLE_Y = 4,
    ROLE_OBJECT = 5,
    ROLE_C6 = 6,
    ROLE_C7 = 7,
    ROLE_C8 = 8
};
constexpr int kSceneryX = 90, kSceneryY = 91, kShared = 99;
// Pieces by their record word: quarters 0-3, halves 4-5, whole 6.
constexpr int kPieceWords = 7;

std::vector<int> drawn;
void recordFlat(int32_t, ModelVertex* const* vertices) {
    drawn.push_back(vertices[0]->u);
}

struct Options {
    int sections = 24;
    int32_t length = 400000; // not a multiple of the bucket size
    int pads = 8;
    int bucketsShort = 0;          // bucket entries left out at the end
    std::set<int> emptyQuarters34; // sections whose quarters 3 and 4 are empty
    std::set<int> behindA;         // sections whose A plane faces away from everything
    bool sharedTree = false;       // sections 1 and 2 share a tree through their X scenery
    bool groupObject = false;      // section 1's pieces stand a group object as their first
    bool splitC = false;           // C is an on-plane split with its own three children
};

class DrawListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        errClear();
        dlReset();
        detailReset();
        drawListReset();
        dlSetRasteriser({recordFlat, nullptr, nullptr, nullptr});
        drawn.clear();
    }
    void TearDown() override {
        drawListReset();
        dlReset();
    }

    int32_t poly(DlBuilder& b, int id, int32_t z0 = 0, int32_t z1 = 0) {
        return b.poly(1, {b.vertex(0, 0, z0, int16_t(id)), b.vertex(1000, 0, z1, int16_t(id))});
    }

    // A circuit whose planes are x = 0 (A: front when x >= 0) and y = 0 (B),
    // and whose first polygon pair is level: the viewer's x, y and z signs
    // choose the key.
    ObjectRecord* build(const Options& o) {
        DlBuilder b;
        const int32_t empty = b.end();
        std::vector<std::vector<int32_t>> pieces(static_cast<size_t>(o.sections));
        const int32_t tree = poly(b, kShared);
        const int32_t groupObject = b.group({poly(b, 100 + 50 + ROLE_OBJECT)});
        for (int s = 0; s < o.sections; ++s) {
            std::vector<int32_t> xTrees = {poly(b, s * 100 + kSceneryX)};
            if (o.sharedTree && (s == 1 || s == 2)) xTrees.push_back(tree);
            const int32_t xScenery = b.group(xTrees);
            const int32_t yScenery = b.group({poly(b, s * 100 + kSceneryY)});
            for (int p = 0; p < kPieceWords; ++p) {
                if ((p == 2 || p == 3) && o.emptyQuarters34.count(s)) {
                    pieces[size_t(s)].push_back(empty);
                    continue;
                }
                const int id = s * 100 + p * 10;
                int32_t c = empty;
                if (o.splitC)
                    c = b.plane(
                        DL_BSP_ONPLANE, {1, 0, 0, 0},
                        {poly(b, id + ROLE_C6), poly(b, id + ROLE_C7), poly(b, id + ROLE_C8)});
                const int32_t pairY = b.group({poly(b, id + ROLE_Y), yScenery});
                const int32_t nodeB =
                    b.plane(DL_BSP_FRONTFACE, {0, 1, 0, 0}, {pairY, c, poly(b, id + ROLE_B)});
                const int32_t pairX = b.group({poly(b, id + ROLE_X), xScenery});
                const ViewPlane planeA =
                    o.behindA.count(s) ? ViewPlane{0, 0, 0, -1} : ViewPlane{1, 0, 0, 0};
                const int32_t nodeA =
                    b.plane(DL_BSP_FRONTFACE, planeA, {nodeB, pairX, poly(b, id + ROLE_A)});
                std::vector<int32_t> children = {nodeA};
                if (o.groupObject && s == 1) children.push_back(groupObject);
                children.push_back(poly(b, id + ROLE_OBJECT));
                pieces[size_t(s)].push_back(b.group(children));
            }
        }
        // Records: pads from the end of the lap, the lap, pads from its start.
        std::vector<int32_t> recordOf(static_cast<size_t>(o.sections));
        int32_t previous = empty;
        const auto record = [&](int s) {
            std::vector<int32_t> refs(pieces[size_t(s)].begin(), pieces[size_t(s)].end());
            refs.push_back(previous);
            const int32_t at = b.group(refs);
            const int32_t start = s * o.length;
            for (int32_t v :
                 {start, start + o.length / 4, start + o.length / 2, start + 3 * o.length / 4})
                b.word(b.nop()) = v;
            previous = at;
            return at;
        };
        for (int s = o.sections - o.pads; s < o.sections; ++s) record(s);
        for (int s = 0; s < o.sections; ++s) recordOf[size_t(s)] = record(s);
        for (int s = 0; s < o.pads; ++s) record(s);
        const int32_t lap = lapLength(o);
        std::vector<int32_t> buckets;
        for (int32_t d = 0; d < lap; d += 1 << kSectionBucketShift) {
            int s = 0;
            while ((s + 1) * o.length <= d) ++s; // the first section reaching into the bucket
            buckets.push_back(recordOf[size_t(s)]);
        }
        buckets.resize(buckets.size() - size_t(o.bucketsShort));
        buckets.push_back(previous);
        const int32_t root = b.items(b.items(empty, buckets), {});
        objects.push_back(std::make_unique<ObjectRecord>());
        EXPECT_TRUE(objBind(b.file(root), {}, {}, {}, *objects.back()));
        return objects.back().get();
    }
    static int32_t lapLength(const Options& o) { return o.sections * o.length; }

    ObjectRecord* install(const Options& o) {
        ObjectRecord* circuit = build(o);
        EXPECT_TRUE(drawListSetCircuit(circuit, lapLength(o)));
        return circuit;
    }

    // Ids of the A drawables of a list, in list order.
    static std::vector<int> listed(bool behind) {
        std::vector<int> ids;
        for (int32_t i = 0; i < drawListCount(behind); ++i) {
            const DlNode a = drawListEntry(behind, i).aDrawable;
            const int32_t firstVertex = a.object->body[size_t(a.word + DlPolyNode::kVertices)];
            ids.push_back(a.object->vertices[size_t(firstVertex)].u - ROLE_A);
        }
        return ids;
    }
    std::vector<std::unique_ptr<ObjectRecord>> objects;
};

constexpr int32_t kLen = 400000;
constexpr int kQ1 = 0, kQ2 = 1, kQ3 = 2, kQ4 = 3, kH1 = 4, kH2 = 5, kWhole = 6;

// The far sections of a list: whole, halves, quarters, far to near.
std::vector<std::pair<int, int>> aheadOf(int s, int sections) {
    std::vector<std::pair<int, int>> out;
    const auto at = [&](int k) { return (s + k) % sections; };
    for (int k : {8, 7, 6}) out.push_back({at(k), kWhole});
    for (int k : {5, 4}) out.push_back({at(k), kH2}), out.push_back({at(k), kH1});
    for (int k : {3, 2, 1})
        for (int q : {kQ4, kQ3, kQ2, kQ1}) out.push_back({at(k), q});
    return out;
}
std::vector<std::pair<int, int>> behindOf(int s, int sections) {
    std::vector<std::pair<int, int>> out;
    const auto at = [&](int k) { return (s - k + sections) % sections; };
    for (int k : {8, 7, 6}) out.push_back({at(k), kWhole});
    for (int k : {5, 4}) out.push_back({at(k), kH1}), out.push_back({at(k), kH2});
    for (int k : {3, 2, 1})
        for (int q : {kQ1, kQ2, kQ3, kQ4}) out.push_back({at(k), q});
    return out;
}
std::vector<int> ids(std::vector<std::pair<int, int>> pairs) {
    std::vector<int> out;
    for (auto [s, p] : pairs) out.push_back(s * 100 + p * 10);
    return out;
}
std::vector<std::pair<int, int>> plus(std::vector<std::pair<int, int>> a,
                                      std::vector<std::pair<int, int>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(DrawListTest, HeadingBandsChooseTheListsAcrossTheLapWrap) {
    install({});
    struct Case {
        const char* what;
        int32_t d;
        int32_t heading;
        std::vector<std::pair<int, int>> ahead, behind;
    };
    // d in section 0, just past boundary 1/2 (so quarter 1 is passed ahead).
    const int32_t d0 = kLen / 4 + 10;
    // d in the last section, before boundary 1/2.
    const int32_t d23 = 23 * kLen + 10;
    const Case cases[] = {
        {"ahead at the start",
         d0,
         0x1FFFFFFF,
         plus(aheadOf(0, 24), {{0, kQ4}, {0, kQ3}, {0, kQ2}}),
         {}},
        {"ahead, negative heading",
         d0,
         -0x1FFFFFFF,
         plus(aheadOf(0, 24), {{0, kQ4}, {0, kQ3}, {0, kQ2}}),
         {}},
        {"sideways at the start", d0, 0x20000000, plus(aheadOf(0, 24), {{0, kQ4}, {0, kQ3}}),
         plus(behindOf(0, 24), {{0, kQ1}, {0, kQ2}})},
        {"back at the start", d0, 0x60000000, {}, plus(behindOf(0, 24), {{0, kQ1}, {0, kQ2}})},
        {"ahead over the lap line",
         d23,
         0,
         plus(aheadOf(23, 24), {{23, kQ4}, {23, kQ3}, {23, kQ2}, {23, kQ1}}),
         {}},
        {"straight back", d23, int32_t(0x80000000u), {}, plus(behindOf(23, 24), {{23, kQ1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawListTrackSections(1, 1, 1, c.d, c.heading);
        EXPECT_EQ(listed(false), ids(c.ahead));
        EXPECT_EQ(listed(true), ids(c.behind));
        for (int32_t i = 0; i < drawListCount(true); ++i)
            EXPECT_TRUE(drawListEntry(true, i).bits & ENTRY_BEHIND);
    }
}

TEST_F(DrawListTest, ViewerOnTheLastBoundaryKeepsTheQuarterOnBothSides) {
    install({});
    const int32_t b34 = 5 * kLen + 3 * kLen / 4;
    drawListTrackSections(1, 1, 1, b34, 0);
    std::vector<int> ahead = listed(false);
    EXPECT_EQ(std::vector<int>(ahead.end() - 2, ahead.end()), ids({{5, kQ4}, {5, kQ3}}));
    drawListTrackSections(1, 1, 1, b34, 0x40000000);
    ahead = listed(false);
    EXPECT_EQ(ahead.back(), ids({{6, kQ1}})[0]); // nothing of section 5 ahead
    const std::vector<int> behind = listed(true);
    EXPECT_EQ(std::vector<int>(behind.end() - 4, behind.end()),
              ids({{5, kQ1}, {5, kQ2}, {5, kQ3}, {5, kQ4}}));
}

TEST_F(DrawListTest, EmptyFourthQuarterDrawsForwardAsQuartersTwoAndOne) {
    Options o;
    o.emptyQuarters34 = {4};
    install(o);
    drawListTrackSections(1, 1, 1, 4 * kLen + 10, 0);
    const std::vector<int> ahead = listed(false);
    EXPECT_EQ(std::vector<int>(ahead.end() - 2, ahead.end()), ids({{4, kQ2}, {4, kQ1}}));
    // The empty quarters of a nearer section are simply left out.
    drawListTrackSections(1, 1, 1, 3 * kLen + 10, 0);
    const std::vector<int> near = listed(false);
    EXPECT_EQ(std::count(near.begin(), near.end(), ids({{4, kQ4}})[0]), 0);
}

// The role of a drawn id: a part's role, or 30 / 40 for X / Y scenery.
int roleOf(int id) {
    return id % 100 >= kSceneryX ? (id % 100 == kSceneryX ? 30 : 40) : id % 10;
}

// The viewer's side of each plane in the key decides the steps: what lies on
// the viewer's side of a plane comes after the plane's own drawable, what
// lies beyond it before. Pair X lies behind A's plane and the piece objects
// in front of it; pair Y lies in front of B's plane and the objects behind
// it. Each scenery group follows its part. With the rise test (bit 2) each
// entry's C is drawn with its objects, else C comes after the objects of the
// whole run.
TEST_F(DrawListTest, StepOrderFollowsTheKey) {
    Options o;
    o.splitC = true;
    install(o);
    const int A = ROLE_A, B = ROLE_B, X = ROLE_X, Y = ROLE_Y, O = ROLE_OBJECT, XS = 30, YS = 40;
    for (uint32_t key = 0; key < 8; ++key) {
        SCOPED_TRACE(key);
        const bool frontA = key & 1, frontB = key & 2, rise = key & 4;
        drawn.clear();
        drawListTrackSections(frontA ? 1 : -1, frontB ? 1 : -1, rise ? -1 : 1, 10 * kLen + 10, 0);
        ASSERT_GT(drawListCount(false), 1);
        ASSERT_EQ(drawListEntry(false, 0).bits & 7, key);

        std::map<int, std::pair<size_t, size_t>> span; // role: first and last place drawn
        for (size_t i = 0; i < drawn.size(); ++i) {
            auto [at, added] = span.try_emplace(roleOf(drawn[i]), i, i);
            if (!added) at->second.second = i;
        }
        const auto before = [&](int first, int then) {
            return span.at(first).second < span.at(then).first;
        };
        EXPECT_TRUE(frontA ? before(X, A) : before(A, X));
        EXPECT_TRUE(frontA ? before(A, O) : before(O, A));
        EXPECT_TRUE(frontB ? before(B, Y) : before(Y, B));
        EXPECT_TRUE(frontB ? before(O, B) : before(B, O));
        EXPECT_EQ(span.at(X).second + 1, span.at(XS).first);
        EXPECT_EQ(span.at(Y).second + 1, span.at(YS).first);

        // The objects (role 5) and C's children (6-8), by the piece they belong to.
        int lastObjectPiece = -1;
        bool cSeen = false;
        for (int id : drawn) {
            const int role = roleOf(id);
            if (role == O) {
                EXPECT_FALSE(!rise && cSeen) << "an object after C: " << id;
                lastObjectPiece = id / 10;
            } else if (role >= ROLE_C6 && role <= ROLE_C8) {
                cSeen = true;
                if (rise) {
                    EXPECT_EQ(id / 10, lastObjectPiece) << "C away from its objects: " << id;
                }
            }
        }
        EXPECT_TRUE(cSeen);
    }
}

TEST_F(DrawListTest, RunsSplitWhereTheBitsChangeAndTheLastRunsMerge) {
    Options o;
    o.behindA = {12};
    install(o);
    drawListTrackSections(1, 1, 1, 10 * kLen + 10, 0);
    // Ahead: sections 18..13 and 11..10 face A; section 12 does not. Runs:
    // [18 .. 13], [12], [11 .. 10]; each is drawn whole before the next.
    const auto firstIndex = [](int id) {
        return std::find(drawn.begin(), drawn.end(), id) - drawn.begin();
    };
    const auto lastIndex = [](int id) {
        return std::find(drawn.rbegin(), drawn.rend(), id).base() - drawn.begin() - 1;
    };
    EXPECT_LT(lastIndex(13 * 100 + kQ1 * 10 + ROLE_Y), firstIndex(12 * 100 + kQ4 * 10 + ROLE_X));
    EXPECT_LT(lastIndex(12 * 100 + kQ1 * 10 + ROLE_Y), firstIndex(11 * 100 + kQ4 * 10 + ROLE_X));

    // Sideways both last runs are alike: the behind entries join the ahead
    // run, so the Y parts of both lists come before any B drawable of either.
    drawn.clear();
    drawListTrackSections(-1, -1, 1, 3 * kLen + 10, 0x40000000);
    const int aheadY = 4 * 100 + kQ1 * 10 + ROLE_Y, behindY = 2 * 100 + kQ4 * 10 + ROLE_Y;
    const int aheadB = 4 * 100 + kQ4 * 10 + ROLE_B, behindB = 2 * 100 + kQ1 * 10 + ROLE_B;
    EXPECT_LT(firstIndex(aheadY), firstIndex(behindY));
    EXPECT_LT(firstIndex(behindY), firstIndex(aheadB));
    EXPECT_LT(firstIndex(aheadB), firstIndex(behindB));
}

TEST_F(DrawListTest, SharedObjectsAreDrawnOncePerFrame) {
    Options o;
    o.sharedTree = true;
    install(o);
    for (int frame = 0; frame < 2; ++frame) {
        drawn.clear();
        drawListTrackSections(1, 1, 1, 0 * kLen + 10, 0);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), kShared), 1) << "frame " << frame;
        // A scenery group shared by the pieces of one section: once per run.
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 2 * 100 + kSceneryX), 1);
    }
}

TEST_F(DrawListTest, ObjectsFlagOffLeavesSceneryAndDeferredGroupsButNotPieceObjects) {
    Options o;
    o.groupObject = true;
    install(o);
    const int groupObject = 100 + 50 + ROLE_OBJECT, pieceObject = 1 * 100 + kQ1 * 10 + ROLE_OBJECT;
    drawListTrackSections(1, 1, 1, 0 * kLen + 10, 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), groupObject),
              1); // deferred once for all pieces
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1 * 100 + kSceneryX), 1);

    setOption(0, OPT_OBJECTS, 3);
    detailApplySettings();
    drawn.clear();
    drawListTrackSections(1, 1, 1, 0 * kLen + 10, 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), groupObject), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1 * 100 + kSceneryX), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), pieceObject), 1);
}

TEST_F(DrawListTest, SplitCDrawsItsChildrenInThreePasses) {
    Options o;
    o.splitC = true;
    install(o);
    const int id = 10 * 100 + kQ1 * 10;
    struct Case {
        int32_t x;
        std::vector<int> order; // C's children for the nearest piece
    };
    for (const Case& c :
         {Case{1, {ROLE_C7, ROLE_C8, ROLE_C6}}, Case{-1, {ROLE_C6, ROLE_C8, ROLE_C7}}}) {
        SCOPED_TRACE(c.x);
        drawn.clear();
        drawListTrackSections(c.x, 1, 1, 10 * kLen + 10, 0);
        std::vector<int> children;
        for (int d : drawn)
            if (d / 10 == id / 10 && d % 10 >= ROLE_C6) children.push_back(d % 10);
        EXPECT_EQ(children, c.order);
    }
}

TEST_F(DrawListTest, SpanOrdersTheWindowTowardTheCamera) {
    install({});
    // Camera two sections behind the target: the walk from T+8 stops at K.
    drawListTrackSpan(1, 1, 1, 8 * kLen + 10, 10 * kLen + 10);
    std::vector<int> ahead = listed(false), behind = listed(true);
    ASSERT_FALSE(ahead.empty());
    EXPECT_EQ(ahead.front(), ids({{18, kWhole}})[0]);
    EXPECT_EQ(behind.front(), ids({{2, kWhole}})[0]);
    EXPECT_EQ(std::count(behind.begin(), behind.end(), ids({{8, kQ1}})[0]), 1); // K's own quarter 1
    // Camera ahead of the target: the behind list is walked toward it first.
    drawListTrackSpan(1, 1, 1, 12 * kLen + 10, 10 * kLen + 10);
    ahead = listed(false), behind = listed(true);
    EXPECT_EQ(behind.front(), ids({{2, kWhole}})[0]);
    EXPECT_EQ(ahead.front(), ids({{18, kWhole}})[0]);
    EXPECT_EQ(std::count(behind.begin(), behind.end(), ids({{11, kQ4}})[0]), 1);
    EXPECT_EQ(ahead.back(), ids({{12, kQ2}})[0]); // the meeting record, split at b
    EXPECT_EQ(behind.back(), ids({{12, kQ1}})[0]);
    // Off the lap: nothing.
    drawListTrackSpan(1, 1, 1, 24 * kLen, 10);
    EXPECT_EQ(drawListCount(false) + drawListCount(true), 0);
}

TEST_F(DrawListTest, DamagedLayoutsAreRefused) {
    struct Case {
        const char* what;
        Options options;
        int32_t lapExtra;
    };
    Options fewPads;
    fewPads.pads = 7;
    Options shortBuckets;
    shortBuckets.bucketsShort = 2;
    const Case cases[] = {
        {"seven records after the lap", fewPads, 0},
        {"bucket table short of the lap", shortBuckets, 0},
        {"lap longer than the table", Options{}, 1 << kSectionBucketShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errClear();
        ObjectRecord* circuit = build(c.options);
        EXPECT_FALSE(drawListSetCircuit(circuit, lapLength(c.options) + c.lapExtra));
        EXPECT_EQ(errFlag, 1);
        drawListTrackSections(1, 1, 1, 10, 0);
        EXPECT_EQ(drawListCount(false), 0);
    }
    errClear();
    DlBuilder b;
    const int32_t root = b.group({b.end()});
    objects.push_back(std::make_unique<ObjectRecord>());
    ASSERT_TRUE(objBind(b.file(root), {}, {}, {}, *objects.back()));
    EXPECT_FALSE(drawListSetCircuit(objects.back().get(), kLen));
    EXPECT_FALSE(drawListSetCircuit(nullptr, kLen));
}

} // namespace
