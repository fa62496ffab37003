// GARAGE - the garage dialog: every setting of the player's car setup in
// spin controls and compound lists, the hot pressures the cold ones give,
// the tyre temperatures and a comment. OK stores the settings in the setup
// and writes them as the circuit's "DEFAULT.ST1"; "Load" and "Save as" read
// and write named ".stg" setups (host paths chosen through uiFileDialog,
// inside the file layer's current drive).
//
// A 3D view of the car (garageview.h) flies to the part the focused control
// sets, on a 33 ms timer. Opened in a two-player session, the dialog cancels
// itself on that timer once the link has gone back to single play.
//
// State: the controls, the view, the control that last had the focus and
// the name of the setup file last loaded or saved.
// The setup changes only on OK, "Save as" (which stores the controls) and
// "Load" (applied at once, so Cancel keeps a loaded setup). Main thread.
#pragma once

#include "frontend/garageview.h"
#include "frontend/spin.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <string>

class torvaGarageDlg : public TDialog {
    Q_OBJECT
  public:
    enum : int {
        idPressure = 303,   // 303-306 by garage corner
        idStagger = 307,
        idCompound = 308,   // 308-311
        idShock = 312,      // 312-315
        idCamber = 316,     // 316-319
        idSteerLock = 320,
        idFrontWing = 321,
        idRearWing = 322,
        idFuel = 323,
        idGear = 324,       // 324-329
        idComment = 330,
        idHotPressure = 331, // 331-334
        idTempOuter = 335,   // 335-338
        idTempMiddle = 339,  // 339-342
        idTempInner = 343,   // 343-346
        idViewFrame = 347,
        idView = 104,
        idCameraTimer = 105,
        idLoad = 301,
        idSaveAs = 302,
    };

    explicit torvaGarageDlg(TWindow* parent);
    ~torvaGarageDlg() override;

    // The 3D car view (null without a place for it).
    torvaGarageBMWindow* View() const { return view_; }
    // One tick of the camera timer: the viewpoint of the focused control,
    // the camera's flight and the repaint.
    void EvTimer(int id) override;

    // The setup file last loaded or saved ("DEFAULT.ST1" at first).
    const std::string& FileName() const { return fileName_; }

    void CmOk() override;

  protected:
    void SetupWindow() override;

  private:
    void LoadControls();
    void StoreControls();
    void ShowHotPressure(int corner);
    std::string ChooseFile(bool save);
    void CmLoad();
    void CmSaveAs();
    void ShowCamber(int corner);
    void ShowSteerLock();

    SpinControl* pressure_[4];
    TComboBox* compound_[4];
    SpinControl* shock_[4];
    SpinControl* camber_[4];
    SpinControl* stagger_;
    SpinControl* steerLock_;
    SpinControl* wing_[2];
    SpinControl* fuel_;
    SpinControl* gear_[6];
    TEdit* comment_;
    TStatic* hot_[4];
    TStatic* temp_[3][4]; // outer, middle, inner
    torvaGarageBMWindow* view_ = nullptr;
    QWidget* lastFocus_ = nullptr;
    std::string fileName_ = "DEFAULT.ST1";
    bool linkWatched_ = false; // opened in a two-player session
};
