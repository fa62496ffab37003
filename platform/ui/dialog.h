// Dialogs built from templates, modal or modeless.
//
// A TDialog takes a dialog template (resources/) and makes its controls when
// it is created: a control the dialog's code constructed with the same id
// (TEdit(this, 101), a custom control) takes that item's place; every other
// item becomes the stock control of its class. Rectangles are dialog units,
// converted with the dialog base units of the stand-in's system font
// (horizontal units are a quarter of the average character width, vertical
// ones an eighth of the character height), which tests can set.
//
// Execute() runs the dialog modally and returns the id that ended it;
// Create() shows it modeless. OK (1) asks CanClose and ends with 1; Cancel
// (2), Escape and the title bar's close end with 2. Main thread only.
#pragma once

#include "platform/win/restypes.h"
#include "platform/ui/window.h"

#include <QSize>

class QEventLoop;

// Dialog base units in pixels, from the stand-in's system font unless set.
QSize uiDialogBaseUnits();
// Sets them (an empty size goes back to the font's).
void uiSetDialogBaseUnits(QSize units);
// The dialog layout: 999 when the base units are 8 x 16, else 666.
int uiScreenLayout();
// A rectangle in dialog units converted to pixels.
QRect uiDialogUnitsToPixels(int x, int y, int cx, int cy);

class TDialog : public TWindow {
    Q_OBJECT
  public:
    TDialog(TWindow* parent, const ui::DialogTemplate& tmpl);

    const ui::DialogTemplate& Template() const { return tmpl_; }
    int Execute();
    bool IsModal() const { return loop_ != nullptr; }
    // Ends the dialog with retVal, after CanClose.
    bool CloseWindow(int retVal = 0) override;
    // Ends the dialog with retVal without asking.
    void EndDialog(int retVal);
    int Result() const { return result_; }

    // A modal dialog destroyed by its parent ends with the result it has
    // (IDCANCEL unless one was set).
    void Destroy() override;

    virtual void CmOk() { CloseWindow(IDOK); }
    virtual void CmCancel() { EndDialog(IDCANCEL); }

  protected:
    void CreateChildren() override;
    bool EvKeyDown(int key, bool repeat) override;
    void closeEvent(QCloseEvent*) override;

  private:
    const ui::DialogTemplate& tmpl_;
    QEventLoop* loop_ = nullptr;
    int result_ = 0;
};
