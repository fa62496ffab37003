// Menu bar of a frame window, built from a menu template. Items are found by
// command id or by popup position; a menu item is disabled by giving it a
// command id without a handler and enabled by giving its real id back
// (ChangeItemId). Enabled states are refreshed from the command chain of the
// owning window whenever a popup opens and whenever a command table changes.
#pragma once

#include "platform/win/restypes.h"

#include <QString>

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class TWindow;

class TMenu {
  public:
    explicit TMenu(const ui::MenuTemplate& tmpl);
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    int Height() const;
    int PopupCount() const;
    QMenu* Popup(int position) const;
    QAction* FindItem(int id) const;

    bool CheckItem(int id, bool checked);
    bool SetItemText(int id, const QString& text);
    bool ChangeItemId(int oldId, int newId);
    // Greys or restores a whole popup by its position in the bar.
    void EnablePopup(int position, bool on);
    // Appends a command item to a popup.
    void AppendItem(int position, int id, const QString& text);

    // Used by TWindow.
    void AttachTo(TWindow* owner);
    void Resize(int width);
    void UpdateState(const TWindow& owner);

    QMenuBar* Bar() const { return bar_; }

  private:
    QAction* MakeItem(QMenu* menu, int id, const QString& text);
    void Fill(QMenu* menu, std::span<const ui::MenuItemTemplate> items);

    TWindow* owner_ = nullptr;
    QMenuBar* bar_;
    std::vector<QMenu*> popups_;
};
