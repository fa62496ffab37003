// Qt message boxes behind the platform/win interface; see msgbox.h.
#include "platform/ui/msgbox.h"

#include "platform/ui/app.h"
#include "platform/ui/console.h"
#include "platform/win/console.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(WinButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case WinButtons::ok:
        return {{B::Ok, winIdOk}};
    case WinButtons::okCancel:
        return {{B::Ok, winIdOk}, {B::Cancel, winIdCancel}};
    case WinButtons::abortRetryIgnore:
        return {{B::Abort, winIdAbort}, {B::Retry, winIdRetry}, {B::Ignore, winIdIgnore}};
    case WinButtons::yesNoCancel:
        return {{B::Yes, winIdYes}, {B::No, winIdNo}, {B::Cancel, winIdCancel}};
    case WinButtons::yesNo:
        return {{B::Yes, winIdYes}, {B::No, winIdNo}};
    case WinButtons::retryCancel:
        return {{B::Retry, winIdRetry}, {B::Cancel, winIdCancel}};
    }
    return {{B::Ok, winIdOk}};
}

QMessageBox::Icon iconOf(WinIcon icon) {
    switch (icon) {
    case WinIcon::none:
        return QMessageBox::NoIcon;
    case WinIcon::error:
        return QMessageBox::Critical;
    case WinIcon::question:
        return QMessageBox::Question;
    case WinIcon::warning:
        return QMessageBox::Warning;
    case WinIcon::information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int uiMessageBox(const WinMessageBox& box) {
    uiQtApp();
    // A box asked for on another thread (the two-player connection's) is
    // shown by the main thread, whose windows it belongs to; the caller
    // goes on as though the first button were pressed, so that a main
    // thread waiting for that thread cannot deadlock with it.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [box] { uiMessageBox(box); }, Qt::QueuedConnection);
        return buttonsOf(box.buttons).front().second;
    }
    QWidget* owner = box.ownedByActiveWindow ? QApplication::activeWindow() : nullptr;
    QMessageBox mb(iconOf(box.icon), QString::fromStdString(box.caption),
                   QString::fromStdString(box.text), QMessageBox::NoButton, owner);
    auto buttons = buttonsOf(box.buttons);
    QMessageBox::StandardButtons set;
    for (const auto& [qt, id] : buttons) set |= qt;
    mb.setStandardButtons(set);
    mb.setDefaultButton(buttons.front().first);
    mb.setWindowModality(owner && !box.systemModal ? Qt::WindowModal : Qt::ApplicationModal);
    if (box.systemModal) mb.setWindowFlags(mb.windowFlags() | Qt::WindowStaysOnTopHint);
    auto clicked = static_cast<QMessageBox::StandardButton>(mb.exec());
    for (const auto& [qt, id] : buttons) {
        if (qt == clicked) return id;
    }
    // Closed another way (Escape, the title bar): Cancel or No where there is
    // one, else the only button.
    for (int id : {winIdCancel, winIdNo}) {
        for (const auto& b : buttons) {
            if (b.second == id) return id;
        }
    }
    return buttons.front().second;
}

void uiInstallWindowBackEnds() {
    winSetMessageBoxBackEnd(uiMessageBox);
    winSetConsoleSink(uiConsoleWrite);
}

void uiRemoveWindowBackEnds() {
    winSetMessageBoxBackEnd({});
    winSetConsoleSink({});
    uiConsoleClose();
}
