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
//
// With the car operations given, "&Save Car" and "&Load Car" write and read
// the selected entry's car paint file, and "&Pintora" paints it: the car is
// written to a new ".car" file in the home folder, the paint program is
// started with {its absolute path, that file, the marker word} and the paint
// link listens until the program's notice (or its end) brings the car back;
// meanwhile the car buttons, OK and Cancel are disabled. Main thread.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/paintlink.h"
#include "platform/win/spawn.h"

#include <cstdint>
#include <functional>
#include <string>

class QSocketNotifier;
class QTimer;
class TComboBox;
class TEdit;
class TListBox;

// What the dialog does with a roster entry's car (the car paint file and the
// car set belong to the shell, which provides them).
struct DriverCarFiles {
    // Writes the entry's car to a car file; false with why.
    std::function<bool(int slot, const std::string& path, std::string* why)> exportCar;
    // Reads a car file into the entry's car and stores it in the car set;
    // false with why, the car unchanged when the file did not match.
    std::function<bool(int slot, const std::string& path, std::string* why)> importCar;
    // Whether the car set's archive may be written.
    std::function<bool()> carSetWritable;
    // The paint program's absolute path.
    std::string paintProgram;
};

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

    torvaDriverInfoDlg(TWindow* parent, int dialogId, bool readOnly, const DriverCarFiles* cars = nullptr);
    ~torvaDriverInfoDlg() override;

    void CmOk() override;
    // Escape does not leave the dialog while a paint session is pending.
    void CmCancel() override;
    // The notice's topic: a car file to take back or the no-car-file text.
    void ImportCar(const std::string& topic);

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
    void CmPaintCar();
    void CmSaveCar();
    void CmLoadCar();
    void EnableCarButtons();
    void ReceiveNotice();
    // From the start of the paint program until its notice has been taken
    // and the program has ended.
    bool PaintPending() const { return paint_.pid >= 0 || link_.fd >= 0; }
    void Warn(const std::string& text, const std::string& caption);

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
    const DriverCarFiles* cars_;
    // The paint session: the program, its car file, the link's socket.
    WinProcess paint_;
    int paintSlot_ = -1;
    std::string paintCar_;
    PaintLinkListener link_;
    QSocketNotifier* notice_ = nullptr;
    QTimer* paintWatch_ = nullptr;
};
