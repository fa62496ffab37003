// PHONEDEL - the Delete Connection dialog: lists the connection entries
// ("*.mdl" in the home folder, extension cut) and, after a Yes to "Are you
// sure you want to delete %s?", deletes the one selected.
//
// Main thread only; modal.
#pragma once

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

class TListBox;

// The connection entries' names in the home folder, sorted, without
// "lastdial.md1" (its extension is not ".mdl").
std::vector<std::string> connectionEntryNames();

class PPhoneDelete : public TDialog {
    Q_OBJECT
  public:
    explicit PPhoneDelete(TWindow* parent);

    void SetupWindow() override;
    void CmOk() override;

  private:
    TListBox* list_ = nullptr;
};
