// Controls of dialogs and windows: one base, TControl, and the stock
// controls (static, push button, check box, radio button, group box, edit,
// list box, combo box, scroll bar, sliders). Custom controls derive from
// TControl and paint themselves.
//
// A control is either bound to a dialog template item by id (the two-argument
// constructor; the dialog gives it rectangle, text and style when it is
// created) or made in code with its own pixel rectangle. Stock controls hold
// a Qt widget that fills them. Changes the user makes are reported to the
// parent as notifications (kNotify* codes) through its command table;
// changes the program makes are not. A push button's click is its command,
// and a push button whose command id has no handler is disabled.
#pragma once

#include "platform/win/restypes.h"
#include "platform/ui/window.h"

#include <QStringList>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;

class TControl : public TWindow {
    Q_OBJECT
  public:
    TControl(TWindow* parent, int id);
    TControl(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
             uint32_t style = 0);

    uint32_t Style() const { return style_; }
    bool IsBound() const { return boundToItem_; }
    bool IsAttached() const { return attached_; }
    // The radio group the control belongs to in its dialog (consecutive
    // items from one WS_GROUP item to the next).
    int Group() const { return group_; }

    // Called by the dialog with the control's template item.
    void AttachItem(const ui::DialogItem& item, const QRect& pixels, int group);

    virtual void SetText(const QString& text);
    virtual QString GetText() const { return text_; }

    // The Qt widget of a stock control; null for custom controls.
    QWidget* Inner() const { return inner_; }

  protected:
    // Applies the template's style to the stock widget.
    virtual void ApplyStyle(uint32_t) {}
    void SetInner(QWidget* w);
    void Notify(int code);
    // True while the program changes the control, so no notification goes out.
    bool quiet_ = false;
    void resizeEvent(QResizeEvent*) override;

  private:
    QString text_;
    uint32_t style_ = 0;
    bool boundToItem_;
    bool attached_ = false;
    int group_ = 0;
    QWidget* inner_ = nullptr;
};

class TStatic : public TControl {
    Q_OBJECT
  public:
    TStatic(TWindow* parent, int id);
    TStatic(TWindow* parent, int id, const QString& text, int x, int y, int w, int h);
    void SetText(const QString& text) override;
    // The control its "&" letter moves to (the next one of a dialog): the
    // letter is underlined and Alt with it focuses that control.
    void SetMnemonicTarget(TControl* target);

  protected:
    void ApplyStyle(uint32_t style) override;

  private:
    void Init();
    QLabel* label_;
};

class TButton : public TControl {
    Q_OBJECT
  public:
    TButton(TWindow* parent, int id);
    TButton(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
            bool isDefault = false);
    void SetText(const QString& text) override;
    bool IsDefault() const;
    QPushButton* PushButton() const { return button_; }

  protected:
    void ApplyStyle(uint32_t style) override;
    bool FollowsCommandState() const override { return true; }

  private:
    void Init();
    QPushButton* button_;
};

class TCheckBox : public TControl {
    Q_OBJECT
  public:
    TCheckBox(TWindow* parent, int id);
    TCheckBox(TWindow* parent, int id, const QString& text, int x, int y, int w, int h);
    void SetText(const QString& text) override;
    bool GetCheck() const;
    void SetCheck(bool on);

  protected:
    TCheckBox(TWindow* parent, int id, QAbstractButton* box);
    virtual void Clicked();

  private:
    void Init(QAbstractButton* box);
    QAbstractButton* box_;
};

// A radio button; checking one clears the others of its group.
class TRadioButton : public TCheckBox {
    Q_OBJECT
  public:
    TRadioButton(TWindow* parent, int id);

  protected:
    void Clicked() override;
};

class TGroupBox : public TControl {
    Q_OBJECT
  public:
    TGroupBox(TWindow* parent, int id);
    void SetText(const QString& text) override;

  private:
    QGroupBox* box_;
};

class TEdit : public TControl {
    Q_OBJECT
  public:
    TEdit(TWindow* parent, int id);
    TEdit(TWindow* parent, int id, const QString& text, int x, int y, int w, int h);
    void SetText(const QString& text) override;
    QString GetText() const override;
    void LimitText(int characters);
    void SetReadOnly(bool on);
    // Typed characters outside allowed are refused (empty: any character).
    void SetCharacterFilter(const QString& allowed);
    void SelectAll();

  protected:
    void ApplyStyle(uint32_t style) override;
    // The field's focus changes reach EvSetFocus and EvKillFocus.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Init();
    QLineEdit* edit_;
};

// A multi-line edit: its text as lines (the text's line ends between them),
// a change notified as kNotifyChange.
class TMultiLineEdit : public TControl {
    Q_OBJECT
  public:
    TMultiLineEdit(TWindow* parent, int id);
    void SetText(const QString& text) override;
    QString GetText() const override;
    void SetReadOnly(bool on);
    // Inserts text at the end, the caret and the view following it.
    void AppendText(const QString& text);

  private:
    QPlainTextEdit* edit_;
};

// A list of strings by index with one selection (-1 none); the combo box
// below offers the same calls.
class TListBox : public TControl {
    Q_OBJECT
  public:
    TListBox(TWindow* parent, int id);
    int AddString(const QString& s);
    void ClearList();
    int GetCount() const;
    QString GetString(int index) const;
    int GetSelIndex() const;
    void SetSelIndex(int index);
    // Tabs in the strings move the text on to these pixel positions from
    // the text's left edge (none set: the style's own tab width).
    void SetTabStops(const QList<qreal>& pixels);

  private:
    QListWidget* list_;
};

class TComboBox : public TControl {
    Q_OBJECT
  public:
    TComboBox(TWindow* parent, int id);
    int AddString(const QString& s);
    void ClearList();
    int GetCount() const;
    QString GetString(int index) const;
    int GetSelIndex() const;
    void SetSelIndex(int index);
    QString GetText() const override;
    void SetText(const QString& text) override;

  protected:
    void ApplyStyle(uint32_t style) override;

  private:
    QComboBox* combo_;
};

// Scroll bars and sliders: a position within a range.
class TScrollBar : public TControl {
    Q_OBJECT
  public:
    TScrollBar(TWindow* parent, int id);
    void SetRange(int min, int max);
    int GetPosition() const;
    void SetPosition(int pos);

  protected:
    void ApplyStyle(uint32_t style) override;

  private:
    QScrollBar* bar_;
};

class TSlider : public TControl {
    Q_OBJECT
  public:
    TSlider(TWindow* parent, int id, Qt::Orientation orientation);
    TSlider(TWindow* parent, int id, Qt::Orientation orientation, int x, int y, int w, int h);
    void SetRange(int min, int max);
    int GetPosition() const;
    void SetPosition(int pos);
    QSlider* Slider() const { return slider_; }

  protected:
    void ApplyStyle(uint32_t style) override;

  private:
    void Init(Qt::Orientation orientation);
    QSlider* slider_;
};

class THSlider : public TSlider {
    Q_OBJECT
  public:
    THSlider(TWindow* parent, int id) : TSlider(parent, id, Qt::Horizontal) {}
    THSlider(TWindow* parent, int id, int x, int y, int w, int h)
        : TSlider(parent, id, Qt::Horizontal, x, y, w, h) {}
};

class TVSlider : public TSlider {
    Q_OBJECT
  public:
    TVSlider(TWindow* parent, int id) : TSlider(parent, id, Qt::Vertical) {}
    TVSlider(TWindow* parent, int id, int x, int y, int w, int h)
        : TSlider(parent, id, Qt::Vertical, x, y, w, h) {}
};

// The stock control for a template item whose class has no bound control.
TControl* uiMakeStockControl(TWindow* parent, const ui::DialogItem& item);
