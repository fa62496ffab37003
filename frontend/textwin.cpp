/*
 * Shows lines of text over a picture in a control that scrolls by whole lines. The control keeps
 * its text state in one block, which DrawTexts lays out with a given painter. Relayout derives the
 * visible lines, margin, last position and scroll bar from the height, line height and line count,
 * so it has to run after one of these changes; SetFont alters the line height without calling it.
 * VScroll moves the position within those limits, and Paint builds picture and texts off screen.
 */
#include "frontend/textwin.h"

#include "platform/ui/app.h"
#include "platform/ui/palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

void DrawTexts(QPainter& painter, const TextBlock& block) {
    painter.save();
    if (block.hasFont) painter.setFont(block.font);
    painter.setPen(block.colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int bottomLimit = block.visibleLines * block.lineHeight + block.topMargin;
    int offset = block.topMargin;
    // Scrolling shifts by whole lines: with lines of 16, a margin of 4 and position 3 from a first
    // position of 0, the offset is 4 - 48 = -44, and an item at top 48 lands on 4.
    if (block.scrolling) offset -= (block.position - block.firstPosition) * block.lineHeight;
    const QFontMetrics metrics(painter.font());
    for (const TextItem& item : block.items) {
        const int top = item.top + offset, bottom = item.bottom + offset;
        // In a scrolling block an item that would cross either edge is left out whole, not
        // clipped.
        if (!item.text || (block.scrolling && (top < 0 || bottom > bottomLimit))) continue;
        const QString text = QString::fromLatin1(item.text);
        // The anchor is the top of the text at its left, middle or right.
        int x = item.left;
        int flags = Qt::AlignLeft;
        if (item.alignment == kAlignRight) {
            x = item.right;
            flags = Qt::AlignRight;
        } else if (item.alignment == kAlignCentre) {
            x = (item.left + item.right) / 2;
            flags = Qt::AlignHCenter;
        }
        // Unclipped text is placed by its baseline, hence the ascent; the horizontal start is
        // worked out here from the text's width.
        if (item.unclipped) {
            const int w = metrics.horizontalAdvance(text);
            const int left = flags == Qt::AlignRight ? x - w : flags == Qt::AlignHCenter ? x - w / 2 : x;
            painter.drawText(left, top + metrics.ascent(), text);
        } else {
            const QRect r(QPoint(item.left, top), QPoint(item.right - 1, bottom - 1));
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            // The layout box grows to the font's height, while the clip stays at the item's own
            // rectangle and cuts what does not fit.
            painter.drawText(QRect(r.left(), r.top(), r.width(), std::max(r.height(), metrics.height())),
                             flags | Qt::AlignTop | Qt::TextSingleLine, text);
            painter.restore();
        }
    }
    painter.restore();
}

bitmapTextWindow::bitmapTextWindow(TWindow* parent, int id) : TControl(parent, id) {
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->hide();
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            VScroll(ScrollRequest::lineUp);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            VScroll(ScrollRequest::lineDown);
            break;
        case QAbstractSlider::SliderPageStepSub:
            VScroll(ScrollRequest::pageUp);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            VScroll(ScrollRequest::pageDown);
            break;
        case QAbstractSlider::SliderToMinimum:
            VScroll(ScrollRequest::top);
            break;
        case QAbstractSlider::SliderToMaximum:
            VScroll(ScrollRequest::bottom);
            break;
        case QAbstractSlider::SliderMove:
            VScroll(ScrollRequest::thumbTrack, bar_->sliderPosition());
            break;
        default:
            break;
        }
    });
}

void bitmapTextWindow::SetFont(const QString& face, int height) {
    block_.font = QFont(face);
    block_.font.setPixelSize(std::max(1, height));
    block_.font.setWeight(QFont::Normal);
    block_.hasFont = true;
    setFont(block_.font);
    block_.lineHeight = QFontMetrics(block_.font).height();
}

// Keeps just the pointer, so the picture has to outlive its use by Paint.
void bitmapTextWindow::SetPicture(const TDib* picture) {
    picture_ = picture;
    Invalidate();
}

bool bitmapTextWindow::HasScrollBar() const {
    // isHidden reports the bar's own state, while isVisible would also be false whenever the
    // control itself is not shown.
    return !bar_->isHidden();
}

QRect bitmapTextWindow::ClientArea() const {
    const QRect c = GetClientRect();
    return HasScrollBar() ? c.adjusted(0, 0, -bar_->sizeHint().width(), 0) : c;
}

// A height of 200 with lines of 16 shows 12 lines and leaves a margin of 4 above; 30 lines from
// position 0 then give a last position of 18. A zero line height shows no lines instead of
// dividing by zero.
void bitmapTextWindow::Relayout() {
    const int h = GetClientRect().height();
    const int lh = block_.lineHeight;
    block_.visibleLines = lh > 0 ? h / lh : 0;
    lastPosition_ = lineCount_ > block_.visibleLines ? block_.firstPosition + lineCount_ - block_.visibleLines
                                                    : block_.firstPosition;
    block_.topMargin = (h - block_.visibleLines * lh) / 2;
    block_.position = std::clamp(block_.position, block_.firstPosition, lastPosition_);
    const bool bar = lastPosition_ > block_.firstPosition;
    if (bar) {
        const int w = bar_->sizeHint().width();
        bar_->setGeometry(width() - w, 0, w, height());
        // The bar counts from 0 and the block from firstPosition, so the difference is taken off
        // here and added back for thumb requests in VScroll.
        bar_->setRange(0, lastPosition_ - block_.firstPosition);
        bar_->setPageStep(std::max(1, block_.visibleLines));
        bar_->setValue(block_.position - block_.firstPosition);
    }
    bar_->setVisible(bar);
    Invalidate();
}

void bitmapTextWindow::VScroll(ScrollRequest request, int thumb) {
    int p = block_.position;
    switch (request) {
    case ScrollRequest::lineUp:
        p -= 1;
        break;
    case ScrollRequest::lineDown:
        p += 1;
        break;
    case ScrollRequest::pageUp:
        p -= block_.visibleLines;
        break;
    case ScrollRequest::pageDown:
        p += block_.visibleLines;
        break;
    case ScrollRequest::thumbPosition:
    case ScrollRequest::thumbTrack:
        p = thumb + block_.firstPosition;
        break;
    case ScrollRequest::top:
        p = block_.firstPosition;
        break;
    case ScrollRequest::bottom:
        p = lastPosition_;
        break;
    }
    p = std::clamp(p, block_.firstPosition, lastPosition_);
    if (p != block_.position) {
        block_.position = p;
        Invalidate(false);
    }
    // Qt has moved the slider by its own reckoning before the signal arrives; setting it again
    // keeps it on the clamped position.
    bar_->setSliderPosition(block_.position - block_.firstPosition);
}

void bitmapTextWindow::Paint(QPainter& painter, bool, const QRect& rect) {
    // The control's background is black.
    painter.fillRect(rect, Qt::black);
    const TApplication* app = TApplication::Current();
    TPalette* palette = app ? app->GetPalette() : nullptr;
    // Without a palette or picture the control stays black and the texts are not drawn either.
    if (!palette || !picture_) return;
    if (!palette->IsRealized()) palette->Realize(this, true);
    const QRect client = ClientArea();
    // The off-screen copy, then picture and texts reach the screen at once.
    QImage memory(client.size(), QImage::Format_RGB32);
    memory.fill(Qt::black);
    // Centred: a wider picture loses half its excess each side, a narrower
    // one is drawn in the middle.
    QRect dest = client;
    QPoint offset(0, 0);
    // A picture 640 wide in a client of 500 is drawn from its column 70; one 300 wide leaves 100
    // on each side.
    if (picture_->Width() > client.width()) {
        offset.setX((picture_->Width() - client.width()) / 2);
    } else {
        const int d = (client.width() - picture_->Width()) / 2;
        dest.adjust(d, 0, -d, 0);
    }
    if (picture_->Height() > client.height()) {
        offset.setY((picture_->Height() - client.height()) / 2);
    } else {
        const int d = (client.height() - picture_->Height()) / 2;
        dest.adjust(0, d, 0, -d);
    }
    QPainter mem(&memory);
    picture_->Draw(mem, dest.topLeft() - client.topLeft(), palette, QRect(offset, dest.size()));
    DrawTexts(mem, block_);
    mem.end();
    // Just the picture's area is copied, so text outside it does not show.
    painter.drawImage(dest.topLeft(), memory, dest.translated(-client.topLeft()));
}

void bitmapTextWindow::EvPaletteChanged(TWindow* cause) {
    // The change may come from this control's own Realize; answering it could set off another.
    if (cause == this) return;
    const TApplication* app = TApplication::Current();
    if (TPalette* palette = app ? app->GetPalette() : nullptr) {
        palette->Realize(this, true);
        Invalidate(false);
    }
}
