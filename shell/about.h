// torvaAboutDlg: Help > About - the product version, the legal notice and
// the special build from the program's version resource, and the Credits
// button (see about.cpp).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/restypes.h"

inline constexpr int idAboutDialog = 22034;
inline constexpr int idAboutVersion = 22001;
inline constexpr int idAboutCopyright = 22002;
inline constexpr int idAboutSpecialBuild = 22003;
inline constexpr int idAboutCredits = 22004;

class torvaAboutDlg : public TDialog {
  public:
    // block: the version resource shown (null: the program has none).
    torvaAboutDlg(TWindow* parent, int id, const ui::VersionInfo* block);
    void SetupWindow() override;

  private:
    void CmCredits();
    const ui::VersionInfo* block_;
};
