/*
 * Builds a button's pictures and palettes from bitmap resources, draws the one that fits its state
 * and turns mouse input into a command. SetupBitmaps fills pictures and palettes in step, so a
 * slot has both or neither, and Paint counts on that. The mouse handlers change pressed_ and ask
 * for a repaint, and ShownPicture reads it at the next Paint. realized_ links Paint with
 * EvPaletteChanged and must be reset whenever the palettes are replaced.
 */
#include "shell/bmbutton.h"

#include "resources/bitmaps.h"

#include <QImage>
#include <QPainter>

std::unique_ptr<TDib> dibFromResource(int id) {
    const ResBitmap* b = resBitmap(id);
    if (!b) return nullptr;
    QImage image(b->width, b->height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const uint32_t c : b->colours) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    // Rows are copied one by one because QImage pads each scan line to a multiple of four bytes,
    // while the resource's rows follow each other without padding.
    for (int y = 0; y < b->height; ++y)
        std::copy_n(b->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b->width),
                    b->width, image.scanLine(y));
    return std::make_unique<TDib>(image);
}

BMButton::BMButton(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
                   bool isDefault)
    : TWindow(parent, text, id), default_(isDefault) {
    setGeometry(x, y, w, h);
    setAccessibleName(text);
}

BMButton::~BMButton() {
    for (auto& palette : palettes_)
        if (palette && palette->IsRealized()) palette->Unrealize();
}

void BMButton::SetupBitmaps(int upId, int downId, int disabledId) {
    for (auto& palette : palettes_)
        if (palette && palette->IsRealized()) palette->Unrealize();
    realized_ = -1;
    const int ids[3] = {upId, downId, disabledId};
    for (int i = 0; i < 3; ++i) {
        // The up picture is looked up even for id 0; the other two are skipped then.
        pictures_[i] = i == 0 || ids[i] ? dibFromResource(ids[i]) : nullptr;
        palettes_[i].reset();
        if (!pictures_[i]) continue;
        QList<QRgb> colours;
        for (int c = 0; c < pictures_[i]->NumColors(); ++c)
            colours.push_back(pictures_[i]->GetColor(c));
        palettes_[i] = std::make_unique<TPalette>(colours);
    }
    update();
}

int BMButton::ShownPicture() const {
    if (!IsWindowEnabled()) return pictures_[2] ? 2 : 0;
    if (pressed_ && pictures_[1]) return 1;
    return 0;
}

void BMButton::Paint(QPainter& painter, bool, const QRect&) {
    const int shown = ShownPicture();
    const TDib* dib = pictures_[shown].get();
    if (!dib) return;
    // The shown picture's palette, realised in the background; the one of
    // the picture shown before gives its entries up.
    TPalette* palette = palettes_[shown].get();
    if (realized_ != shown && realized_ >= 0 && palettes_[realized_]->IsRealized())
        palettes_[realized_]->Unrealize();
    realized_ = shown;
    if (!palette->IsRealized()) palette->Realize(this, true);
    const int h = std::min(dib->Height(), GetClientRect().height());
    dib->Draw(painter, QPoint(0, 0), palette, QRect(0, 0, dib->Width(), h));
}

void BMButton::EvPaletteChanged(TWindow* cause) {
    // realized_ keeps its index, so the next Paint of the same picture finds its palette
    // unrealised and realises it again.
    if (dynamic_cast<BMButton*>(cause) || realized_ < 0 || !palettes_[realized_]->IsRealized()) return;
    palettes_[realized_]->Unrealize();
    update();
}

void BMButton::EvLButtonDown(Qt::KeyboardModifiers, QPoint) {
    SetCapture();
    pressed_ = true;
    update();
}

// The second press of a quick pair arrives as a double click instead of a button down; without
// this it would not press the button.
void BMButton::EvLButtonDblClk(Qt::KeyboardModifiers m, QPoint p) { EvLButtonDown(m, p); }

void BMButton::EvMouseMove(Qt::KeyboardModifiers, QPoint p) {
    // With the capture gone, moving back in does not press the button again.
    if (!HasCapture() || GetClientRect().contains(p)) return;
    ReleaseCapture();
    pressed_ = false;
    update();
}

void BMButton::EvLButtonUp(Qt::KeyboardModifiers, QPoint) {
    if (HasCapture()) ReleaseCapture();
    update();
    const bool send = pressed_;
    pressed_ = false;
    if (send && Parent()) Parent()->PostCommand(GetId());
}
