// Menu bar from a menu template; see menu.h.
#include "platform/ui/menu.h"

#include "platform/ui/window.h"

#include <QMenu>
#include <QMenuBar>

namespace {

constexpr const char* kIdProperty = "commandId";
// The mark the program asked for, kept apart from QAction's own checked state, which Qt flips on a
// click.
constexpr const char* kCheckProperty = "checkMark";

int actionId(const QAction* a) {
    return a->property(kIdProperty).toInt();
}

void setCheckMark(QAction* a, bool on) {
    a->setProperty(kCheckProperty, on);
    // An item is checkable only while marked, so an unmarked one shows no empty check box.
    a->setCheckable(on);
    a->setChecked(on);
}

// Visits command items depth first in menu order; an entry that opens a submenu is entered but not
// passed to f, and separators are skipped.
void forEachAction(QMenu* menu, const std::function<void(QAction*)>& f) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            forEachAction(a->menu(), f);
        else if (!a->isSeparator())
            f(a);
    }
}

} // namespace

TMenu::TMenu(const ui::MenuTemplate& tmpl) : bar_(new QMenuBar) {
    for (const auto& popup : tmpl.popups) {
        QMenu* m = bar_->addMenu(QString::fromUtf8(popup.text));
        Fill(m, popup.items);
        popups_.push_back(m);
    }
}

TMenu::~TMenu() {
    // Popups, submenus and actions belong to the bar and go with it. Deleting it also takes it off
    // the owner's child list, so the window does not delete it again.
    delete bar_;
}

QAction* TMenu::MakeItem(QMenu* menu, int id, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setProperty(kIdProperty, id);
    QObject::connect(a, &QAction::triggered, a, [this, a] {
        // A checkable action toggles itself; the mark is the program's to set.
        setCheckMark(a, a->property(kCheckProperty).toBool());
        // The id is read at the moment of the click, so one changed by ChangeItemId applies at
        // once; before AttachTo nothing is sent.
        if (owner_) owner_->SendCommand(actionId(a));
    });
    return a;
}

void TMenu::Fill(QMenu* menu, std::span<const ui::MenuItemTemplate> items) {
    for (const auto& item : items) {
        // Tested first, so an item with children becomes a submenu even if its id is 0, which
        // otherwise means a separator.
        if (!item.items.empty()) {
            Fill(menu->addMenu(QString::fromUtf8(item.text)), item.items);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            MakeItem(menu, item.id, QString::fromUtf8(item.text));
        }
    }
    // Submenus get this connection too, through the recursion; opening any of them refreshes the
    // whole bar.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
        if (owner_) UpdateState(*owner_);
    });
}

int TMenu::Height() const {
    return bar_->sizeHint().height();
}
int TMenu::PopupCount() const {
    return static_cast<int>(popups_.size());
}

QMenu* TMenu::Popup(int position) const {
    // An invalid position gives null, which makes EnablePopup and AppendItem do nothing.
    return position >= 0 && position < PopupCount() ? popups_[position] : nullptr;
}

QAction* TMenu::FindItem(int id) const {
    QAction* found = nullptr;
    for (QMenu* m : popups_) {
        forEachAction(m, [&](QAction* a) {
            // The walk cannot stop early, so the check on found keeps the first match when an id
            // occurs twice.
            if (!found && actionId(a) == id) found = a;
        });
    }
    return found;
}

bool TMenu::CheckItem(int id, bool checked) {
    QAction* a = FindItem(id);
    if (!a) return false;
    setCheckMark(a, checked);
    return true;
}

bool TMenu::SetItemText(int id, const QString& text) {
    QAction* a = FindItem(id);
    if (!a) return false;
    a->setText(text);
    return true;
}

bool TMenu::ChangeItemId(int oldId, int newId) {
    QAction* a = FindItem(oldId);
    if (!a) return false;
    a->setProperty(kIdProperty, newId);
    // The new id may have a handler where the old had none, or the reverse, so enabled states are
    // refreshed now.
    if (owner_) UpdateState(*owner_);
    return true;
}

void TMenu::EnablePopup(int position, bool on) {
    if (QMenu* m = Popup(position)) {
        // This is the popup's entry in the bar; the items inside keep their own states.
        m->menuAction()->setEnabled(on);
    }
}

void TMenu::AppendItem(int position, int id, const QString& text) {
    if (QMenu* m = Popup(position)) {
        MakeItem(m, id, text);
        if (owner_) UpdateState(*owner_);
    }
}

void TMenu::AttachTo(TWindow* owner) {
    owner_ = owner;
    bar_->setParent(owner);
    bar_->setGeometry(0, 0, owner->width(), Height());
    // Needed because Qt hides a widget when its parent is set.
    bar_->show();
}

void TMenu::Resize(int width) {
    bar_->setGeometry(0, 0, width, Height());
}

void TMenu::UpdateState(const TWindow& owner) {
    for (QMenu* m : popups_) {
        forEachAction(m, [&](QAction* a) {
            TCommandEnabler ce = owner.QueryCommand(actionId(a));
            a->setEnabled(ce.enabled);
            // A negative check leaves the current mark alone, as an empty text leaves the label;
            // only the enabled state is set every time.
            if (ce.check >= 0) setCheckMark(a, ce.check == 1);
            if (!ce.text.isEmpty()) a->setText(ce.text);
        });
    }
}
