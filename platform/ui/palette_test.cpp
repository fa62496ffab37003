// Palettes and 8-bit pictures: realisation on the emulated system palette,
// animation, and what a window shows.
#include "platform/ui/app.h"
#include "platform/ui/grab.h"
#include "platform/ui/palette.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::vector<PaletteEntry> ramp(int count, uint8_t flags, int seed = 0) {
    std::vector<PaletteEntry> e;
    for (int i = 0; i < count; ++i) {
        e.push_back({static_cast<uint8_t>(i + seed), static_cast<uint8_t>(255 - i),
                     static_cast<uint8_t>(7 * i), flags});
    }
    return e;
}

// A window that draws its picture through its palette at the top left.
class PictureWindow : public TWindow {
  public:
    PictureWindow(TDib& dib, TPalette& pal) : dib_(dib), pal_(pal) {
        resize(dib.Width(), dib.Height());
    }
    void SetupWindow() override { pal_.Realize(this); }
    void Paint(QPainter& p, bool, const QRect&) override {
        ++paints;
        dib_.Draw(p, {0, 0}, &pal_);
    }
    void EvPaletteChanged(TWindow* cause) override { causes.push_back(cause); }
    std::vector<TWindow*> causes;
    int paints = 0;

  private:
    TDib& dib_;
    TPalette& pal_;
};

class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uiQtApp();
        sysPalReset();
    }
};

} // namespace

TEST_F(PaletteTest, Picture_GrabbedToPngShowsItsColoursAndFollowsAnimation) {
    // Four stripes of four pixel values through an animatable palette.
    std::vector<PaletteEntry> entries = {{200, 10, 10, PC_RESERVED},
                                         {10, 200, 10, PC_RESERVED},
                                         {10, 10, 200, PC_RESERVED},
                                         {90, 90, 90, PC_RESERVED}};
    TPalette pal(entries);
    TDib dib(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) dib.ScanLine(y)[x] = static_cast<uint8_t>(y);
    }
    dib.ToPaletteIndices();
    PictureWindow window(dib, pal);
    window.Create();

    QTemporaryDir dir;
    auto grabbed = [&](const char* name) {
        QString path = dir.filePath(name);
        EXPECT_TRUE(uiGrabToPng(&window, path));
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    };
    auto expectStripes = [](const QImage& img, const std::vector<PaletteEntry>& want) {
        ASSERT_EQ(img.size(), QSize(8, 4));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) EXPECT_EQ(img.pixel(x, y), want[y].rgb()) << x << "," << y;
        }
    };
    expectStripes(grabbed("before.png"), entries);

    std::vector<PaletteEntry> next = {{1, 2, 3}, {250, 250, 0}, {0, 250, 250}, {255, 255, 255}};
    // The window shows the animated colours without being invalidated by its code.
    int paints = window.paints;
    ASSERT_TRUE(pal.AnimatePalette(0, next));
    QCoreApplication::processEvents();
    EXPECT_GT(window.paints, paints);
    expectStripes(grabbed("after.png"), next);
    window.Destroy();
}

TEST_F(PaletteTest, Realize_KeepsStaticColoursAndSharesOnlyCollapsibleEntries) {
    // Pure white is a static colour: a plain entry shares it, a no-collapse one does not.
    PaletteEntry white{255, 255, 255, 0};
    PaletteEntry whiteOwn{255, 255, 255, PC_NOCOLLAPSE};
    PaletteEntry both[] = {white, whiteOwn};
    TPalette pal(both);
    pal.Realize(nullptr);
    EXPECT_EQ(pal.SystemIndex(0), 255);
    EXPECT_EQ(pal.SystemIndex(1), kSysPalStatic);
    EXPECT_EQ(sysPalColour(0), qRgb(0, 0, 0));
    EXPECT_EQ(sysPalColour(9), qRgb(166, 202, 240));
    // Realising again changes nothing.
    EXPECT_EQ(pal.Realize(nullptr), 0);
}

TEST_F(PaletteTest, Realize_ForegroundTakesTheFreeEntriesAndBackgroundMakesDo) {
    auto first = ramp(236, PC_NOCOLLAPSE);
    auto second = ramp(236, PC_NOCOLLAPSE, 1);
    TPalette a(first), b(second);
    EXPECT_EQ(a.Realize(nullptr), 236); // no entry is black, so every free entry changes
    // In the background nothing is free: b's entries take the nearest colours.
    EXPECT_EQ(b.Realize(nullptr, true), 0);
    EXPECT_EQ(sysPalColour(b.SystemIndex(5)), first[5].rgb());
    // In the foreground b takes the entries over, and a's pixels show b's colours.
    EXPECT_GT(b.Realize(nullptr), 0);
    EXPECT_EQ(sysPalColour(a.SystemIndex(5)), second[5].rgb());
    EXPECT_EQ(sysPalColour(b.SystemIndex(5)), second[5].rgb());
}

TEST_F(PaletteTest, Realize_ThatChangesEntriesTellsEveryWindowWhoCausedIt) {
    TApplication app("test");
    TDib dib(2, 2);
    auto entries = ramp(16, PC_NOCOLLAPSE);
    TPalette pal(entries), other(ramp(16, PC_NOCOLLAPSE, 100));
    PictureWindow w1(dib, pal), w2(dib, other);
    w1.Create();
    w2.Create();
    w1.causes.clear();
    w2.causes.clear();
    // w2's palette took the entries over when w2 was made; w1 takes them back.
    pal.Realize(&w1);
    ASSERT_EQ(w2.causes.size(), 1u);
    EXPECT_EQ(w2.causes[0], &w1);
    EXPECT_EQ(w1.causes[0], &w1);
    // Nothing changed: nobody hears of it.
    pal.Realize(&w1);
    EXPECT_EQ(w2.causes.size(), 1u);
}

TEST_F(PaletteTest, Dib_DrawnByColourUsesTheNearestPaletteOrStaticColour) {
    TDib dib(2, 1);
    dib.SetColor(0, qRgb(250, 5, 5));
    dib.SetColor(1, qRgb(100, 100, 100));
    dib.ScanLine(0)[0] = 0;
    dib.ScanLine(0)[1] = 1;
    // Without a palette: the static colours (bright red, dark grey).
    QImage plain = dib.Render(nullptr, {});
    EXPECT_EQ(plain.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(plain.pixel(1, 0), qRgb(128, 128, 128));
    // With a realised palette holding the exact colours they show exactly.
    TPalette pal(QList<QRgb>{qRgb(250, 5, 5), qRgb(100, 100, 100)}, PC_NOCOLLAPSE);
    pal.Realize(nullptr);
    QImage exact = dib.Render(&pal, {});
    EXPECT_EQ(exact.pixel(0, 0), qRgb(250, 5, 5));
    EXPECT_EQ(exact.pixel(1, 0), qRgb(100, 100, 100));
}

TEST_F(PaletteTest, AnimatePalette_ChangesOnlyReservedEntriesAndRefusesOutsideRanges) {
    PaletteEntry entries[] = {{10, 10, 10, PC_RESERVED}, {20, 20, 20, PC_NOCOLLAPSE}};
    TPalette pal(entries);
    pal.Realize(nullptr);
    PaletteEntry next[] = {{50, 50, 50, 0}, {60, 60, 60, 0}};
    ASSERT_TRUE(pal.AnimatePalette(0, next));
    EXPECT_EQ(sysPalColour(pal.SystemIndex(0)), qRgb(50, 50, 50));
    EXPECT_EQ(pal.GetEntry(0).flags, PC_RESERVED);
    EXPECT_EQ(sysPalColour(pal.SystemIndex(1)), qRgb(20, 20, 20));
    EXPECT_FALSE(pal.AnimatePalette(1, next));
    EXPECT_FALSE(pal.AnimatePalette(-1, next));
}
