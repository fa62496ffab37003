// Dialogs from templates; see dialog.h.
#include "platform/ui/dialog.h"

#include "platform/ui/app.h"
#include "platform/ui/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>

namespace {

// A size with either dimension at zero or below counts as empty, so until a real size is set the
// font is measured instead.
QSize baseUnitsOverride;

// Round-to-nearest multiply-divide for non-negative and negative values alike.
int mulDiv(int value, int num, int den) {
    // Widened to 64 bits first, so the product cannot overflow int.
    long long p = static_cast<long long>(value) * num;
    // Halves round away from zero on both sides: 41 * 10 / 4 is (410 + 2) / 4 = 103, and -41 gives
    // -103.
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

} // namespace

QSize uiDialogBaseUnits() {
    if (!baseUnitsOverride.isEmpty()) return baseUnitsOverride;
    uiQtApp();
    // The average width of the 52 letters, rounded, and the font height.
    QFontMetrics fm(QApplication::font());
    int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding one before halving rounds the average over 52 letters: a total of 390 gives 15, then
    // 16 / 2 = 8.
    return QSize((letters / 26 + 1) / 2, fm.height());
}

void uiSetDialogBaseUnits(QSize units) {
    baseUnitsOverride = units;
}

int uiScreenLayout() {
    return uiDialogBaseUnits() == QSize(8, 16) ? 999 : 666;
}

QRect uiDialogUnitsToPixels(int x, int y, int cx, int cy) {
    QSize u = uiDialogBaseUnits();
    // Position and size are rounded separately, so edges can differ by a pixel from a converted
    // edge: with units 10 wide, x = 1 and cx = 1 each give 3, while 2 converts to 5.
    return QRect(mulDiv(x, u.width(), 4), mulDiv(y, u.height(), 8), mulDiv(cx, u.width(), 4),
                 mulDiv(cy, u.height(), 8));
}

// The template is held by reference and its items are read only in CreateChildren, so it must
// outlive the dialog.
TDialog::TDialog(TWindow* parent, const ui::DialogTemplate& tmpl)
    : TWindow(parent, QString::fromUtf8(tmpl.caption ? tmpl.caption : ""), tmpl.id), tmpl_(tmpl) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QRect r = uiDialogUnitsToPixels(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
    // Template positions count from the parent's client corner, or from the screen origin without
    // a parent.
    QPoint origin = parent ? parent->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    setGeometry(QRect(origin + r.topLeft(), r.size()));
    // CmOk and CmCancel are virtual and called when the command arrives, so overrides take effect.
    Bind(IDOK, [this] { CmOk(); });
    Bind(IDCANCEL, [this] { CmCancel(); });
}

void TDialog::CreateChildren() {
    int group = 0;
    TStatic* mnemonic = nullptr; // a label whose "&" letter moves to the next control
    for (const ui::DialogItem& item : tmpl_.items) {
        // Each WS_GROUP item opens a new group that runs until the next one; items before the
        // first are in group 0.
        if (item.style & ui::WS_GROUP) ++group;
        TControl* control = nullptr;
        if (item.id != -1) {
            for (QObject* o : children()) {
                auto* c = qobject_cast<TControl*>(o);
                // A control that already took an item is passed over, so a repeated id gets
                // another bound control or a stock one.
                if (c && c->IsBound() && !c->IsAttached() && c->GetId() == item.id) {
                    control = c;
                    break;
                }
            }
        }
        if (!control) control = uiMakeStockControl(this, item);
        control->AttachItem(item, uiDialogUnitsToPixels(item.x, item.y, item.cx, item.cy), group);
        // The target is set before this item is tested as a label, so a label serves just the item
        // directly after it.
        if (mnemonic) mnemonic->SetMnemonicTarget(control);
        mnemonic = nullptr;
        if (auto* label = qobject_cast<TStatic*>(control); label && QString(item.text).contains('&'))
            mnemonic = label;
    }
}

int TDialog::Execute() {
    QEventLoop loop;
    loop_ = &loop;
    result_ = IDCANCEL;
    setWindowModality(Qt::ApplicationModal);
    Create();
    activateWindow();
    // If set-up has already ended the dialog, its quit() came before the loop ran and would not
    // stop it, so the loop must not start.
    if (IsCreated()) loop.exec();
    loop_ = nullptr;
    return result_;
}

bool TDialog::CloseWindow(int retVal) {
    if (!CanClose()) return false;
    EndDialog(retVal);
    return true;
}

void TDialog::EndDialog(int retVal) {
    // Stored before Destroy, which quits the loop and lets Execute return this value.
    result_ = retVal;
    Destroy();
}

void TDialog::Destroy() {
    TWindow::Destroy();
    // Being in Destroy, this also releases Execute when the owner destroys the dialog; a modeless
    // dialog has no loop.
    if (loop_) loop_->quit();
}

bool TDialog::EvKeyDown(int key, bool) {
    if (key == Qt::Key_Escape) {
        SendCommand(IDCANCEL);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        for (QObject* o : children()) {
            auto* b = qobject_cast<TButton*>(o);
            // Return sends the id of the first enabled default button; with none, the key is
            // reported as unhandled.
            if (b && b->IsDefault() && b->isEnabled()) {
                SendCommand(b->GetId());
                return true;
            }
        }
    }
    return false;
}

void TDialog::closeEvent(QCloseEvent* e) {
    // Qt must not close the window itself: the cancel command decides, and EndDialog then destroys
    // it.
    e->ignore();
    SendCommand(IDCANCEL);
}
