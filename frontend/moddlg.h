// MODDLG - the Modem Definition dialog: one modem model's command texts
// (initialisation, dial prefix, suffix, answer, hang-up) under its model
// name, from the current ConnectionSettings. OK takes the six texts into
// the settings and appends them as a definition to "modems.cfg"; when the
// file cannot be written the dialog says so and stays open.
//
// Main thread only; modal.
#pragma once

#include "platform/ui/dialog.h"

#include <array>

class TEdit;

class PModList : public TDialog {
    Q_OBJECT
  public:
    explicit PModList(TWindow* parent);

    void SetupWindow() override;
    void CmOk() override;
    // True once OK has appended the definition.
    bool Saved() const { return saved_; }

  private:
    std::array<TEdit*, 6> edits_{}; // model, init, suffix, dial, answer, hang-up
    bool saved_ = false;
};
