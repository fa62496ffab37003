/*
 * Checks how the control scrolls, places and clips its items, and what it shows when the picture
 * or the application's palette is missing. The fixture supplies a control 20 text lines high with
 * picture and palette set; a test then sets the line count, and items where it looks at drawing,
 * and calls Relayout before it reads positions or grabs an image. Drawing is judged by dark pixels
 * in rectangles whose rows are measured in line heights.
 */
#include "frontend/textwin.h"
#include "frontend/frontend_testing.h"

#include "platform/ui/grab.h"
#include "platform/ui/palette.h"

#include <QScrollBar>

namespace {

constexpr int kTable = 531;

// A white picture in a palette of black and white.
TDib whitePicture(int w, int h) {
    TDib dib(w, h);
    dib.SetColor(0, qRgb(255, 255, 255));
    dib.SetColor(1, qRgb(0, 0, 0));
    return dib;
}

class TextWindowTest : public ControlTest {
  protected:
    // The font comes first because the window's height is computed from its line height.
    TextWindowTest() {
        table->SetFont("DejaVu Sans", 16);
        lh = table->LineHeight();
        table->MoveWindow(0, 0, 200, 20 * lh + 6); // 20 lines and a 3-pixel margin
        host.Create();
        app.SetPalette(&palette);
        table->SetPicture(&picture);
    }
    // Runs before the members are destroyed, so the palette is unrealized while the application
    // object still exists.
    ~TextWindowTest() override { palette.Unrealize(); }
    // Whether any pixel of r (control pixels) is dark.
    bool inked(const QImage& shot, QRect r) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) return true;
        return false;
    }
    // Declaration order matters: the application is built before the widgets, and picture and
    // palette are destroyed after the host.
    TApplication app{"test"};
    TDib picture = whitePicture(200, 20 * 30);
    TPalette palette{QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}};
    NotifyHost host;
    bitmapTextWindow* table = new bitmapTextWindow(&host, kTable);
    int lh = 0;
};

} // namespace

TEST_F(TextWindowTest, ScrollingRunsFromTheFirstLineToTheLastThatFills) {
    table->SetLineCount(40);
    table->Relayout();
    EXPECT_EQ(table->VisibleLines(), 20);
    // 40 lines less the 20 visible.
    EXPECT_EQ(table->LastPosition(), 20);
    EXPECT_TRUE(table->HasScrollBar());
    struct Step {
        ScrollRequest request;
        int thumb;
        int position;
    } steps[] = {
        {ScrollRequest::lineUp, 0, 0},      {ScrollRequest::lineDown, 0, 1},
        {ScrollRequest::thumbTrack, 15, 15}, {ScrollRequest::pageDown, 0, 20}, // from 15 stops at 20
        {ScrollRequest::lineDown, 0, 20},   {ScrollRequest::pageUp, 0, 0},
        {ScrollRequest::bottom, 0, 20},     {ScrollRequest::top, 0, 0},
        {ScrollRequest::thumbPosition, 99, 20},
    };
    // Each step starts where the one before it ended: pageUp goes from 20 to 0, so a page is at
    // least the 20 visible lines. The last step stops at 20, which gives the bar's own page step
    // below something to move.
    for (const Step& s : steps) {
        table->VScroll(s.request, s.thumb);
        EXPECT_EQ(table->Position(), s.position) << static_cast<int>(s.request);
        EXPECT_EQ(table->findChild<QScrollBar*>()->value(), s.position);
    }
    // The bar's own arrow goes the same way.
    table->findChild<QScrollBar*>()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(table->Position(), 0);

    table->SetLineCount(20);
    table->Relayout();
    EXPECT_FALSE(table->HasScrollBar()) << "all lines fit";
    table->VScroll(ScrollRequest::bottom);
    EXPECT_EQ(table->Position(), 0);
}

TEST_F(TextWindowTest, ItemsAreDrawnAtTheirAnchorsAndOnlyWhereTheyFit) {
    const int w = 200;
    TextItem items[] = {
        {0, 0, w, lh, "WWW", 0, 0},                   // left
        {0, lh, w, 2 * lh, "WWW", kAlignCentre, 0},    // centre
        {0, 2 * lh, 150, 3 * lh, "WWW", kAlignRight, 0}, // right, clear of the scroll bar
        {0, 3 * lh, w, 4 * lh, nullptr, 0, 0},         // no text
        {0, 4 * lh, 10, 5 * lh, "WWWWWW", 0, 0},       // clipped to 10 pixels
        {0, 5 * lh, 10, 6 * lh, "WWWWWW", 0, 1},       // unclipped
        {0, 21 * lh, w, 22 * lh, "WWW", 0, 0},         // below the visible lines
    };
    // The control keeps a span of this array, so the later change to items[2] reaches it without
    // another SetItems.
    table->SetItems(items);
    table->SetLineCount(22);
    table->Relayout();
    QImage shot = uiGrab(table).convertToFormat(QImage::Format_RGB32);
    const int top = 3; // the margin
    const auto row = [&](int line, int from, int to) { return QRect(from, top + line * lh, to - from, lh); };
    EXPECT_TRUE(inked(shot, row(0, 0, 40)));
    EXPECT_FALSE(inked(shot, row(0, 60, 180)));
    EXPECT_TRUE(inked(shot, row(1, 80, 120)));
    EXPECT_FALSE(inked(shot, row(1, 0, 60)));
    EXPECT_TRUE(inked(shot, row(2, 110, 150)));
    EXPECT_FALSE(inked(shot, row(2, 0, 90)));
    EXPECT_FALSE(inked(shot, row(3, 0, 180)));
    EXPECT_TRUE(inked(shot, row(4, 0, 10)));
    EXPECT_FALSE(inked(shot, row(4, 11, 180))) << "clipped to its rectangle";
    EXPECT_TRUE(inked(shot, row(5, 11, 60))) << "drawn whole";

    // Scrolled by two lines: the first two go, the last comes into view.
    table->VScroll(ScrollRequest::bottom);
    shot = uiGrab(table).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(inked(shot, row(0, 110, 150))) << "the right-aligned item is now on top";
    EXPECT_TRUE(inked(shot, row(19, 0, 40))) << "the item of line 21";

    // Half a line down, an item reaching above the top margin is not drawn.
    items[2].top -= lh / 2;
    items[2].bottom -= lh / 2;
    shot = uiGrab(table).convertToFormat(QImage::Format_RGB32);
    // At position 2 the item starts half a line above the first row; it is left out whole,
    // although its lower half would still be in view.
    EXPECT_FALSE(inked(shot, QRect(100, 0, 50, lh)));
}

TEST_F(TextWindowTest, WithoutAPictureOrAnApplicationPaletteNothingIsDrawn) {
    TextItem items[] = {{0, 0, 200, lh, "WWW", 0, 0}};
    table->SetItems(items);
    table->SetLineCount(1);
    table->Relayout();
    // A white pixel away from the text shows that the picture was painted, so the changes below
    // come from what is taken away.
    ASSERT_EQ(qGray(uiGrab(table).pixel(150, 10)), 255) << "picture and palette: drawn";
    table->SetPicture(nullptr);
    QImage shot = uiGrab(table);
    EXPECT_EQ(qGray(shot.pixel(150, 10)), 0);
    EXPECT_EQ(qGray(shot.pixel(5, 10)), 0) << "not even the texts";
    table->SetPicture(&picture);
    app.SetPalette(nullptr);
    shot = uiGrab(table);
    EXPECT_NE(qGray(shot.pixel(150, 10)), 255);
}
