// STATUSBOX - the connection status box (see statusbox.h).
#include "frontend/statusbox.h"

#include "multiplayer/modem.h"
#include "platform/ui/controls.h"
#include "resources/dialogs.h"

#include <utility>

namespace {

enum : int { idDialog = 22027, idText = 501 };

} // namespace

wErrmsg::wErrmsg(TWindow* parent, std::string text)
    : TDialog(parent, *resDialog(idDialog)), text_(new TStatic(this, idText)), copy_(std::move(text)) {}

void wErrmsg::SetupWindow() {
    text_->SetText(QString::fromStdString(copy_));
    if (Parent()) move(Parent()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void wErrmsg::CmCancel() {
    linkSetCancel(true);
    Dismiss();
}

// The box has to come from new, since deleteLater frees it once the event loop runs again; until
// then a Cancel handler still on the stack can return through it.
void wErrmsg::Dismiss() {
    EndDialog(IDCANCEL);
    deleteLater();
}

QString wErrmsg::Text() const { return text_->GetText(); }
