// Stock controls over Qt widgets; see controls.h.
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextOption>
#include <QValidator>

#include <algorithm>

namespace {

// Accepts text made only of the allowed characters.
class CharacterFilter : public QValidator {
  public:
    // The filter belongs to the field it checks, which is passed as parent, and keeps its own copy
    // of the allowed characters.
    CharacterFilter(const QString& allowed, QObject* parent) : QValidator(parent), allowed_(allowed) {}
    State validate(QString& text, int&) const override {
        // One foreign character makes the whole text Invalid, which makes a QLineEdit refuse the
        // edit. With "0123" allowed, "12" passes and "1a" does not. Empty text passes, so the
        // field can still be cleared.
        for (const QChar c : text)
            if (!allowed_.contains(c)) return Invalid;
        return Acceptable;
    }

  private:
    QString allowed_;
};

// Runs f with the control's notifications held back.
template <typename F> void quietly(bool& quiet, F f) {
    // The earlier state is put back rather than false, so a quiet call made inside another does
    // not switch notifications on again before the outer one ends.
    bool was = quiet;
    quiet = true;
    f();
    quiet = was;
}

} // namespace

// ---- TControl ----------------------------------------------------------------

TControl::TControl(TWindow* parent, int id) : TWindow(parent, {}, id), boundToItem_(true) {}

// The Qt widget of a stock control does not exist yet while this runs, so only the text, style and
// rectangle are stored. The derived constructors hand text and style on to their widget
// themselves, and SetInner fits the widget to the rectangle set here.
TControl::TControl(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
                   uint32_t style)
    : TWindow(parent, {}, id), text_(text), style_(style), boundToItem_(false) {
    MoveWindow(x, y, w, h);
}

// Runs after construction, so the virtual ApplyStyle and SetText reach the derived control and its
// Qt widget. The order matters for a combo box: its ApplyStyle reads the height set by
// setGeometry, and its SetText ignores the text unless ApplyStyle has already made it editable.
void TControl::AttachItem(const ui::DialogItem& item, const QRect& pixels, int group) {
    attached_ = true;
    group_ = group;
    style_ = item.style;
    setGeometry(pixels);
    ApplyStyle(style_);
    SetText(QString::fromUtf8(item.text ? item.text : ""));
    EnableWindow((style_ & ui::WS_DISABLED) == 0);
    SetVisibleOnCreate((style_ & ui::WS_VISIBLE) != 0);
}

// Base copy of the text, returned by GetText in controls that do not override it. Edits and combo
// boxes read their Qt widget instead, because the user can change the text there.
void TControl::SetText(const QString& text) {
    text_ = text;
}

// The focus proxy passes focus given to the control on to the Qt widget. The widget must already
// be a child of this control, since its geometry is set in the control's own coordinates.
void TControl::SetInner(QWidget* w) {
    inner_ = w;
    inner_->setGeometry(rect());
    setFocusProxy(inner_);
}

// The single way out for all notifications: dropped while quiet_ is set or when there is no
// parent, otherwise sent to the parent as a command with this control's id.
void TControl::Notify(int code) {
    if (!quiet_ && Parent()) Parent()->SendCommand(GetId(), code);
}

void TControl::resizeEvent(QResizeEvent* e) {
    // Custom controls have no inner widget and resize without this step.
    if (inner_) inner_->setGeometry(QRect(QPoint(0, 0), e->size()));
    TWindow::resizeEvent(e);
}

// ---- TStatic -----------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int id) : TControl(parent, id) {
    Init();
}

TStatic::TStatic(TWindow* parent, int id, const QString& text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h) {
    Init();
    label_->setText(text);
}

void TStatic::Init() {
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(true);
    SetInner(label_);
}

void TStatic::ApplyStyle(uint32_t style) {
    // The alignment is a value within the masked bits, not a set of flags; any value other than
    // center or right falls back to left.
    switch (style & ui::SS_ALIGNMASK) {
    case ui::SS_CENTER:
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        break;
    case ui::SS_RIGHT:
        label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    default:
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
}

void TStatic::SetText(const QString& text) {
    TControl::SetText(text);
    label_->setText(text);
}

void TStatic::SetMnemonicTarget(TControl* target) {
    // Alt with the letter has to focus the widget that takes the input, so the buddy is the inner
    // Qt widget where there is one and the control itself otherwise. The target must not be null.
    label_->setBuddy(target->Inner() ? target->Inner() : target);
}

// ---- TButton -----------------------------------------------------------------

TButton::TButton(TWindow* parent, int id) : TControl(parent, id) {
    Init();
}

TButton::TButton(TWindow* parent, int id, const QString& text, int x, int y, int w, int h,
                 bool isDefault)
    : TControl(parent, id, text, x, y, w, h, isDefault ? ui::BS_DEFPUSHBUTTON : ui::BS_PUSHBUTTON) {
    Init();
    button_->setText(text);
    // The base constructor only stores the style and ApplyStyle is not called on this path, so the
    // default state is set directly.
    button_->setDefault(isDefault);
}

void TButton::Init() {
    button_ = new QPushButton(this);
    // Auto-default would let a push button in a dialog become the default just by getting the
    // focus, and Enter would then press it instead of the chosen default button.
    button_->setAutoDefault(false);
    SetInner(button_);
    connect(button_, &QPushButton::clicked, this, [this] { Notify(kNotifyClicked); });
}

void TButton::ApplyStyle(uint32_t style) {
    button_->setDefault((style & ui::BS_TYPEMASK) == ui::BS_DEFPUSHBUTTON);
}

void TButton::SetText(const QString& text) {
    TControl::SetText(text);
    button_->setText(text);
}

bool TButton::IsDefault() const {
    return button_->isDefault();
}

// ---- TCheckBox, TRadioButton ---------------------------------------------------

TCheckBox::TCheckBox(TWindow* parent, int id) : TControl(parent, id) {
    Init(new QCheckBox(this));
}

TCheckBox::TCheckBox(TWindow* parent, int id, const QString& text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h, ui::BS_AUTOCHECKBOX) {
    Init(new QCheckBox(this));
    box_->setText(text);
}

// Lets a derived class supply another kind of Qt button; Init makes this control its parent, so it
// may be passed without one.
TCheckBox::TCheckBox(TWindow* parent, int id, QAbstractButton* box) : TControl(parent, id) {
    Init(box);
}

void TCheckBox::Init(QAbstractButton* box) {
    box_ = box;
    box_->setParent(this);
    box_->setCheckable(true);
    // Qt does not let the checked button of an auto-exclusive set be unchecked by
    // setChecked(false), and radio buttons are auto-exclusive by default. Each one sits alone in
    // its own control, so Qt could not see its group mates anyway; TRadioButton::Clicked does the
    // clearing instead.
    box_->setAutoExclusive(false);
    SetInner(box_);
    // Bound to clicked, not toggled: SetCheck emits no clicked signal, so changes by the program
    // stay silent without quiet_. Clicked is virtual and looked up at click time, so the radio
    // button's version runs.
    connect(box_, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

void TCheckBox::Clicked() {
    Notify(kNotifyClicked);
}

void TCheckBox::SetText(const QString& text) {
    TControl::SetText(text);
    box_->setText(text);
}

bool TCheckBox::GetCheck() const {
    return box_->isChecked();
}
void TCheckBox::SetCheck(bool on) {
    box_->setChecked(on);
}

TRadioButton::TRadioButton(TWindow* parent, int id) : TCheckBox(parent, id, new QRadioButton) {}

// With auto-exclusive off, clicking a checked button makes Qt uncheck it, and the first step here
// checks it again. Only clicks come this way; SetCheck called by the program does not touch the
// group mates.
void TRadioButton::Clicked() {
    // A click always leaves this button checked and its group mates clear.
    SetCheck(true);
    if (Parent()) {
        // Group mates are radio buttons under the same parent with the same group number. Those
        // made in code never get a number from AttachItem, so they all share group 0.
        for (QObject* o : Parent()->children()) {
            auto* other = qobject_cast<TRadioButton*>(o);
            if (other && other != this && other->Group() == Group()) other->SetCheck(false);
        }
    }
    // Notifies last, so a handler that reads the group finds it already settled.
    TCheckBox::Clicked();
}

// ---- TGroupBox -----------------------------------------------------------------

TGroupBox::TGroupBox(TWindow* parent, int id) : TControl(parent, id) {
    box_ = new QGroupBox(this);
    SetInner(box_);
    // A frame lying over its sibling controls would otherwise take the clicks meant for them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGroupBox::SetText(const QString& text) {
    TControl::SetText(text);
    box_->setTitle(text);
}

// ---- TEdit ---------------------------------------------------------------------

TEdit::TEdit(TWindow* parent, int id) : TControl(parent, id) {
    Init();
}

TEdit::TEdit(TWindow* parent, int id, const QString& text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h) {
    Init();
    SetText(text);
}

void TEdit::Init() {
    edit_ = new QLineEdit(this);
    SetInner(edit_);
    // The focus proxy sends focus to the line edit, so its focus events have to be watched there
    // rather than on this control.
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this] { Notify(kNotifyChange); });
}

bool TEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusIn) EvSetFocus();
    if (watched == edit_ && event->type() == QEvent::FocusOut) EvKillFocus();
    // The event is passed on after the hook has run, so the line edit still handles its own focus
    // change.
    return TControl::eventFilter(watched, event);
}

void TEdit::SetCharacterFilter(const QString& allowed) {
    // setValidator does not delete the validator it replaces, so the old one is deleted first.
    delete edit_->validator();
    edit_->setValidator(allowed.isEmpty() ? nullptr : new CharacterFilter(allowed, edit_));
}

void TEdit::SelectAll() {
    edit_->selectAll();
}

void TEdit::ApplyStyle(uint32_t style) {
    edit_->setReadOnly((style & ui::ES_READONLY) != 0);
    edit_->setEchoMode(style & ui::ES_PASSWORD ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetText(const QString& text) {
    // Setting the text emits textChanged just as typing does; quiet_ keeps that from reaching the
    // parent.
    quietly(quiet_, [&] { edit_->setText(text); });
}

QString TEdit::GetText() const {
    return edit_->text();
}
void TEdit::LimitText(int characters) {
    // Zero or less means no limit of its own: 32767 is QLineEdit's default maximum.
    edit_->setMaxLength(characters > 0 ? characters : 32767);
}
void TEdit::SetReadOnly(bool on) {
    edit_->setReadOnly(on);
}

// ---- TMultiLineEdit ------------------------------------------------------------

TMultiLineEdit::TMultiLineEdit(TWindow* parent, int id) : TControl(parent, id) {
    edit_ = new QPlainTextEdit(this);
    edit_->setTabChangesFocus(true); // Tab moves through the dialog, as in any other control
    SetInner(edit_);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { Notify(kNotifyChange); });
}

void TMultiLineEdit::SetText(const QString& text) {
    quietly(quiet_, [&] { edit_->setPlainText(text); });
}

QString TMultiLineEdit::GetText() const {
    return edit_->toPlainText();
}

void TMultiLineEdit::SetReadOnly(bool on) {
    edit_->setReadOnly(on);
}

// Adds no line end; the caller puts it in the text. Moving to the end first also drops any
// selection, which the insertion would otherwise replace.
void TMultiLineEdit::AppendText(const QString& text) {
    quietly(quiet_, [&] {
        edit_->moveCursor(QTextCursor::End);
        edit_->insertPlainText(text);
        edit_->ensureCursorVisible();
    });
}

// ---- TListBox ------------------------------------------------------------------

TListBox::TListBox(TWindow* parent, int id) : TControl(parent, id) {
    list_ = new QListWidget(this);
    SetInner(list_);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { Notify(kNotifySelChange); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Notify(kNotifyDblClk); });
}

namespace {

// Draws a list item's text with tab stops; the rest of the item (its
// selection and focus) as the style draws it.
class TabStopDelegate : public QStyledItemDelegate {
  public:
    TabStopDelegate(QObject* parent, const QList<qreal>& stops) : QStyledItemDelegate(parent), stops_(stops) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text taken out, the style draws only background, selection and focus; the text
        // follows below with the tab stops.
        opt.text.clear();
        const QStyle* style = opt.widget ? opt.widget->style() : nullptr;
        if (!style) return;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        // Stops count from the left edge of the text rectangle: with a stop at 60, the part after
        // the tab in "ab\tc" starts 60 pixels in, as long as "ab" is narrower than that.
        to.setTabArray(stops_);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(r), text, to);
        painter->restore();
    }

  private:
    QList<qreal> stops_;
};

} // namespace

void TListBox::SetTabStops(const QList<qreal>& pixels) {
    // The view does not own its delegate, so the previous one, at first Qt's default, is deleted
    // before the new one is set.
    delete list_->itemDelegate();
    list_->setItemDelegate(new TabStopDelegate(list_, pixels));
}

int TListBox::AddString(const QString& s) {
    quietly(quiet_, [&] { list_->addItem(s); });
    // Strings are added at the end, so the new index is the count less one: 3 for the fourth
    // string.
    return list_->count() - 1;
}

void TListBox::ClearList() {
    quietly(quiet_, [&] { list_->clear(); });
}

int TListBox::GetCount() const {
    return list_->count();
}

QString TListBox::GetString(int index) const {
    QListWidgetItem* item = list_->item(index);
    // An index outside the list gives an empty string.
    return item ? item->text() : QString();
}

int TListBox::GetSelIndex() const {
    return list_->currentRow();
}

// An index out of range clears the selection: with three strings, 2 selects the last and 3 selects
// none.
void TListBox::SetSelIndex(int index) {
    quietly(quiet_,
            [&] { list_->setCurrentRow(index >= 0 && index < list_->count() ? index : -1); });
}

// ---- TComboBox -----------------------------------------------------------------

TComboBox::TComboBox(TWindow* parent, int id) : TControl(parent, id) {
    combo_ = new QComboBox(this);
    SetInner(combo_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { Notify(kNotifySelChange); });
}

void TComboBox::ApplyStyle(uint32_t style) {
    combo_->setEditable((style & ui::CBS_TYPEMASK) == ui::CBS_DROPDOWN);
    // A drop-down's template height is the open list's; closed it is one field high.
    if (style & ui::CBS_TYPEMASK) resize(width(), std::min(height(), combo_->sizeHint().height()));
}

int TComboBox::AddString(const QString& s) {
    // Qt makes the first item added to an empty combo box current, so GetSelIndex gives 0 after
    // it; quiet_ hides that change from the parent.
    quietly(quiet_, [&] { combo_->addItem(s); });
    return combo_->count() - 1;
}

void TComboBox::ClearList() {
    quietly(quiet_, [&] { combo_->clear(); });
}

int TComboBox::GetCount() const {
    return combo_->count();
}
QString TComboBox::GetString(int index) const {
    return combo_->itemText(index);
}
int TComboBox::GetSelIndex() const {
    return combo_->currentIndex();
}

void TComboBox::SetSelIndex(int index) {
    quietly(quiet_,
            [&] { combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1); });
}

QString TComboBox::GetText() const {
    return combo_->currentText();
}

void TComboBox::SetText(const QString& text) {
    if (combo_->isEditable()) {
        quietly(quiet_, [&] { combo_->setEditText(text); });
    }
}

// ---- TScrollBar, TSlider -------------------------------------------------------

TScrollBar::TScrollBar(TWindow* parent, int id) : TControl(parent, id) {
    bar_ = new QScrollBar(Qt::Horizontal, this);
    SetInner(bar_);
    connect(bar_, &QScrollBar::valueChanged, this, [this] { Notify(kNotifyScroll); });
}

void TScrollBar::ApplyStyle(uint32_t style) {
    bar_->setOrientation(style & ui::SBS_VERT ? Qt::Vertical : Qt::Horizontal);
}

void TScrollBar::SetRange(int min, int max) {
    // A narrower range can move the value: at position 80, a range of 0 to 50 sets it to 50, and
    // the parent is not told.
    quietly(quiet_, [&] { bar_->setRange(min, max); });
}

int TScrollBar::GetPosition() const {
    return bar_->value();
}

void TScrollBar::SetPosition(int pos) {
    // Qt clamps the value to the range, so the range should be set first.
    quietly(quiet_, [&] { bar_->setValue(pos); });
}

TSlider::TSlider(TWindow* parent, int id, Qt::Orientation orientation) : TControl(parent, id) {
    Init(orientation);
}

TSlider::TSlider(TWindow* parent, int id, Qt::Orientation orientation, int x, int y, int w, int h)
    : TControl(parent, id, {}, x, y, w, h, orientation == Qt::Vertical ? ui::TBS_VERT : 0u) {
    Init(orientation);
}

void TSlider::Init(Qt::Orientation orientation) {
    slider_ = new QSlider(orientation, this);
    SetInner(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this] { Notify(kNotifyScroll); });
}

void TSlider::ApplyStyle(uint32_t style) {
    // For a slider bound to a template item, the item's style replaces the orientation given to
    // the constructor.
    slider_->setOrientation(style & ui::TBS_VERT ? Qt::Vertical : Qt::Horizontal);
}

void TSlider::SetRange(int min, int max) {
    quietly(quiet_, [&] { slider_->setRange(min, max); });
}

int TSlider::GetPosition() const {
    return slider_->value();
}

void TSlider::SetPosition(int pos) {
    quietly(quiet_, [&] { slider_->setValue(pos); });
}

// ---- stock control factory -------------------------------------------------------

TControl* uiMakeStockControl(TWindow* parent, const ui::DialogItem& item) {
    QString cls = QString::fromUtf8(item.className).toUpper();
    int id = item.id;
    if (cls == ui::kClassStatic) return new TStatic(parent, id);
    if (cls == ui::kClassButton) {
        switch (item.style & ui::BS_TYPEMASK) {
        case ui::BS_AUTOCHECKBOX:
            return new TCheckBox(parent, id);
        case ui::BS_AUTORADIOBUTTON:
            return new TRadioButton(parent, id);
        case ui::BS_GROUPBOX:
            return new TGroupBox(parent, id);
        default:
            return new TButton(parent, id);
        }
    }
    if (cls == ui::kClassEdit) return new TEdit(parent, id);
    if (cls == ui::kClassListBox) return new TListBox(parent, id);
    if (cls == ui::kClassComboBox) return new TComboBox(parent, id);
    if (cls == ui::kClassScrollBar) return new TScrollBar(parent, id);
    if (cls == ui::kClassSlider) {
        return new TSlider(parent, id, item.style & ui::TBS_VERT ? Qt::Vertical : Qt::Horizontal);
    }
    // A custom class nobody bound: an empty control keeps the layout.
    return new TControl(parent, id);
}
