/*
 * Loads a button's pictures from a DOS folder and paints the one that fits its state. AutoLoad
 * derives three file names from the caption, and each repaint asks chooseButtonPicture afresh, so
 * a change of state needs no bookkeeping here.
 */
#include "launcher/bitmapbutton.h"

#include "platform/fs/dosfs.h"

#include <QPainter>

QImage LoadBitmapWithPalette(const std::string& dosFolder, const std::string& name) {
    std::string host;
    if (!fsResolve(dosFolder + "\\" + name + ".BMP", false, host)) return {};
    return QImage(QString::fromStdString(host), "BMP");
}

// Pressed is tested before disabled, so a button that is both shows its down picture. A state
// without its own picture falls back to up.
ButtonPicture chooseButtonPicture(bool pressed, bool enabled, bool hasUp, bool hasDown, bool hasDisabled) {
    if (pressed && hasDown) return ButtonPicture::down;
    if (!enabled && hasDisabled) return ButtonPicture::disabled;
    return hasUp ? ButtonPicture::up : ButtonPicture::none;
}

void DBitmapButton::LoadBitmaps(const std::string& dosFolder, const std::string& up, const std::string& down,
                                const std::string& disabled) {
    up_ = LoadBitmapWithPalette(dosFolder, up);
    down_ = LoadBitmapWithPalette(dosFolder, down);
    disabled_ = LoadBitmapWithPalette(dosFolder, disabled);
}

// "QUIT" loads QUITU, QUITD and QUITX. The text is set but never painted, as paintEvent draws
// pictures only.
void DBitmapButton::AutoLoad(const std::string& dosFolder, const std::string& caption) {
    setText(QString::fromStdString(caption));
    LoadBitmaps(dosFolder, caption + "U", caption + "D", caption + "X");
}

void DBitmapButton::SizeToContent() {
    if (!up_.isNull()) resize(up_.size());
}

ButtonPicture DBitmapButton::picture() const {
    return chooseButtonPicture(isDown(), isEnabled(), !up_.isNull(), !down_.isNull(), !disabled_.isNull());
}

// Drawn unscaled from the top left corner; with no picture nothing is painted and the parent shows
// through.
void DBitmapButton::paintEvent(QPaintEvent*) {
    const ButtonPicture chosen = picture();
    if (chosen == ButtonPicture::none) return;
    QPainter painter(this);
    painter.drawImage(0, 0, chosen == ButtonPicture::down ? down_ : chosen == ButtonPicture::disabled ? disabled_ : up_);
}
