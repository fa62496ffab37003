// DRIVERINFODLG - the Driver Information dialog: the drivers of the current car
// set, the player's entry (roster slot 1) in a list of its own above the
// others, with each entry's name, team, nickname, home town, chassis, tyre
// maker and engine (see driverinfodlg.cpp).
//
// State: the controls, the roster slot shown (-1 none) and whether the
// player's list holds the selection. The roster changes when the entry shown
// is left for another or OK is pressed, and only when a field differs; each
// such change writes the car set's drivers2.txt. A read-only dialog (a
// session of the weekend under way, a multiplayer session) stores nothing.
// Main thread.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>
#include <string>

class TComboBox;
class TEdit;
class TListBox;

// The roster slot at a position of the other drivers' list: 0 stays 0, the
// rest skip the player's slot 1; -1 for none.
int driverInfoOtherSlot(int position);
// Whether the entries may not be edited: once a session of the weekend has
// started (main window phases other than 0, 1, 9 and 10) or in a multiplayer
// session.
bool driverInfoReadOnly(int32_t phase, bool multiplayer);
// An entry's list line: "#<car number> - <name>".
std::string driverInfoEntryText(int slot);

class torvaDriverInfoDlg : public TDialog {
    Q_OBJECT
  public:
    enum : int {
        idPlayerList = 11,
        idLoadCar = 115,
        idSaveCar = 116,
        idOtherList = 601,
        idName = 602,
        idTeam = 603,
        idNickname = 604,
        idHometown = 605,
        idTires = 606,
        idChassis = 607,
        idEngine = 608,
        idPaintCar = 609,
        idOk = 7898,
    };

    torvaDriverInfoDlg(TWindow* parent, int dialogId, bool readOnly);

    void CmOk() override;

  protected:
    void SetupWindow() override;

  private:
    void FillLists();
    void EvPlayerSelChange();
    void EvOtherSelChange();
    void CommitEntry();
    void StoreEntry();
    // The fields of the entry shown; without one they are emptied.
    void ShowEntry();
    void ClearEntry();

    bool readOnly_;
    int entry_ = -1;
    bool playerListActive_ = false;
    TListBox* player_;
    TListBox* others_;
    TEdit* name_;
    TEdit* team_;
    TEdit* nickname_;
    TEdit* hometown_;
    TComboBox* chassis_;
    TComboBox* tires_;
    TComboBox* engine_;
};
