// The Driver Information dialog's car preview over the generated home:
// before the weekend's first session the dialog reads the car set itself,
// the preview shows the player's car turning and follows its paint, and
// the renderer and the car set are as they were once the dialog goes.
#include "frontend/driverinfodlg.h"
#include "frontend/offscreenview.h"
#include "graphics/assetfile.h"
#include "graphics/display.h"
#include "graphics/dlnode.h"
#include "graphics/objload.h"
#include "tools/mkdata/frontview_testing.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using GeneratedDriverPreview = GeneratedFrontView;

// The share of the picture's pixels that are not the preview's clear
// colour: the car's.
double carShare(const QImage& picture) {
    const QRgb clear = offscreenColours()[39];
    int64_t car = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) car += (picture.pixel(x, y) | 0xff000000u) != clear;
    return double(car) / double(picture.width() * picture.height());
}

int64_t pixelsDiffering(const QImage& a, const QImage& b) {
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The loaded car set's texture of a roster slot's car.
MipTexture* carTexture(int slot) {
    ObjectRecord* set = carSetObjects();
    const ObjSlot item = rosterCarModel(slot);
    if (!set || item.object != set) return nullptr;
    const int32_t node = set->body[size_t(item.word)];
    const int32_t index = set->body[size_t(node) + DlTextureNode::kIndex];
    return set->textures[size_t(index)];
}

TEST_F(GeneratedDriverPreview, ThePlayersCarTurnsInThePreviewAndShowsItsPaint) {
    const DisplayGeometry before = gfxDisplay();
    const int32_t cached = objCachedObjects();
    {
        torvaDriverInfoDlg dlg(nullptr, 22009, false);
        dlg.Create();
        // The roster and the models were read for the dialog.
        ASSERT_GT(rosterEntryCount(), 1);
        EXPECT_EQ(static_cast<TListBox*>(dlg.ChildWithId(torvaDriverInfoDlg::idPlayerList))->GetCount(), 1);
        ASSERT_NE(carSetObjects(), nullptr);
        const auto& tires = *static_cast<TComboBox*>(dlg.ChildWithId(torvaDriverInfoDlg::idTires));
        EXPECT_EQ(tires.GetCount(), rosterMakerCount(kMakerTyre)) << "the makers of the roster read";
        EXPECT_EQ(tires.GetSelIndex(), rosterTireIndex(1));
        torvaDriverInfoDlg::Preview& preview = *dlg.CarPreview();
        ASSERT_TRUE(preview.HasCar());
        EXPECT_EQ(preview.Angle(), 180);
        const QImage first = preview.Picture();
        ASSERT_FALSE(first.isNull());
        const double share = carShare(first);
        EXPECT_GT(share, 0.05) << "the car shows";
        EXPECT_LT(share, 0.6) << "and the whole car";
        // The preview stands within frame 787, the race display's shape.
        EXPECT_TRUE(dlg.ChildWithId(torvaDriverInfoDlg::idPreviewFrame)->geometry().contains(preview.geometry()));
        EXPECT_GT(preview.width(), 100);

        // A tick turns the car 3 degrees; 60 ticks bring it round to 0.
        preview.EvTimer(torvaDriverInfoDlg::Preview::kTimer);
        EXPECT_EQ(preview.Angle(), 183);
        EXPECT_GT(pixelsDiffering(first, preview.Picture()), 0);
        for (int i = 1; i < 60; ++i) preview.EvTimer(torvaDriverInfoDlg::Preview::kTimer);
        EXPECT_EQ(preview.Angle(), 0);
        for (int i = 0; i < 60; ++i) preview.EvTimer(torvaDriverInfoDlg::Preview::kTimer);
        ASSERT_EQ(preview.Angle(), 180);
        const QImage unpainted = preview.Picture();
        EXPECT_EQ(pixelsDiffering(first, unpainted), 0) << "the same car from the same side";

        // The car painted in one colour: the picture shows that paint.
        MipTexture* texture = carTexture(1);
        ASSERT_NE(texture, nullptr);
        std::fill(texture->pixels.begin(), texture->pixels.end(), uint8_t(200));
        preview.SetCar(rosterCarModel(1), rosterTireIndex(1));
        const QImage painted = preview.Picture();
        EXPECT_EQ(painted.pixel(0, 0), unpainted.pixel(0, 0)) << "the background stays";
        EXPECT_GT(pixelsDiffering(unpainted, painted), first.width() * first.height() / 50);
    }
    EXPECT_EQ(carSetObjects(), nullptr) << "the dialog's models go with it";
    EXPECT_EQ(objCachedObjects(), cached);
    EXPECT_EQ(gfxDisplay().framePixels, before.framePixels);
    EXPECT_EQ(gfxDisplay().width, before.width);
    EXPECT_EQ(gfxDisplay().height, before.height);
    EXPECT_TRUE(winMessageBoxLog().empty());
}

} // namespace
