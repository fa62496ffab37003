// The text tool's dialog and its text picture (see textdlg.h).
#include "paint/textdlg.h"

#include "paint/selection.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user edit a text and its font, then turns such a pair into palette pixels. The dialog
// keeps its own copy of the font, and the caller reads the results back through text() and font().
// A font picked with the Font button shows in font() at once, even if the dialog is then
// cancelled.
FontDlg::FontDlg(QWidget* parent, const QString& text, const QFont& font)
    : QDialog(parent), edit_(new QPlainTextEdit), font_(font) {
    setWindowTitle("Text Tool");
    edit_->setPlainText(text.left(kTextLimit));
    edit_->setFont(font_);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edit_->toPlainText();
        // Setting the text fires textChanged again; the second pass finds it within the limit, so
        // the recursion ends there.
        if (t.size() > kTextLimit) edit_->setPlainText(t.left(kTextLimit));
    });
    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* fontButton = buttons->addButton("&Font", QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font_, this, "Font");
        if (!ok) return;
        font_ = chosen;
        edit_->setFont(font_);
    });
    QVBoxLayout* layout = new QVBoxLayout(this);
    // The editor was created without a parent; the layout hands it to the dialog, which then owns
    // it.
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    resize(390, 205);
}

QString FontDlg::text() const { return edit_->toPlainText().left(kTextLimit); }

FloatingPicture paintRenderText(const QString& text, const QFont& font, uint8_t colour) {
    FloatingPicture out;
    if (text.isEmpty()) return out;
    QFont plain = font;
    // The result holds palette indices, which cannot express the blended edges of smoothed glyphs.
    plain.setStyleStrategy(QFont::NoAntialias);
    const QRect bounds = QFontMetrics(plain).boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignHCenter | Qt::AlignTop, text);
    // An odd width grows by one: 37 gives 38, while 36 stays 36. The side limit applies after the
    // rounding.
    const int w = std::min(kSelectionMaxSide, (bounds.width() + 1) / 2 * 2), h = std::min(kSelectionMaxSide, bounds.height());
    if (w < 1 || h < 1) return out;
    QImage mask(w, h, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the mask is read.
        QPainter p(&mask);
        p.setFont(plain);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, w, h), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    out.width = w;
    out.height = h;
    // Starts as all 0; only mask pixels more than half opaque then take the colour.
    out.pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qAlpha(mask.pixel(x, y)) > 127) out.pixels[size_t(y) * size_t(w) + size_t(x)] = colour;
    return out;
}
