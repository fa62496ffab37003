// Every control of the gallery draws itself, and draws another picture for
// other values.
#include "tools/frontend-gallery/gallery.h"

#include "platform/ui/app.h"
#include "platform/ui/grab.h"
#include "platform/win/strings.h"
#include "resources/strings.h"
#include "support/hometree_testing.h"
#include "tools/mkdata/mkdata.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Takes a picture of the whole dialog with each sample set and compares the two, control by
// control. The fixture first makes the front end's art in a temporary home tree, then starts the
// library, the strings and the Qt application that the dialog needs. part cuts one control out of
// a picture, and colours tells whether anything was painted there.
class Gallery : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        ASSERT_EQ(mkdataFrontendArt({host("c").string(), ""}, stderr), 0);
        ASSERT_EQ(libInit(), 0);
        winRegisterStringTable(resStringLookup);
        uiQtApp();
        galleryUseClassicLook();
    }
};

// The part of the dialog's picture a control covers.
QImage part(const QImage& shot, const QWidget* control) {
    // geometry() is relative to the parent, so this fits only direct children of the dialog.
    return shot.copy(control->geometry());
}

size_t colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return seen.size();
}

} // namespace

TEST_F(Gallery, EveryControlIsDrawnAndShowsItsValues) {
    TApplication app("gallery");
    GalleryDialog dialog;
    dialog.Create();
    const QImage first = uiGrab(&dialog);
    dialog.ShowSample(1);
    const QImage second = uiGrab(&dialog);
    for (int id : {kGalleryKnob, kGallerySlide, kGalleryList, kGallerySpin, kGalleryNumEdit, kGalleryReplay,
                   kGalleryTable}) {
        const QWidget* control = dialog.ChildWithId(id);
        ASSERT_NE(control, nullptr) << id;
        // This also guards part: QImage::copy with a null rectangle returns the whole image, which
        // would hide a control without a size.
        ASSERT_FALSE(control->geometry().isEmpty()) << id;
        const QImage a = part(first, control), b = part(second, control);
        // A blank area has one colour and plain one-colour text or lines make it two, so three
        // asks for more than that.
        EXPECT_GE(colours(a), 3u) << id << ": not drawn";
        EXPECT_NE(a, b) << id << ": the same picture for other values";
    }
}
