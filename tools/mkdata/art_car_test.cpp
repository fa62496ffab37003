// The car model as stored: its wheels are separate placed objects where the
// damage drawing puts them, every part is reached from the body, and the
// whole car stays within its polygon budget.
#include "tools/mkdata/art.h"

#include "graphics/dlbuild.h"
#include "graphics/dlnode.h"
#include "sim/damage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The words of node `at` (a byte offset) of a stored body.
const int32_t* nodeAt(const ObjectFile& f, int32_t at) {
    return f.body.data() + at / 4;
}

// The polygons reached from node `at`, each counted once.
int polygons(const ObjectFile& f, int32_t at, std::set<int32_t>& seen) {
    if (at < 0 || !seen.insert(at).second) return 0;
    const int32_t* w = nodeAt(f, at);
    const uint32_t kind = dlKind(w[0]);
    if (kind == DL_POLY || kind == DL_TEXPOLY) return 1;
    int n = 0;
    dlForEachChild(kind, w, [&](int32_t word) { n += polygons(f, w[word], seen); });
    return n;
}

int polygons(const ObjectFile& f, int32_t at) {
    std::set<int32_t> seen;
    return polygons(f, at, seen);
}

// Item i of a body's root item list: its placement node.
const int32_t* item(const ObjectFile& f, int i) {
    const int32_t* root = nodeAt(f, f.rootOffset);
    EXPECT_EQ(dlKind(root[0]), uint32_t(DL_ITEMS));
    return nodeAt(f, root[DlItemsNode::kItems + i]);
}

// A field of 33 cars in view stays near 9000 polygons a frame.
constexpr int kCarPolygonBudget = 300;

TEST(ArtCar, TheWheelsAreFourSeparateObjectsWhereTheDamageDrawingPutsThem) {
    const ObjectFile car = artCarBody();
    EXPECT_EQ(nodeAt(car, car.rootOffset)[DlItemsNode::kCount], 5) << "four wheels and the driver";
    const WheelPlacements inPlace = dmgPlaceWheels(0);
    std::set<int32_t> models;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int32_t* place = item(car, i);
        ASSERT_EQ(dlKind(place[0]), uint32_t(DL_PLACE));
        EXPECT_EQ(place[DlPlaceNode::kX], inPlace.wheel[i].x);
        EXPECT_EQ(place[DlPlaceNode::kY], inPlace.wheel[i].y);
        EXPECT_EQ(place[DlPlaceNode::kZ], inPlace.wheel[i].z);
        models.insert(place[DlPlaceNode::kChild]);
        // A tyre of ten tread faces, two walls, each with its rim and hub.
        EXPECT_EQ(polygons(car, place[DlPlaceNode::kChild]), 16);
    }
    EXPECT_EQ(models.size(), 4u) << "each wheel its own object";
    const int32_t* driver = item(car, 4);
    EXPECT_GE(polygons(car, driver[DlPlaceNode::kChild]), 6) << "the helmet";
    // The wheel set the game fits: one object per band, end and maker, each
    // a whole wheel telling the bands and makers apart.
    for (const bool rear : {false, true})
        for (int32_t band = 0; band < 3; ++band)
            for (int32_t maker = 0; maker < 2; ++maker) {
                const ObjectFile w = artCarWheel(rear, band, maker);
                EXPECT_EQ(polygons(w, w.rootOffset), 16);
                if (band > 0) {
                    EXPECT_NE(w, artCarWheel(rear, band - 1, maker));
                }
                if (maker > 0) {
                    EXPECT_NE(w, artCarWheel(rear, band, 0));
                }
            }
    EXPECT_NE(artCarWheel(false, 0, 0), artCarWheel(true, 0, 0)) << "the rear tyres are larger";
}

// The body's tree reaches every part (no solid is left out of the order),
// within the budget; the damaged body holds the same car in its 33 items and
// the piece sets a dented and a crushed model of every part.
TEST(ArtCar, EveryPartIsDrawnAndTheCarStaysWithinItsBudget) {
    const ObjectFile car = artCarBody();
    const int32_t* root = nodeAt(car, car.rootOffset);
    const int whole = polygons(car, car.rootOffset);
    EXPECT_EQ(polygons(car, root[DlItemsNode::kDefault]), whole) << "the items are inside the tree";
    EXPECT_LE(whole, kCarPolygonBudget);
    EXPECT_GE(whole, 150) << "nose, wings, sidepods, cockpit, engine cover, arms, wheels";

    const ObjectFile damaged = artCarDamagedBody();
    const int32_t* droot = nodeAt(damaged, damaged.rootOffset);
    ASSERT_EQ(droot[DlItemsNode::kCount], 33);
    int parts = 0;
    for (int i = 0; i < 33; ++i) {
        const int32_t* place = item(damaged, i);
        ASSERT_EQ(dlKind(place[0]), uint32_t(DL_PLACE)) << i;
        parts += polygons(damaged, place[DlPlaceNode::kChild]);
    }
    const int damagedWhole = polygons(damaged, damaged.rootOffset);
    EXPECT_EQ(polygons(damaged, droot[DlItemsNode::kDefault]), damagedWhole);
    EXPECT_LE(damagedWhole, kCarPolygonBudget);
    EXPECT_GT(parts, damagedWhole / 2) << "most of the car is its parts";

    const ObjectFile pieces = artCarPieces();
    ASSERT_EQ(nodeAt(pieces, pieces.rootOffset)[DlItemsNode::kCount], 32);
    for (int part = 0; part < 16; ++part) {
        SCOPED_TRACE(part);
        const int32_t* intact = item(damaged, 2 * part);
        const int n = polygons(damaged, intact[DlPlaceNode::kChild]);
        EXPECT_GT(n, 0);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(polygons(pieces, item(pieces, 2 * part + k)[DlPlaceNode::kChild]), n);
    }
}

// The pace car: its own model with four wheel items, separate objects
// standing on the ground under its fenders, every solid reached from its
// tree within the budget; the car set's first item draws it.
TEST(ArtCar, ThePaceCarIsARoadCarOfItsOwnWithFourSeparateWheels) {
    const ObjectFile pace = artPaceCar();
    const int32_t* root = nodeAt(pace, pace.rootOffset);
    ASSERT_EQ(root[DlItemsNode::kCount], 4) << "four wheels and nothing else";
    std::set<int32_t> models;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int32_t* place = item(pace, i);
        ASSERT_EQ(dlKind(place[0]), uint32_t(DL_PLACE));
        EXPECT_EQ(place[DlPlaceNode::kY] > 0, i % 2 == 0) << "left wheels at even items";
        EXPECT_EQ(place[DlPlaceNode::kX] > 0, i < 2) << "front wheels first";
        EXPECT_EQ(place[DlPlaceNode::kZ], dmgPlaceWheels(0).wheel[i].z) << "on the race car's ground";
        models.insert(place[DlPlaceNode::kChild]);
        EXPECT_EQ(polygons(pace, place[DlPlaceNode::kChild]), 16);
    }
    EXPECT_EQ(models.size(), 4u) << "each wheel its own object";
    const int whole = polygons(pace, pace.rootOffset);
    EXPECT_EQ(polygons(pace, root[DlItemsNode::kDefault]), whole) << "the wheels are inside the tree";
    EXPECT_LE(whole, kCarPolygonBudget);
    EXPECT_GE(whole, 64 + 6 * 15) << "wheels, body, cabin, glass, light bar";
    EXPECT_NE(polygons(artCarBody(), artCarBody().rootOffset), whole);

    const ObjectFile set = artCarSet();
    ASSERT_EQ(set.subObjects.size(), 2u);
    EXPECT_EQ(set.subObjects[1], "PACECAR");
    const int32_t* first = nodeAt(set, nodeAt(set, set.rootOffset)[DlItemsNode::kItems]);
    ASSERT_EQ(dlKind(first[0]), uint32_t(DL_GROUP));
    EXPECT_EQ(first[DlGroupNode::kChildren], DlBuilder::subObject(1)) << "the pace car over its own model";
}

} // namespace
