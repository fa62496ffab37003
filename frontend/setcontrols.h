// SETCONTROLS - the Set Controls dialog and its three helpers: the prompt
// that detects one control's input, the pick list of the control settings
// files (".CF1" in the home folder) and the name box of Save As (see
// setcontrols.cpp).
//
// State: each dialog's own. The Set Controls dialog edits a working copy of
// the current controls record; OK makes it current and writes it to
// "ctrlswin.cfg", Cancel drops it. Main thread only.
#pragma once

#include "input_sound/controls.h"
#include "platform/ui/dialog.h"

#include <string>

class TCheckBox;
class TEdit;
class TListBox;
class TStatic;

// The text of one binding: "Key Control Pd8", "Joystick 1 Axis X", ...
std::string controlBindingText(const ControlBinding& binding);

class PSetControlsDialog : public TDialog {
    Q_OBJECT
  public:
    explicit PSetControlsDialog(TWindow* parent);

    void CmOk() override;

  protected:
    void SetupWindow() override;

  private:
    void ShowRecord();
    void Modify(int control);
    void Load();
    void SaveAs();

    ControlsRecord working_;
    std::string name_;
    TStatic* texts_[kControlCount];
    TCheckBox* linear_;
};

// Asks for one control: its close check runs the input detection until an
// input is stored into the binding or Esc leaves it as it was.
class PPromptControlDialog : public TDialog {
    Q_OBJECT
  public:
    PPromptControlDialog(TWindow* parent, int control, ControlBinding& binding);

    bool CanClose() override;
    void CmCancel() override {}

  protected:
    void SetupWindow() override;
    bool EvKeyDown(int, bool) override { return true; }

  private:
    int control_;
    ControlBinding& binding_;
    TStatic* text_;
    bool detecting_ = false;
};

// Picks a control settings file; result is its name without the extension,
// empty when nothing was picked.
class PLoadSettings : public TDialog {
    Q_OBJECT
  public:
    PLoadSettings(TWindow* parent, std::string& result);

    void CmOk() override;
    void CmCancel() override;

  protected:
    void SetupWindow() override;

  private:
    std::string& result_;
    TListBox* list_;
};

// Asks for the name of a settings file; a plain name only (no folder, no
// drive), empty when cancelled.
class PSaveSetting : public TDialog {
    Q_OBJECT
  public:
    PSaveSetting(TWindow* parent, std::string& result);

    void CmOk() override;
    void CmCancel() override;

  private:
    std::string& result_;
    TEdit* edit_;
};
