// DBitmapButton: a button drawn only by its pictures - up, down and
// disabled, found by its caption in the launcher's picture folder (caption
// + "U", "D", "X"; a missing one leaves that state without a picture).
// The button keeps its place; sized to the up picture when there is one.
#pragma once
#include <QAbstractButton>
#include <QImage>

#include <string>

// A picture of the launcher's folder: NAME.BMP there, 8-bit pictures with
// their own colour tables. A null image when it is missing or unreadable.
QImage LoadBitmapWithPalette(const std::string& dosFolder, const std::string& name);

enum class ButtonPicture { none, up, down, disabled };
// DrawItem's choice: down when pressed and there is a down picture, else
// disabled when disabled and there is one, else up (none without it).
ButtonPicture chooseButtonPicture(bool pressed, bool enabled, bool hasUp, bool hasDown, bool hasDisabled);

class DBitmapButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit DBitmapButton(QWidget* parent) : QAbstractButton(parent) {}
    void LoadBitmaps(const std::string& dosFolder, const std::string& up, const std::string& down,
                     const std::string& disabled);
    // Binds the button to its caption's pictures.
    void AutoLoad(const std::string& dosFolder, const std::string& caption);
    void SizeToContent();
    ButtonPicture picture() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage up_, down_, disabled_;
};
