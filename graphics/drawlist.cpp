// DRAWLIST - the per-frame draw list of track pieces.
//
// The circuit object. Its root is an item list whose default node is an item
// list of section references: entry i names the first section record that
// reaches into [i x 2^18, (i + 1) x 2^18); one more entry may follow. Section
// records (SECTION_WORDS words each, consecutive) open with a group header of
// eight references - quarters 1-4, halves 1-2, the whole section and the
// previous record - followed by four plain numbers: the start distance and
// the three boundaries between quarters. Eight records precede the first
// section and follow the last (copies from the other end of the lap), so the
// window around any section stays inside the records; a copy's start
// distance is 0 after the lap's end, which stops the search for a section.
//
// A piece is a group: child 0 is split node A, the others are objects
// standing on the piece. A and B are plane nodes with three references:
// A {B, pair X, A's drawable}, B {pair Y, node C, B's drawable}; a pair is a
// group {part, scenery group}. A's drawable (its last child when a group) is
// a polygon, or leads by word 3 to one; the viewer's height against its
// first two vertices is the rise test.
//
// drawListSetCircuit checks all of this once, so drawing reads the records
// without checks. Per frame: fill the ahead and behind lists far to near,
// draw runs of alike entries in the order their key chooses, and keep the
// marks that draw an object shared by several pieces once. The marks live in
// tables of this file, not in the shared bodies.
//
// State: the circuit and the per-frame lists and marks, in this file. Main
// thread only; the detail flags it reads are atomics of the detail module.
#include "graphics/drawlist.h"

#include "graphics/detail.h"
#include "graphics/dlrender.h"
#include "support/err.h"
#include "support/fxmath.h"
#include "support/wrap.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int32_t kPoolSize = 60;
constexpr int32_t kDrawnOnceMax = 256;
constexpr int32_t kDeferredMax = 10;

struct Circuit {
    ObjectRecord* object = nullptr;
    int32_t lapLength = 0;
    int32_t bucketWord = 0; // word of the first bucket reference
    int32_t bucketCount = 0;
    int32_t firstRecord = 0; // word of the first record
    int32_t lastRecord = 0;  // and of the last
};

struct Deferred {
    DlNode node;
    bool drawn;
};

struct Frame {
    std::array<DrawListEntry, kPoolSize> pool;
    int32_t used = 0;
    std::array<int32_t, kPoolSize> ahead{}, behind{};
    int32_t aheadCount = 0, behindCount = 0;
    int32_t viewer[3] = {};
    DlNode lastScenery[2][2] = {}; // [list][Y, X]
    std::array<DlNode, kDrawnOnceMax> drawnOnce;
    int32_t drawnOnceCount = 0;
    std::array<Deferred, kDeferredMax> deferred;
    int32_t deferredCount = 0;
};

Circuit circuit;
Frame frame;

// The words of the pieces' nodes: a piece is a group whose first child is A;
// A holds {B, pair X, A's drawable} and B {pair Y, C, B's drawable} as their
// plane children; a pair is a group {part, scenery}.
constexpr int32_t kPieceA = DlGroupNode::kChildren;
constexpr int32_t kAToB = DlPlaneNode::kChildA, kAToPairX = DlPlaneNode::kChildB,
                  kADrawable = DlPlaneNode::kChildC;
constexpr int32_t kBToPairY = DlPlaneNode::kChildA, kBToC = DlPlaneNode::kChildB,
                  kBDrawable = DlPlaneNode::kChildC;
constexpr int32_t kPairPart = DlGroupNode::kChildren, kPairScenery = DlGroupNode::kChildren + 1;
constexpr int32_t kPairCount = 2;
// A section record's group header references the eight pieces and the link.
constexpr int32_t kSectionReferences = SECTION_LINK - SECTION_QUARTER1 + 1;
static_assert(SECTION_QUARTER1 == DlGroupNode::kChildren);

// --- reading the circuit -----------------------------------------------------

const int32_t* words(DlNode n) {
    return n.object->body.data() + n.word;
}
int32_t kindOf(DlNode n) {
    return static_cast<int32_t>(dlKind(words(n)[0]));
}
int32_t countOf(DlNode group) {
    return words(group)[DlGroupNode::kCount];
}
DlNode ref(DlNode n, int32_t word) {
    return objResolve(n.object, words(n)[word]);
}
int32_t recordWord(const Circuit& c, int32_t record, int32_t word) {
    return c.object->body[static_cast<size_t>(record + word)];
}
DlNode recordRef(const Circuit& c, int32_t record, int32_t word) {
    return objResolve(c.object, recordWord(c, record, word));
}

bool isEmpty(DlNode n) {
    return words(n)[0] == 0;
}

ViewPlane planeOf(DlNode n) {
    return dlPlaneOf(words(n));
}

bool inFront(const ViewPlane& p) {
    const int32_t* v = frame.viewer;
    const uint64_t sum = static_cast<uint64_t>(int64_t{p.a} * v[0]) +
                         static_cast<uint64_t>(int64_t{p.b} * v[1]) +
                         static_cast<uint64_t>(int64_t{p.c} * v[2]) + static_cast<uint64_t>(p.d);
    return static_cast<int64_t>(sum) >= 0;
}

// The polygon whose first two vertices the rise test takes: A's drawable
// (its last child when a group), or the node its texture child word leads to.
bool risePolygon(DlNode drawable, const ModelVertex** first, const ModelVertex** second) {
    if (kindOf(drawable) == DL_GROUP) {
        const int32_t count = countOf(drawable);
        if (count < 1) return false;
        drawable = ref(drawable, DlGroupNode::kChildren + count - 1);
    }
    int32_t at;
    if (kindOf(drawable) == DL_POLY) {
        at = DlPolyNode::kVertices;
    } else {
        drawable = ref(drawable, DlTextureNode::kChild);
        if (kindOf(drawable) == DL_POLY)
            at = DlPolyNode::kVertices;
        else if (kindOf(drawable) == DL_TEXPOLY)
            at = DlTexPolyNode::kVertices;
        else
            return false;
    }
    static_assert(DlPolyNode::kCount + 1 == DlPolyNode::kVertices &&
                  DlTexPolyNode::kCount + 1 == DlTexPolyNode::kVertices);
    const int32_t* w = words(drawable);
    if (w[at - 1] < 1) return false; // fewer than two vertices
    *first = &drawable.object->vertices[static_cast<size_t>(w[at])];
    *second = &drawable.object->vertices[static_cast<size_t>(w[at + 1])];
    return true;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// 2^30 x dz over the larger of the horizontal distance and |dz|; a zero
// divisor (the camera on the vertex, a degenerate polygon) gives nothing.
bool slope(int64_t dx, int64_t dy, int64_t dz, int32_t& out) {
    const int32_t h =
        std::max(fxHypot(clampToInt32(dx), clampToInt32(dy)), clampToInt32(std::llabs(dz)));
    if (h <= 0) return false;
    out = fxMulDiv(1 << 30, clampToInt32(dz), h);
    return true;
}

bool riseTest(DlNode aDrawable, bool behindList) {
    const ModelVertex *first, *second;
    if (!risePolygon(aDrawable, &first, &second)) return false;
    const ModelVertex& r = behindList ? *first : *second;
    const ModelVertex& o = behindList ? *second : *first;
    int32_t t, s;
    if (!slope(int64_t{r.x} - frame.viewer[0], int64_t{r.y} - frame.viewer[1],
               int64_t{r.z} - frame.viewer[2], t))
        return false;
    if (!slope(int64_t{r.x} - o.x, int64_t{r.y} - o.y, int64_t{r.z} - o.z, s)) return false;
    return s < t;
}

// --- filling -----------------------------------------------------------------

void addPiece(bool behindList, DlNode piece) {
    if (isEmpty(piece) || frame.used == kPoolSize) return;
    DrawListEntry& e = frame.pool[static_cast<size_t>(frame.used)];
    const DlNode a = ref(piece, kPieceA);
    const DlNode b = ref(a, kAToB);
    const DlNode x = ref(a, kAToPairX);
    const DlNode y = ref(b, kBToPairY);
    e.piece = piece;
    e.aDrawable = ref(a, kADrawable);
    e.bDrawable = ref(b, kBDrawable);
    e.c = ref(b, kBToC);
    e.xPart = ref(x, kPairPart);
    e.xScenery = ref(x, kPairScenery);
    e.yPart = ref(y, kPairPart);
    e.yScenery = ref(y, kPairScenery);
    e.bits = (inFront(planeOf(a)) ? ENTRY_FRONT_A : 0) | (inFront(planeOf(b)) ? ENTRY_FRONT_B : 0);
    if (behindList) e.bits |= ENTRY_BEHIND;
    if (riseTest(e.aDrawable, behindList)) e.bits |= ENTRY_RISE;
    if (kindOf(e.c) == DL_BSP_ONPLANE) {
        e.bits |= ENTRY_C_SPLIT;
        if (inFront(planeOf(e.c))) e.bits |= ENTRY_FRONT_C;
    }
    if (behindList)
        frame.behind[static_cast<size_t>(frame.behindCount++)] = frame.used;
    else
        frame.ahead[static_cast<size_t>(frame.aheadCount++)] = frame.used;
    ++frame.used;
}

void addWord(const Circuit& c, bool behindList, int32_t record, int32_t word) {
    addPiece(behindList, recordRef(c, record, word));
}

int32_t stepRecord(int32_t record, int32_t k) {
    return record + k * SECTION_WORDS;
}

// A record's pieces at a window position, far to near: ahead from the far
// end of the section, behind from its near end.
void addPieces(const Circuit& c, bool behindList, int32_t record, int32_t pieces) {
    switch (pieces) {
    case 4:
        for (int32_t q = 0; q < 4; ++q)
            addWord(c, behindList, record, SECTION_QUARTER1 + (behindList ? q : 3 - q));
        break;
    case 2:
        for (int32_t h = 0; h < 2; ++h)
            addWord(c, behindList, record, SECTION_HALF1 + (behindList ? h : 1 - h));
        break;
    default:
        addWord(c, behindList, record, SECTION_WHOLE);
        break;
    }
}

// Pieces per section at distance k = 1..8 from the viewer's.
int32_t piecesAt(int32_t k) {
    return k >= 6 ? 1 : k >= 4 ? 2 : 4;
}

void resetFrame(int32_t x, int32_t y, int32_t z) {
    frame.used = frame.aheadCount = frame.behindCount = 0;
    frame.viewer[0] = x;
    frame.viewer[1] = y;
    frame.viewer[2] = z;
    for (auto& list : frame.lastScenery) list[0] = list[1] = DlNode{};
    frame.drawnOnceCount = frame.deferredCount = 0;
}

// The record of the section holding d, or -1 when d is off the lap.
int32_t sectionAt(const Circuit& c, int32_t d) {
    if (d < 0 || d >= c.lapLength) return -1;
    const int32_t bucket = d >> kSectionBucketShift;
    int32_t record =
        objResolve(c.object, c.object->body[static_cast<size_t>(c.bucketWord + bucket)]).word;
    for (;;) {
        const int32_t next = stepRecord(record, 1);
        if (next > c.lastRecord) break;
        const int32_t start = recordWord(c, next, SECTION_START);
        if (start == 0 || start >= d) break;
        record = next;
    }
    return record;
}

// --- drawing -----------------------------------------------------------------

bool sameNode(DlNode a, DlNode b) {
    return a.object == b.object && a.word == b.word;
}

bool inDrawnOnce(DlNode n) {
    for (int32_t i = 0; i < frame.drawnOnceCount; ++i)
        if (sameNode(frame.drawnOnce[static_cast<size_t>(i)], n)) return true;
    return false;
}

Deferred* findDeferred(DlNode n) {
    for (int32_t i = 0; i < frame.deferredCount; ++i)
        if (sameNode(frame.deferred[static_cast<size_t>(i)].node, n))
            return &frame.deferred[static_cast<size_t>(i)];
    return nullptr;
}

bool marked(DlNode n) {
    return inDrawnOnce(n) || findDeferred(n) != nullptr;
}

void drawOnce(DlNode n) {
    if (isEmpty(n) || marked(n) || frame.drawnOnceCount == kDrawnOnceMax) return;
    dlDrawNode(n);
    frame.drawnOnce[static_cast<size_t>(frame.drawnOnceCount++)] = n;
}

void drawSceneryForward(DlNode group) {
    if (kindOf(group) != DL_GROUP) {
        drawOnce(group);
        return;
    }
    const int32_t count = countOf(group);
    if (count < 1) return;
    drawSceneryForward(ref(group, DlGroupNode::kChildren));
    for (int32_t i = 1; i < count; ++i) drawOnce(ref(group, DlGroupNode::kChildren + i));
}

void drawSceneryBackward(DlNode group) {
    if (kindOf(group) != DL_GROUP) {
        drawOnce(group);
        return;
    }
    const int32_t count = countOf(group);
    if (count < 1) return;
    const DlNode first = ref(group, DlGroupNode::kChildren);
    const bool firstIsGroup = kindOf(first) == DL_GROUP;
    if (firstIsGroup) drawSceneryBackward(first);
    for (int32_t i = count - 1; i >= (firstIsGroup ? 1 : 0); --i)
        drawOnce(ref(group, DlGroupNode::kChildren + i));
}

void drawDeferred() {
    for (int32_t i = 0; i < frame.deferredCount; ++i) {
        Deferred& d = frame.deferred[static_cast<size_t>(i)];
        if (d.drawn) continue;
        dlDrawNode(d.node);
        d.drawn = true;
    }
}

void drawPieceObjects(const DrawListEntry& e) {
    const int32_t count = countOf(e.piece);
    for (int32_t i = 1; i < count; ++i) {
        const DlNode child = ref(e.piece, DlGroupNode::kChildren + i);
        const bool group = kindOf(child) == DL_GROUP;
        if (i == 1) {
            // The piece's first object: a group waits to be drawn after C.
            if (marked(child)) continue;
            if (group) {
                if (frame.deferredCount < kDeferredMax)
                    frame.deferred[static_cast<size_t>(frame.deferredCount++)] = {child, false};
                continue;
            }
        }
        if (group && !detailSkidsPaintOn()) continue;
        dlDrawNode(child);
    }
}

enum Step {
    Y_PART,
    Y_SCENERY,
    X_PART,
    X_SCENERY,
    B_DRAWABLE,
    A_DRAWABLE,
    PIECE_OBJECTS,
    C_PASSES,
    OBJECTS_WITH_C
};

constexpr Step kOrder[8][8] = {
    {Y_PART, Y_SCENERY, B_DRAWABLE, PIECE_OBJECTS, C_PASSES, A_DRAWABLE, X_PART, X_SCENERY},
    {Y_PART, Y_SCENERY, X_PART, X_SCENERY, B_DRAWABLE, A_DRAWABLE, PIECE_OBJECTS, C_PASSES},
    {PIECE_OBJECTS, C_PASSES, B_DRAWABLE, A_DRAWABLE, Y_PART, Y_SCENERY, X_PART, X_SCENERY},
    {X_PART, X_SCENERY, A_DRAWABLE, PIECE_OBJECTS, C_PASSES, B_DRAWABLE, Y_PART, Y_SCENERY},
    {Y_PART, Y_SCENERY, B_DRAWABLE, OBJECTS_WITH_C, A_DRAWABLE, X_PART, X_SCENERY},
    {Y_PART, Y_SCENERY, X_PART, X_SCENERY, B_DRAWABLE, A_DRAWABLE, OBJECTS_WITH_C},
    {OBJECTS_WITH_C, B_DRAWABLE, A_DRAWABLE, Y_PART, Y_SCENERY, X_PART, X_SCENERY},
    {X_PART, X_SCENERY, A_DRAWABLE, OBJECTS_WITH_C, B_DRAWABLE, Y_PART, Y_SCENERY},
};
constexpr int kStepCount[8] = {8, 8, 8, 8, 7, 7, 7, 7};

void drawScenery(const DrawListEntry& e, int side /* 0 Y, 1 X */) {
    if (!detailObjectsOn()) return;
    const DlNode group = side == 0 ? e.yScenery : e.xScenery;
    const bool behindEntry = (e.bits & ENTRY_BEHIND) != 0;
    DlNode& last = frame.lastScenery[behindEntry ? 1 : 0][side];
    if (sameNode(group, last)) return;
    if (behindEntry && sameNode(group, frame.lastScenery[0][side])) return;
    if (behindEntry)
        drawSceneryBackward(group);
    else
        drawSceneryForward(group);
    last = group;
}

void drawRun(const int32_t* refs, int32_t count, uint32_t key) {
    const auto entry = [&](int32_t i) -> const DrawListEntry& {
        return frame.pool[static_cast<size_t>(refs[i])];
    };
    const int k = static_cast<int>(key & 7);
    for (int s = 0; s < kStepCount[k]; ++s) {
        switch (kOrder[k][s]) {
        case Y_PART:
            for (int32_t i = 0; i < count; ++i) dlDrawNode(entry(i).yPart);
            break;
        case X_PART:
            for (int32_t i = 0; i < count; ++i) dlDrawNode(entry(i).xPart);
            break;
        case A_DRAWABLE:
            for (int32_t i = 0; i < count; ++i) dlDrawNode(entry(i).aDrawable);
            break;
        case B_DRAWABLE:
            for (int32_t i = 0; i < count; ++i) dlDrawNode(entry(i).bDrawable);
            break;
        case Y_SCENERY:
            for (int32_t i = 0; i < count; ++i) drawScenery(entry(i), 0);
            break;
        case X_SCENERY:
            for (int32_t i = 0; i < count; ++i) drawScenery(entry(i), 1);
            break;
        case PIECE_OBJECTS:
            for (int32_t i = 0; i < count; ++i) drawPieceObjects(entry(i));
            break;
        case C_PASSES:
            for (int32_t i = 0; i < count; ++i) {
                const DrawListEntry& e = entry(i);
                if (e.bits & ENTRY_C_SPLIT)
                    dlDrawNode(ref(e.c, (e.bits & ENTRY_FRONT_C) ? DlPlaneNode::kChildB
                                                                 : DlPlaneNode::kChildA));
            }
            for (int32_t i = 0; i < count; ++i) {
                const DrawListEntry& e = entry(i);
                if (e.bits & ENTRY_C_SPLIT) dlDrawNode(ref(e.c, DlPlaneNode::kChildC));
            }
            for (int32_t i = 0; i < count; ++i) {
                const DrawListEntry& e = entry(i);
                if ((e.bits & ENTRY_C_SPLIT) && (e.bits & ENTRY_FRONT_C))
                    dlDrawNode(ref(e.c, DlPlaneNode::kChildA));
                else if (e.bits & ENTRY_C_SPLIT)
                    dlDrawNode(ref(e.c, DlPlaneNode::kChildB));
                else
                    dlDrawNode(e.c);
            }
            if (detailObjectsOn()) drawDeferred();
            break;
        case OBJECTS_WITH_C:
            for (int32_t i = 0; i < count; ++i) {
                drawPieceObjects(entry(i));
                dlDrawNode(entry(i).c);
                if (detailObjectsOn()) drawDeferred();
            }
            break;
        }
    }
}

// Entries are alike when their bits are equal, or when the run's first
// splits at C and the other does not and their plane sides agree.
bool alike(uint32_t first, uint32_t other) {
    return first == other ||
           ((first & ENTRY_C_SPLIT) && !(other & ENTRY_C_SPLIT) && (first & 7) == (other & 7));
}

uint32_t bitsOf(int32_t ref) {
    return frame.pool[static_cast<size_t>(ref)].bits;
}

// Draws every run of a list but the last; returns where the last begins.
int32_t drawRunsButLast(const int32_t* refs, int32_t count) {
    int32_t begin = 0;
    while (begin < count) {
        int32_t end = begin + 1;
        while (end < count && alike(bitsOf(refs[begin]), bitsOf(refs[end]))) ++end;
        if (end == count) return begin;
        drawRun(refs + begin, end - begin, bitsOf(refs[begin]));
        begin = end;
    }
    return count;
}

void drawLists() {
    const int32_t aheadLast = drawRunsButLast(frame.ahead.data(), frame.aheadCount);
    const int32_t behindLast = drawRunsButLast(frame.behind.data(), frame.behindCount);
    const int32_t aheadRun = frame.aheadCount - aheadLast,
                  behindRun = frame.behindCount - behindLast;
    const int32_t* aheadRefs = frame.ahead.data() + aheadLast;
    const int32_t* behindRefs = frame.behind.data() + behindLast;
    if (aheadRun > 0 && behindRun > 0) {
        const uint32_t aheadKey = bitsOf(aheadRefs[0]);
        const uint32_t behindKey = bitsOf(behindRefs[0]) & ~ENTRY_BEHIND;
        if (alike(aheadKey, behindKey)) {
            std::array<int32_t, 2 * kPoolSize> merged{};
            std::copy(aheadRefs, aheadRefs + aheadRun, merged.begin());
            std::copy(behindRefs, behindRefs + behindRun, merged.begin() + aheadRun);
            drawRun(merged.data(), aheadRun + behindRun, aheadKey);
        } else {
            drawRun(aheadRefs, aheadRun, aheadKey);
            drawRun(behindRefs, behindRun, bitsOf(behindRefs[0]));
        }
    } else if (aheadRun > 0) {
        drawRun(aheadRefs, aheadRun, bitsOf(aheadRefs[0]));
    } else if (behindRun > 0) {
        drawRun(behindRefs, behindRun, bitsOf(behindRefs[0]));
    }
}

// --- checking the layout -------------------------------------------------------

bool isPlaneWithThreeRefs(DlNode n) {
    const int32_t kind = kindOf(n);
    return kind == DL_BSP_FRONTFACE || kind == DL_BSP_ONPLANE || kind == DL_BSP_TWOFACE;
}

bool isPair(DlNode n) {
    return kindOf(n) == DL_GROUP && countOf(n) == kPairCount;
}

bool pieceIsSound(DlNode piece) {
    if (isEmpty(piece)) return true;
    if (kindOf(piece) != DL_GROUP || countOf(piece) < 1) return false;
    const DlNode a = ref(piece, kPieceA);
    if (!isPlaneWithThreeRefs(a)) return false;
    const DlNode b = ref(a, kAToB);
    if (!isPlaneWithThreeRefs(b) || !isPair(ref(a, kAToPairX)) || !isPair(ref(b, kBToPairY)))
        return false;
    const ModelVertex *first, *second;
    return risePolygon(ref(a, kADrawable), &first, &second);
}

bool recordIsSound(const Circuit& c, int32_t record) {
    const std::vector<int32_t>& body = c.object->body;
    if (record < 0 || static_cast<size_t>(record) + SECTION_WORDS > body.size()) return false;
    if (body[static_cast<size_t>(record)] != DL_GROUP ||
        body[static_cast<size_t>(record + DlGroupNode::kCount)] != kSectionReferences)
        return false;
    for (int32_t w = SECTION_QUARTER1; w <= SECTION_WHOLE; ++w)
        if (!pieceIsSound(recordRef(c, record, w))) return false;
    return true;
}

bool layoutIsSound(ObjectRecord* object, int32_t lapLength, Circuit& c) {
    if (lapLength <= 0) return false;
    c.object = object;
    c.lapLength = lapLength;
    const DlNode root{object, object->root};
    if (kindOf(root) != DL_ITEMS) return false;
    const DlNode list = ref(root, DlItemsNode::kDefault);
    if (list.object != object || kindOf(list) != DL_ITEMS) return false;
    const int32_t buckets = words(list)[DlItemsNode::kCount];
    c.bucketWord = list.word + DlItemsNode::kItems;
    c.bucketCount = ((lapLength - 1) >> kSectionBucketShift) + 1;
    if (buckets < c.bucketCount) return false;

    // The records: the consecutive sound ones around those the buckets name.
    int32_t low = INT32_MAX;
    for (int32_t i = 0; i < buckets; ++i) {
        const DlNode r = objResolve(object, object->body[static_cast<size_t>(c.bucketWord + i)]);
        if (r.object != object) return false;
        low = std::min(low, r.word);
    }
    bool sound = recordIsSound(c, low);
    c.firstRecord = c.lastRecord = low;
    while (sound && recordIsSound(c, c.firstRecord - SECTION_WORDS)) c.firstRecord -= SECTION_WORDS;
    while (sound && recordIsSound(c, c.lastRecord + SECTION_WORDS)) c.lastRecord += SECTION_WORDS;
    // Every section a distance of the lap can land on needs its window.
    constexpr int32_t kReach = kSectionWindow * SECTION_WORDS;
    for (int32_t i = 0; sound && i < buckets; ++i) {
        const int32_t r =
            objResolve(object, object->body[static_cast<size_t>(c.bucketWord + i)]).word;
        if ((r - c.firstRecord) % SECTION_WORDS != 0) sound = false;
    }
    for (int32_t bucket = 0; sound && bucket < c.bucketCount; ++bucket) {
        const int32_t from = bucket << kSectionBucketShift;
        const int32_t to = std::min(lapLength - 1, from + (1 << kSectionBucketShift) - 1);
        if (sectionAt(c, from) - kReach < c.firstRecord || sectionAt(c, to) + kReach > c.lastRecord)
            sound = false;
    }
    return sound;
}

} // namespace

bool drawListSetCircuit(ObjectRecord* object, int32_t lapLength) {
    Circuit checked;
    if (!object || !layoutIsSound(object, lapLength, checked)) {
        errFlag = 1;
        return false;
    }
    circuit = checked;
    return true;
}

void drawListClearCircuit() {
    circuit = Circuit{};
}

void drawListTrackSections(int32_t x, int32_t y, int32_t z, int32_t d, int32_t r) {
    resetFrame(x, y, z);
    if (!circuit.object) return;
    const int32_t s = sectionAt(circuit, d);
    if (s < 0) return;
    const uint32_t angle = r < 0 ? 0u - static_cast<uint32_t>(r) : static_cast<uint32_t>(r);
    const bool ahead = angle < 0x60000000u;
    const bool behind = angle >= 0x20000000u;
    const int32_t b12 = recordWord(circuit, s, SECTION_BOUNDARY12),
                  b23 = recordWord(circuit, s, SECTION_BOUNDARY23),
                  b34 = recordWord(circuit, s, SECTION_BOUNDARY34);
    if (ahead)
        for (int32_t k = kSectionWindow; k >= 1; --k)
            addPieces(circuit, false, stepRecord(s, k), piecesAt(k));
    if (behind)
        for (int32_t k = kSectionWindow; k >= 1; --k)
            addPieces(circuit, true, stepRecord(s, -k), piecesAt(k));
    const auto quarter = [](int32_t q) { return SECTION_QUARTER1 + q - 1; };
    if (!behind) {
        const bool fourth = !isEmpty(recordRef(circuit, s, quarter(4)));
        if (fourth) {
            addWord(circuit, false, s, quarter(4));
            if (d <= b34) addWord(circuit, false, s, quarter(3));
            if (d <= b23) addWord(circuit, false, s, quarter(2));
            if (d <= b12) addWord(circuit, false, s, quarter(1));
        } else if (!isEmpty(recordRef(circuit, s, quarter(2)))) {
            addWord(circuit, false, s, quarter(2));
            if (d <= b12) addWord(circuit, false, s, quarter(1));
        } else {
            addWord(circuit, false, s, quarter(1));
        }
    } else {
        if (ahead) {
            if (d < b34) addWord(circuit, false, s, quarter(4));
            if (d < b23) addWord(circuit, false, s, quarter(3));
            if (d < b12) addWord(circuit, false, s, quarter(2));
        }
        addWord(circuit, true, s, quarter(1));
        if (d >= b12) addWord(circuit, true, s, quarter(2));
        if (d >= b23) addWord(circuit, true, s, quarter(3));
        if (d >= b34) addWord(circuit, true, s, quarter(4));
    }
    drawLists();
}

void drawListTrackSpan(int32_t x, int32_t y, int32_t z, int32_t b, int32_t c) {
    resetFrame(x, y, z);
    if (!circuit.object || b < 0 || c < 0 || b >= circuit.lapLength || c >= circuit.lapLength)
        return;
    constexpr int32_t kCounts[2 * kSectionWindow + 1] = {1, 1, 1, 2, 2, 4, 4, 4, 4,
                                                         4, 4, 4, 2, 2, 1, 1, 1};
    constexpr int32_t kLast = 2 * kSectionWindow;
    const int32_t target = sectionAt(circuit, c);
    const int32_t cameraQuarter = recordWord(circuit, sectionAt(circuit, b), SECTION_QUARTER1);
    const auto at = [&](int32_t p) { return stepRecord(target, p - kSectionWindow); };
    const auto isCamera = [&](int32_t p) {
        return recordWord(circuit, at(p), SECTION_QUARTER1) == cameraQuarter;
    };
    // Distance from b to c, within half a lap either way.
    int64_t ahead = int64_t{c} - b;
    if (ahead > circuit.lapLength / 2) ahead -= circuit.lapLength;
    if (ahead < -(circuit.lapLength / 2)) ahead += circuit.lapLength;
    int32_t meet;
    if (ahead >= 0) {
        meet = kLast;
        while (meet > 0 && !isCamera(meet))
            addPieces(circuit, false, at(meet), kCounts[meet]), --meet;
        for (int32_t p = 0; p < meet; ++p) addPieces(circuit, true, at(p), kCounts[p]);
    } else {
        meet = 0;
        while (meet < kLast && !isCamera(meet))
            addPieces(circuit, true, at(meet), kCounts[meet]), ++meet;
        for (int32_t p = kLast; p > meet; --p) addPieces(circuit, false, at(p), kCounts[p]);
    }
    const int32_t m = at(meet);
    const int32_t b12 = recordWord(circuit, m, SECTION_BOUNDARY12),
                  b23 = recordWord(circuit, m, SECTION_BOUNDARY23),
                  b34 = recordWord(circuit, m, SECTION_BOUNDARY34);
    switch (kCounts[meet]) {
    case 1:
        addWord(circuit, true, m, SECTION_WHOLE);
        break;
    case 2:
        if (b < b23) addWord(circuit, false, m, SECTION_HALF1 + 1);
        addWord(circuit, true, m, SECTION_HALF1);
        if (b >= b23) addWord(circuit, true, m, SECTION_HALF1 + 1);
        break;
    default:
        if (b < b34) addWord(circuit, false, m, SECTION_QUARTER1 + 3);
        if (b < b23) addWord(circuit, false, m, SECTION_QUARTER1 + 2);
        if (b < b12) addWord(circuit, false, m, SECTION_QUARTER1 + 1);
        addWord(circuit, true, m, SECTION_QUARTER1);
        if (b >= b12) addWord(circuit, true, m, SECTION_QUARTER1 + 1);
        if (b >= b23) addWord(circuit, true, m, SECTION_QUARTER1 + 2);
        if (b >= b34) addWord(circuit, true, m, SECTION_QUARTER1 + 3);
        break;
    }
    drawLists();
}

int32_t drawListCount(bool behind) {
    return behind ? frame.behindCount : frame.aheadCount;
}

const DrawListEntry& drawListEntry(bool behind, int32_t index) {
    return frame.pool[static_cast<size_t>(
        (behind ? frame.behind : frame.ahead)[static_cast<size_t>(index)])];
}

void drawListReset() {
    circuit = Circuit{};
    frame.used = frame.aheadCount = frame.behindCount = 0;
    frame.drawnOnceCount = frame.deferredCount = 0;
}
