// The help engine (see help.h). State: the one help window, deleted when
// the user closes it or helpQuit is called.
#include "platform/help/help.h"

#include "platform/help/viewer.h"
#include "platform/win/msgbox.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// QPointer turns null by itself when the window is deleted, so after the user closes it the next
// helpOpen makes a new one.
QPointer<HelpWindow> window;

void helpBox(const std::string& text) {
    winMessageBox({true, false, text, "Help", WinButtons::ok, WinIcon::error});
}

} // namespace

bool helpOpen(const std::string& file, HelpCommand command, int32_t context) {
    bool missing = false;
    std::string why;
    // Loaded before the window is touched: a bad file leaves an open window showing what it had.
    std::optional<HelpFile> help = helpLoad(file, &missing, &why);
    if (!help) {
        helpBox(missing ? "Cannot find the help file " + file + "."
                        : "The help file " + file + " cannot be used: " + why + ".");
        return false;
    }
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The file goes in before the switch, so a context or the index is looked up in the new file.
    window->setFile(std::move(*help));
    switch (command) {
    case HelpCommand::contents: break;
    case HelpCommand::context: window->showTopic(context); break;
    case HelpCommand::index: window->showIndex(); break;
    case HelpCommand::helpOnHelp: window->showUsingHelp(); break;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

// Deleting null does nothing, so this may be called with no window open.
void helpQuit() { delete window.data(); }

HelpWindow* helpWindow() { return window.data(); }

void helpChooseHighlightedItem(QMenu* menu) {
    QAction* item = menu->activeAction();
    if (!item || item->menu()) return;
    // Closes from the innermost menu outwards and stops at the first parent that is no QMenu, such
    // as a menu bar. The item was fetched beforehand because closing a menu can clear its
    // highlight.
    for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = w->parentWidget()) w->close();
    item->trigger();
}
