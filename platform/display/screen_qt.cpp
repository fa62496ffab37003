// The Qt screen: one window of the window layer showing the last picture,
// scaled by a whole factor to fit and centred on black (full screen, or at
// the client size it was opened with).
#include "platform/display/screen.h"

#include "platform/ui/app.h"
#include "platform/ui/window.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

class PictureWindow : public TWindow {
  public:
    PictureWindow(const QString& title, int width, int height) : TWindow(nullptr, title) {
        resize(width, height);
        // Tells Qt not to clear the background first, so Paint has to cover the whole window
        // itself; its black fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Painted at once: pictures shown while the main thread waits (the
    // palette fades' steps) reach the screen too.
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        repaint();
    }
    void setText(QPoint at, QString text) {
        textAt_ = at;
        text_ = std::move(text);
        // Only schedules the painting, unlike setPicture, which paints before it returns.
        update();
    }
    void Paint(QPainter& painter, bool, const QRect&) override {
        painter.fillRect(rect(), Qt::black);
        // No picture has arrived yet; going on would divide by its zero size.
        if (picture_.isNull()) return;
        // The largest whole factor that fits both ways. A 320 x 200 picture in a 1024 x 768 window
        // gets min(3, 3) = 3, so 960 x 600 at (32, 84). A picture larger than the window would
        // give 0, which is raised to 1, and its edges are cut off.
        const int scale =
            std::max(1, std::min(width() / picture_.width(), height() / picture_.height()));
        const QSize size = picture_.size() * scale;
        const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height());
        painter.drawImage(target, picture_);
        if (!text_.isEmpty()) {
            painter.setPen(Qt::white);
            // The position is in picture pixels, so it is scaled and moved with the picture; the
            // letters keep their own size.
            const QPoint at = target.topLeft() + textAt_ * scale;
            painter.drawText(QRect(at, QSize(width(), 48)), Qt::AlignLeft | Qt::AlignTop, text_);
        }
    }

  private:
    QImage picture_;
    QPoint textAt_;
    QString text_;
};

class QtScreen : public DisplayScreen {
  public:
    bool openWindow(const std::string& title, int32_t width, int32_t height,
                    bool fullScreen) override {
        uiQtApp();
        window_ = std::make_unique<PictureWindow>(QString::fromStdString(title), width, height);
        fullScreen_ = fullScreen;
        // Set before Create so the window stays hidden until showWindow.
        window_->SetVisibleOnCreate(false);
        window_->Create();
        return true;
    }
    void showWindow(bool visible) override {
        if (!window_) return;
        if (!visible)
            window_->hide();
        else if (fullScreen_)
            window_->showFullScreen();
        else
            window_->show();
    }
    void closeWindow() override {
        if (window_) window_->Destroy();
        // With the pointer empty, later calls to show a window, picture or text do nothing until
        // the next openWindow.
        window_.reset();
    }
    void showPicture(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                     const ScreenColours& colours) override {
        if (!window_) return;
        QImage image(pixels, width, height, pitch, QImage::Format_Indexed8);
        // The pixels are palette indices, so the image needs this table; the added top byte makes
        // each colour opaque.
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | colours[i];
        image.setColorTable(table);
        // The image was built over the caller's pixels. The window keeps its picture for later
        // repaints, when that buffer may have changed or gone, so it gets a copy of its own.
        window_->setPicture(image.copy());
    }

    void showText(int32_t x, int32_t y, const std::string& text) override {
        if (window_) window_->setText(QPoint(x, y), QString::fromStdString(text));
    }

  private:
    std::unique_ptr<PictureWindow> window_;
    bool fullScreen_ = false;
};

} // namespace

std::unique_ptr<DisplayScreen> displayMakeQtScreen() {
    return std::make_unique<QtScreen>();
}
