// The picture pane.
//
// The pane draws through a fading palette of its own: one entry per colour
// of the picture range (51-245), each PC_RESERVED so that the fades change
// the screen's entries at once, realised in the background (the main
// window's palette holds the shell colours in the foreground). The picture
// is kept as indices into that palette (pixel value v is entry v - 51; a
// value outside the range takes the nearest colour of the range), so that a
// new picture drawn while the range is dark still comes up in its own
// colours as the fade runs.
//
// Fade cycle, stepped by the owner's timer: StartFadeOut (fading out) ->
// steps -> faded out -> the owner loads the next picture -> StartFadeIn
// (fading in) -> steps -> faded in -> the owner stops its timer. A track
// without a picture leaves the pane black; the fade runs all the same.
// Main thread only.
#include "shell/picturepane.h"

#include "frontend/art.h"
#include "platform/ui/palette.h"
#include "sim/tracklist.h"
#include "support/err.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <string>

namespace {

// The picture with its pixels made indices into the range.
std::unique_ptr<TDib> rangeIndexed(const TDib& picture) {
    auto out = std::make_unique<TDib>(picture.Width(), picture.Height());
    uint8_t map[256];
    for (int v = 0; v < 256; ++v) {
        if (v >= kPictureFirst && v < kPictureFirst + kPictureCount) {
            map[v] = uint8_t(v - kPictureFirst);
            continue;
        }
        const QRgb c = v < picture.NumColors() ? picture.GetColor(v) : qRgb(0, 0, 0);
        int best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (int k = 0; k < kPictureCount && kPictureFirst + k < picture.NumColors(); ++k) {
            const QRgb e = picture.GetColor(kPictureFirst + k);
            const long dr = qRed(c) - qRed(e), dg = qGreen(c) - qGreen(e), db = qBlue(c) - qBlue(e);
            const long d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = k;
        }
        map[v] = uint8_t(best);
    }
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* in = picture.ScanLine(y);
        uint8_t* o = out->ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) o[x] = map[in[x]];
    }
    out->ToPaletteIndices();
    return out;
}

} // namespace

BitmapWindow::BitmapWindow(TWindow* parent, int id) : TWindow(parent, {}, id) {
    fadeTable_.fill(kFadeColour);
    std::array<PaletteEntry, kPictureCount> dark;
    for (PaletteEntry& e : dark) e = {kFadeColour.red, kFadeColour.green, kFadeColour.blue, PC_RESERVED | PC_NOCOLLAPSE};
    pictureColours_ = fadeTable_;
    palette_ = std::make_unique<PFadingPalette>(dark);
}

BitmapWindow::~BitmapWindow() {
    if (palette_->IsRealized()) palette_->Unrealize();
}

void BitmapWindow::LoadTrackPicture(int n) {
    errClear();
    dib_.reset();
    pictureColours_ = fadeTable_;
    track_ = -1;
    if (n < 0 || n >= trackCount()) return;
    const bool read = trackEnterDir(n) == 0 &&
                      trackReadInfo((std::string(trackDirName(n)) + ".txt").c_str()) == 0;
    errClear();
    if (!read) return;
    track_ = n;
    if (std::unique_ptr<TDib> picture = frontendLoadDib(kTrackPicture)) {
        dib_ = rangeIndexed(*picture);
        for (int k = 0; k < kPictureCount; ++k) {
            const QRgb c = kPictureFirst + k < picture->NumColors() ? picture->GetColor(kPictureFirst + k) : qRgb(0, 0, 0);
            pictureColours_[k] = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 0};
        }
    }
    errClear();
    // Outside a fade the picture comes up in its colours at once; fading in,
    // the fade goes on toward them.
    if (state_ == kFadeIdle || state_ == kFadedIn) showAtOnce(pictureColours_);
    if (state_ == kFadingIn) palette_->StartFade(0, pictureColours_, palette_->StepsLeft());
    update();
}

void BitmapWindow::showAtOnce(const std::array<PaletteEntry, kPictureCount>& colours) {
    palette_->StartFade(0, colours, 1);
    palette_->Step();
    palette_->Animate(this);
}

bool BitmapWindow::StartFadeOut(int32_t steps) {
    palette_->StartFade(0, fadeTable_, steps);
    state_ = kFadingOut;
    return true;
}

void BitmapWindow::StartFadeIn(int32_t steps) {
    showAtOnce(fadeTable_);
    repaint();
    palette_->StartFade(0, pictureColours_, steps);
    state_ = kFadingIn;
}

void BitmapWindow::FadeStep() {
    if (!palette_->IsAnimating()) {
        state_ = kFadeIdle;
        return;
    }
    palette_->Step();
    palette_->Animate(this);
    if (palette_->IsAnimating()) return;
    if (state_ == kFadingOut) state_ = kFadedOut;
    if (state_ == kFadingIn) state_ = kFadedIn;
}

void BitmapWindow::StopFade() {
    showAtOnce(pictureColours_);
    state_ = kFadeIdle;
}

void BitmapWindow::Rerealize() {
    if (palette_->IsRealized()) palette_->Unrealize();
    update();
}

void BitmapWindow::Paint(QPainter& painter, bool, const QRect&) {
    const QRect client = GetClientRect();
    if (!dib_) {
        painter.fillRect(client, Qt::black);
        return;
    }
    if (!palette_->IsRealized()) {
        palette_->Realize(this, true);
        palette_->AnimatePalette(0, palette_->Current());
    }
    painter.drawImage(client, dib_->Render(palette_.get(), QRect(0, 0, dib_->Width(), dib_->Height())));
}
