// The splash window and the application's one splash.
//
// The window is a frameless top-level that paints the title picture through
// a palette of the picture's own colours, realised in the foreground while
// the game starts (nothing else is up yet). torvaShowSplash creates it,
// paints it once all black (the palette flush) and once with the picture,
// and lets the window system show both before the start-up goes on;
// torvaCloseSplash, called from the main window's set-up, destroys it. A
// missing picture only leaves the window black. Main thread only.
#include "shell/splash.h"

#include "frontend/art.h"
#include "support/err.h"
#include "support/file.h"
#include "support/lib.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

QPoint splashPosition(int screenWidth, int screenHeight) {
    return {(screenWidth - kSplashWidth) / 2, (screenHeight - kSplashHeight) / 2};
}

// Named for window lists only (it has no caption); not the game's title, which
// names the main window.
torvaSplashScreen::torvaSplashScreen() : TWindow(nullptr, QStringLiteral("Starting ZOLT Zaruzu")) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(kSplashWidth, kSplashHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(splashPosition(area.width(), area.height()));
    }
    errClear();
    fileChdir(libHomeDir());
    dib_ = frontendLoadDib(kTitlePicture);
    errClear();
    if (dib_) {
        // Entries 0-9 and 246-255 are the static colours; the picture's own are between.
        QList<QRgb> colours;
        for (int i = 10; i < 246 && i < dib_->NumColors(); ++i) colours.push_back(dib_->GetColor(i));
        palette_ = std::make_unique<TPalette>(colours, PC_NOCOLLAPSE);
    }
}

torvaSplashScreen::~torvaSplashScreen() {
    if (palette_ && palette_->IsRealized()) palette_->Unrealize();
}

void torvaSplashScreen::PaintWithBlackPalette(bool black) {
    black_ = black;
    repaint();
}

void torvaSplashScreen::Paint(QPainter& painter, bool, const QRect&) {
    const QRect client = GetClientRect();
    if (!dib_ || black_) {
        painter.fillRect(client, Qt::black);
        return;
    }
    if (!palette_->IsRealized()) palette_->Realize(this);
    dib_->Draw(painter, QPoint(0, 0), palette_.get());
}

namespace {

torvaSplashScreen* splash = nullptr;

} // namespace

torvaSplashScreen* torvaSplash() { return splash; }

void torvaShowSplash() {
    if (splash) return;
    splash = new torvaSplashScreen;
    splash->Create();
    splash->show();
    splash->PaintWithBlackPalette(true);
    QCoreApplication::processEvents();
    splash->PaintWithBlackPalette(false);
    QCoreApplication::processEvents();
}

void torvaCloseSplash() {
    if (!splash) return;
    splash->Destroy();
    delete splash;
    splash = nullptr;
}
