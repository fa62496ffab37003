// The game's own clipboard viewer, in place of a separate program: nothing
// is started. Text shows read-only in a plain text view; a picture shows
// scaled into the window; an empty clipboard shows an empty view.
#include "shell/clipview.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>

namespace {
constexpr int kWidth = 360, kHeight = 240;
}

ClipboardViewer::ClipboardViewer(TWindow* parent)
    : TWindow(parent, QStringLiteral("Clipboard")), text_(new QPlainTextEdit(this)), picture_(new QLabel(this)) {
    // Qt::Window makes this a top-level window although it may have a parent.
    setWindowFlags(Qt::Window);
    text_->setReadOnly(true);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->hide();
    // Naming this as the context ends the connection when the viewer is destroyed.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { Follow(); });
}

void ClipboardViewer::SetupWindow() {
    resize(kWidth, kHeight);
    // Subtracting half the size centres the viewer: a parent centred at 500, 400 puts its corner
    // at 320, 280.
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    Follow();
}

void ClipboardViewer::EvSize(const QSize&) {
    text_->setGeometry(GetClientRect());
    picture_->setGeometry(GetClientRect());
    // The pixmap was scaled for the old label size, so it is made again from the clipboard's full
    // picture.
    Follow();
}

bool ClipboardViewer::CloseWindow(int retVal) {
    if (!TWindow::CloseWindow(retVal)) return false;
    // Deletion waits for the event loop, so the close call still running does not lose its object.
    deleteLater();
    return true;
}

void ClipboardViewer::Follow() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Text wins when the clipboard offers both.
    const bool image = data && !data->hasText() && data->hasImage();
    text_->setVisible(!image);
    picture_->setVisible(image);
    if (image) {
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        picture_->setPixmap(QPixmap::fromImage(picture).scaled(picture_->size(), Qt::KeepAspectRatio));
        text_->clear();
    } else {
        text_->setPlainText(data && data->hasText() ? data->text() : QString());
    }
}

// isVisibleTo also answers correctly while the window itself is not yet shown.
QString ClipboardViewer::ShownText() const { return text_->isVisibleTo(this) ? text_->toPlainText() : QString(); }

bool ClipboardViewer::ShowsPicture() const { return picture_->isVisibleTo(this); }
