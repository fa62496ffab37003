/*
 * Filters the events of the whole application, so the help keys are seen before the widget they
 * were meant for. The filter opens the contents or switches the help mode; a topic opens in
 * TakeCommand, which has to be asked before a command is run. A true from the filter swallows the
 * key, a false lets it go on.
 */
#include "shell/contexthelp.h"

#include "frontend/gamehelp.h"
#include "shell/gametrace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

ContextHelp::ContextHelp(std::function<bool()> racing) : racing_(std::move(racing)) {
    QCoreApplication::instance()->installEventFilter(this);
}

ContextHelp::~ContextHelp() { enterHelpMode(false); }

void ContextHelp::enterHelpMode(bool enter) {
    // Qt stacks override cursors, so each one set needs one restore. This return keeps a repeated
    // Shift+F1 from stacking a second.
    if (enter == helpMode_) return;
    helpMode_ = enter;
    if (enter) QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    else QGuiApplication::restoreOverrideCursor();
}

bool ContextHelp::TakeCommand(int command) {
    if (!helpMode_) return false;
    enterHelpMode(false);
    gameTrace("help topic %d", command);
    gameHelp(HelpCommand::context, command);
    return true;
}

bool ContextHelp::eventFilter(QObject* watched, QEvent* event) {
    // Qt also passes a key press through the window object, which is not a widget; acting there
    // too would handle one press twice.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && helpMode_) {
        enterHelpMode(false);
        return true;
    }
    if (key->key() != Qt::Key_F1 || racing_()) return false;
    if (key->modifiers() & Qt::ShiftModifier) {
        enterHelpMode(true);
        return true;
    }
    // On a highlighted menu item: the item, chosen in help mode, opens its topic.
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        enterHelpMode(true);
        helpChooseHighlightedItem(menu);
        return true;
    }
    gameHelp(HelpCommand::contents);
    return true;
}
