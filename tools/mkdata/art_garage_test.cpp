// The garage's 3D car view over the generated home: the room loads and the
// player's car stands in it in the garage dialog's view, the rest of the
// picture being the room's.
#include "frontend/garage.h"
#include "frontend/garageview.h"
#include "frontend/offscreenview.h"
#include "graphics/objload.h"
#include "tools/mkdata/art.h"
#include "tools/mkdata/frontview_testing.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

using GeneratedGarage = GeneratedFrontView;

// The share of the view's pixels in none of the room's colours (nor black):
// the car's.
double carShare(const QImage& shot) {
    const QList<QRgb> colours = offscreenColours();
    const auto rgb = [&](int i) { return colours[i]; };
    std::set<QRgb> room{rgb(0)};
    for (int i : {ART_ASPHALT + 6, ART_ASPHALT + 10, ART_CONCRETE + 1, ART_CONCRETE + 3, ART_CONCRETE + 5,
                  ART_CONCRETE + 6})
        room.insert(rgb(i));
    int64_t car = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) car += room.count(shot.pixel(x, y) | 0xff000000u) == 0;
    return double(car) / double(shot.width() * shot.height());
}

// With the weekend's car set loaded, and before the first session with none
// (the view loads the models for itself and frees them again).
TEST_F(GeneratedGarage, ThePlayersCarStandsInTheRoom) {
    for (const bool setLoaded : {true, false}) {
        SCOPED_TRACE(setLoaded ? "car set loaded" : "no car set");
        if (setLoaded) {
            ASSERT_EQ(rosterLoadCarSet(), 0);
            fileChdir(libHomeDir());
        }
        const int32_t cached = objCachedObjects();
        {
            torvaGarageDlg dlg(nullptr);
            dlg.Create();
            ASSERT_NE(dlg.View(), nullptr);
            EXPECT_TRUE(dlg.View()->SceneLoaded());
            EXPECT_TRUE(winMessageBoxLog().empty());
            // The floor and walls fill the picture where the car is not, and
            // the car a good part of it from the first viewpoint.
            const double share = carShare(dlg.View()->grab().toImage());
            EXPECT_GT(share, 0.2);
            EXPECT_LT(share, 0.8);
        }
        EXPECT_EQ(carSetObjects() != nullptr, setLoaded) << "the game's set stays, the view's own goes";
        EXPECT_EQ(objCachedObjects(), cached) << "the room and the view's own models go";
        rosterFreeCarSet();
    }
}

// A drag with the left button turns the camera round the car: the car
// stays in the picture, seen from another side.
TEST_F(GeneratedGarage, DraggingTurnsTheCameraRoundTheCar) {
    torvaGarageDlg dlg(nullptr);
    dlg.Create();
    torvaGarageBMWindow& view = *dlg.View();
    ASSERT_TRUE(view.SceneLoaded());
    const QImage before = view.grab().toImage();
    const QPoint from(view.width() / 4, view.height() / 2);
    view.EvLButtonDown({}, from);
    view.EvMouseMove({}, from + QPoint(view.width() / 2, 0));
    view.EvLButtonUp({}, from + QPoint(view.width() / 2, 0));
    view.EvMouseMove({}, from); // after the release: no drag
    EXPECT_EQ(view.Turn(), 0x40000000u) << "half the width, a quarter turn";
    const QImage turned = view.grab().toImage();
    EXPECT_NE(turned, before);
    const double share = carShare(turned);
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.8);
    // Another viewpoint starts unturned.
    view.SetTargetViewpoint(3);
    EXPECT_EQ(view.Turn(), 0u);
}

} // namespace
