// The Properties sheet over Qt (see sheetwindow.h). A page's controls are
// plain labels and group boxes; a value is a sunken label. Dialog units are
// turned into pixels by the font's average character width (x / 4) and
// height (y / 8), as the dialog manager does.
#include "apps/sheetex-props/sheetwindow.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// Builds a fixed-size property sheet from dialog templates. SheetWindow asks makePage for one
// widget per handle; makePage creates the controls, records those with an id of their own in a
// map, and runs the page's init through a QtPageDialog, which turns its calls into changes on the
// Qt widgets. The adapter borrows that map by reference, so it must not outlive the makePage call
// that owns it. Pages are filled once, while the sheet is being constructed.
class QtPageDialog final : public ComDialog {
public:
    explicit QtPageDialog(std::map<int, QWidget*>& items) : items_(items) {}
    void setItemText(int id, const char* text) override {
        // An id that is missing or belongs to a group box is ignored, as qobject_cast gives null
        // for both.
        if (auto* label = qobject_cast<QLabel*>(find(id))) label->setText(QString::fromLatin1(text));
    }
    void showItem(int id, bool visible) override {
        if (QWidget* w = find(id)) w->setVisible(visible);
    }
    void setResult(intptr_t) override {}

private:
    QWidget* find(int id) {
        auto it = items_.find(id);
        return it == items_.end() ? nullptr : it->second;
    }
    std::map<int, QWidget*>& items_;
};

QWidget* makePage(HPROPSHEETPAGE handle) {
    const DialogTemplate& t = comPageTemplate(handle);
    auto* page = new QWidget;
    const QFontMetrics metrics(page->font());
    // Kept as doubles so that fractions survive until the final cut: with an average width of 7 a
    // unit is 1.75 pixels, and x = 10 lands on 17.
    const double ux = metrics.averageCharWidth() / 4.0, uy = metrics.height() / 8.0;
    auto rect = [&](const ControlTemplate& c) {
        return QRect(int(c.x * ux), int(c.y * uy), int(c.width * ux), int(c.height * uy));
    };
    page->setFixedSize(int(t.width * ux), int(t.height * uy));
    std::map<int, QWidget*> items;
    for (int i = 0; i < t.controlCount; ++i) {
        const ControlTemplate& c = t.controls[i];
        QWidget* w;
        if (c.kind == ControlKind::Group) {
            w = new QGroupBox(QString::fromLatin1(c.text), page);
        } else {
            auto* label = new QLabel(QString::fromLatin1(c.text), page);
            if (c.kind == ControlKind::Value) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setIndent(2);
            }
            w = label;
        }
        w->setGeometry(rect(c));
        // An explicit hide outlasts the showing of the page; showItem can still reveal the
        // control.
        if (c.hidden) w->hide();
        // Controls with kStaticId stay out of the map, so the page's init cannot reach them. If
        // two others share an id, the later one wins.
        if (c.id != kStaticId) items[c.id] = w;
    }
    // Runs after the loop, so that the init finds each control by its id.
    QtPageDialog dialog(items);
    comPageInitDialog(handle, &dialog);
    return page;
}

}  // namespace

SheetWindow::SheetWindow(const QString& fileName, const std::vector<HPROPSHEETPAGE>& pages) {
    setWindowTitle(fileName + " Properties");
    QPalette gray = palette();
    gray.setColor(QPalette::Window, QColor(192, 192, 192));
    gray.setColor(QPalette::Button, QColor(192, 192, 192));
    setPalette(gray);
    setAutoFillBackground(true);

    auto* tabs = new QTabWidget;
    for (HPROPSHEETPAGE page : pages)
        tabs->addTab(makePage(page), QString::fromLatin1(comPageTemplate(page).caption));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The window follows its contents' size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
