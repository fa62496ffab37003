// PHONENEW - the New Connection dialog: saves the current ConnectionSettings
// as a new connection entry ("<name>.mdl" in the home folder) under the name
// typed. A name that could reach another file or folder (one with '.', '\',
// '/' or ':', which includes "..") or an empty one is refused with a message
// and the dialog stays open.
//
// Main thread only; modal.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class TEdit;

// Every connection dialog centres itself over its parent at set-up.
void centreOverParent(TDialog& dialog);

// True when a typed name may become a connection entry's file name.
bool connectionNameAllowed(const std::string& name);

class PPhoneNew : public TDialog {
    Q_OBJECT
  public:
    explicit PPhoneNew(TWindow* parent);

    void SetupWindow() override;
    void CmOk() override;
    // The entry saved by OK (empty until then).
    const std::string& Saved() const { return saved_; }

  private:
    TEdit* name_ = nullptr;
    std::string saved_;
};
