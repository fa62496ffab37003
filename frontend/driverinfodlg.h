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
// meanwhile the car buttons, OK and Cancel are disabled.
//
// The preview beside the lists shows the entry's car turning slowly (3
// degrees every 50 ms), drawn by the game's renderer into an off-screen
// picture of the race display's size and stretched onto the control.
// Before the weekend's first session, when no car set is loaded, the dialog
// loads the set (its drivers and models) itself and frees the models when
// it goes. Main thread.
#pragma once

#include "frontend/offscreenview.h"
#include "graphics/objload.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/win/paintlink.h"
#include "platform/win/spawn.h"

#include <cstdint>
#include <functional>
#include <memory>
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

// The percentage (100 down to 1) at which a picture of w x h fits a room of
// roomW x roomH.
int driverPreviewScale(int32_t w, int32_t h, int32_t roomW, int32_t roomH);

class torvaDriverInfoDlg : public TDialog {
    Q_OBJECT
  public:
    // The car of a roster entry turning in the renderer's picture.
    class Preview : public TControl {
      public:
        static constexpr int kId = 10;
        static constexpr int kTimer = 107;
        explicit Preview(torvaDriverInfoDlg* dialog);
        ~Preview() override;

        // Shows a car (a slot of the car set) with the wheels of a tyre
        // maker; ClearCar shows none.
        void SetCar(ObjSlot car, int32_t tyreMaker);
        void ClearCar();
        void SetTyreMaker(int32_t tyreMaker);
        bool HasCar() const { return car_.object != nullptr; }
        int32_t Angle() const { return angle_; }
        // The picture as last drawn (null without a car).
        QImage Picture() const { return picture_; }
        void SetupWindow() override;
        void Paint(QPainter& painter, bool erase, const QRect& rect) override;
        // Each tick turns the car; it cancels the dialog once the link has gone.
        void EvTimer(int id) override;

      private:
        void Render();

        torvaDriverInfoDlg* dialog_;
        int32_t angle_ = 180; // degrees
        ObjSlot car_{};
        int32_t tyreMaker_ = 0;
        std::unique_ptr<OffscreenView> view_;
        QImage picture_;
    };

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
        idPreviewFrame = 787,
        idOk = 7898,
    };

    torvaDriverInfoDlg(TWindow* parent, int dialogId, bool readOnly, const DriverCarFiles* cars = nullptr);
    ~torvaDriverInfoDlg() override;

    void CmOk() override;
    Preview* CarPreview() const { return preview_; }
    // Opened in a two-player session whose link has gone back to single play.
    bool LinkGone() const;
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
    void EvTiresChange();
    void CommitEntry();
    void StoreEntry();
    // The fields of the entry shown; without one they are emptied.
    void ShowEntry();
    void ClearEntry();
    void CmPaintCar();
    void CmSaveCar();
    void CmLoadCar();
    void EnableCarButtons();
    void PlacePreview();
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
    Preview* preview_;
    bool ownCarSet_ = false; // the car set's models were loaded for the dialog
    bool linkWatched_ = false; // opened in a two-player session
    // The paint session: the program, its car file, the link's socket.
    WinProcess paint_;
    int paintSlot_ = -1;
    std::string paintCar_;
    PaintLinkListener link_;
    QSocketNotifier* notice_ = nullptr;
    QTimer* paintWatch_ = nullptr;
};
