// FontDlg - the "Text Tool" dialog: the text the text tool puts on the car
// (at most 255 characters) and, through the Font button, its font. The
// caller keeps text and font between uses. Main thread, modal.
#pragma once

#include <QDialog>
#include <QFont>

class QPlainTextEdit;

class FontDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTextLimit = 255;
    FontDlg(QWidget* parent, const QString& text, const QFont& font);
    QString text() const;
    QFont font() const { return font_; }
    // The edit control, for tests.
    QPlainTextEdit* editor() const { return edit_; }

  private:
    QPlainTextEdit* edit_;
    QFont font_;
};

// The text as a picture for the floating selection: the text centred and top
// aligned in the font without smoothing, its pixels the colour, the rest 0;
// the width rounded up to even. Empty for an empty text.
struct FloatingPicture;
FloatingPicture paintRenderText(const QString& text, const QFont& font, uint8_t colour);
