// The canvas view (see view.h).
#include "paint/view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <utility>
#include <vector>

#include <algorithm>
#include <cstring>

// Shows the canvas and feeds it the mouse. A press, move or release is converted to sheet
// coordinates and passed to the canvas, then update() schedules a repaint, which builds a fresh
// picture from the shown image and palette. After a press or release the view also takes over the
// canvas's cursor and emits canvasChanged. The canvas is held by reference and must outlive the
// view.
QImage paintShownPicture(const PaintCanvas& canvas) {
    QImage image(kSheetSide, kSheetSide, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (uint32_t c : canvas.palette()) colours.push_back(0xFF000000u | c);
    image.setColorTable(colours);
    for (int y = 0; y < kSheetSide; ++y)
        std::memcpy(image.scanLine(y), canvas.shownImage().data() + size_t(y) * kSheetSide, kSheetSide);
    return image;
}

namespace {

// A tool's picture: polylines and polygons in 32 x 32 pixels, drawn white
// over a black outline.
struct CursorPicture {
    int32_t cursor;
    QPoint hotSpot;
    std::vector<std::vector<QPoint>> lines;   // open polylines
    std::vector<std::vector<QPoint>> shapes;  // closed, filled
};

// Built on the first call and then kept. Each entry gives the cursor number, the hot spot, the
// open lines and the filled shapes, in that order.
const std::vector<CursorPicture>& cursorPictures() {
    static const std::vector<CursorPicture> pictures = {
        // A pencil, its point at the bottom left.
        {cursorPen, {2, 29}, {}, {{{2, 29}, {5, 20}, {22, 3}, {28, 9}, {11, 26}}}},
        // Cross hairs with a short slanting line beside them.
        {cursorLine, {15, 15}, {{{15, 4}, {15, 26}}, {{4, 15}, {26, 15}}, {{20, 28}, {28, 20}}}, {}},
        // An eraser block, acting at its middle.
        {cursorEraser, {15, 15}, {}, {{{9, 9}, {21, 9}, {21, 21}, {9, 21}}}},
        // A tipped bucket pouring at the bottom left.
        {cursorFill, {3, 28}, {{{3, 28}, {3, 20}}}, {{{6, 14}, {16, 4}, {27, 15}, {17, 25}}}},
        // A thin cross.
        {cursorSelect, {15, 15}, {{{15, 3}, {15, 27}}, {{3, 15}, {27, 15}}}, {}},
        // Four arrows.
        {cursorMove, {15, 15}, {{{15, 3}, {15, 27}}, {{3, 15}, {27, 15}}},
         {{{15, 2}, {11, 7}, {19, 7}}, {{15, 28}, {11, 23}, {19, 23}}, {{2, 15}, {7, 11}, {7, 19}},
          {{28, 15}, {23, 11}, {23, 19}}}},
        // A dropper, its tip at the bottom left.
        {cursorPicker, {2, 29}, {{{2, 29}, {14, 17}}}, {{{12, 15}, {22, 5}, {26, 9}, {16, 19}}}},
        // A paint roller, painting along its bottom edge.
        {cursorBodyColour, {15, 13}, {{{26, 8}, {28, 8}, {28, 18}, {15, 18}, {15, 28}}},
         {{{4, 4}, {26, 4}, {26, 12}, {4, 12}}}},
    };
    return pictures;
}

} // namespace

QCursor paintToolCursor(int32_t cursor) {
    for (const CursorPicture& c : cursorPictures()) {
        if (c.cursor != cursor) continue;
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        // The same outlines are drawn twice: black 3 pixels wide, then white 1 pixel wide on top,
        // leaving a one-pixel black border. Swapping the passes would hide the white.
        for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 3}, std::pair{QColor(Qt::white), 1}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(colour);
            for (const auto& line : c.lines) p.drawPolyline(line.data(), int(line.size()));
            for (const auto& shape : c.shapes) p.drawPolygon(shape.data(), int(shape.size()));
        }
        // Painting must end before the pixmap is handed to the cursor.
        p.end();
        return QCursor(picture, c.hotSpot.x(), c.hotSpot.y());
    }
    // A number without a picture falls back to the plain arrow.
    return QCursor(Qt::ArrowCursor);
}

PintoraWindowView::PintoraWindowView(PaintCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setFixedSize(kSheetSide, kSheetSide);
    FollowCursor();
}

void PintoraWindowView::FollowCursor() {
    // Spares drawing the picture again while the cursor stays the same; both press and release
    // come through here.
    if (canvas_.cursor() == cursor_) return;
    cursor_ = canvas_.cursor();
    setCursor(paintToolCursor(cursor_));
}

void PintoraWindowView::setZoom(int zoom) {
    // Keeps zoom_ at 1 or more, which ToSheet relies on when dividing. Zooming out at 1 asks for 0
    // and stays at 1; zooming in at 32 asks for 64 and stays at 32.
    zoom_ = std::clamp(zoom, 1, 32);
    setFixedSize(kSheetSide * zoom_, kSheetSide * zoom_);
    update();
}

void PintoraWindowView::ZoomIn() { setZoom(zoom_ * 2); }
void PintoraWindowView::ZoomOut() { setZoom(zoom_ / 2); }

void PintoraWindowView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    // Stretches the whole sheet, so at zoom 4 each sheet pixel covers 4 x 4 view pixels; the clip
    // limits what is really drawn.
    p.drawImage(QRect(0, 0, kSheetSide * zoom_, kSheetSide * zoom_), paintShownPicture(canvas_));
}

void PintoraWindowView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    held_ = true;
    canvas_.MouseDown(ToSheet(e->position().toPoint()));
    FollowCursor();
    update();
    emit canvasChanged();
}

void PintoraWindowView::mouseMoveEvent(QMouseEvent* e) {
    // Moves are passed on even when the left button is up, as in a drag with another button; held_
    // tells the tool which case it is.
    canvas_.MouseMove(ToSheet(e->position().toPoint()), held_);
    if (held_) update();
}

void PintoraWindowView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Brings the tool to the exact release point first, since the last move event may lie short of
    // it.
    canvas_.MouseMove(ToSheet(e->position().toPoint()), held_);
    canvas_.MouseUp(held_);
    // Cleared only after MouseUp, because the pen and line tools ignore a release that is not
    // marked as held.
    held_ = false;
    FollowCursor();
    update();
    emit canvasChanged();
}
