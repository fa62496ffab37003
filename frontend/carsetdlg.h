// CARSETDLG - the car sets: the sub-folders of the home folder's CARS, each
// a field of cars (its drivers files, its data file "<set>.dat" and an
// optional DESCRIPT.TXT). PCarSetsDialog lists them, shows and edits a set's
// description and read-only mark (the data file's attribute) and makes
// another set current (option 19); PDuplicateCarSetDlg copies a set's
// drivers and data file into a new set (see carsetdlg.cpp).
//
// The folder work is plain functions over DOS paths below the home folder;
// the dialogs only show it. Set names are shown and compared in lower case.
// A typed name for a copy must be a plain folder name (no separators, ':' or
// ".."). Main thread.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCheckBox;
class TEdit;
class TListBox;
class TMultiLineEdit;

// The sets, lower-cased and sorted; none when CARS cannot be read.
std::vector<std::string> carSetNames();
// The set's description lines (line ends dropped); none without the file.
std::vector<std::string> carSetDescription(const std::string& set);
// Writes the description, a CR LF after each line, whole or not at all.
// A line over 255 characters writes nothing and is refused (lineTooLong).
enum class CarSetWrite { written, lineTooLong, failed };
CarSetWrite carSetSaveDescription(const std::string& set, const std::vector<std::string>& lines);
// The read-only mark of the set's data file: 1, 0, or -1 without the file.
int carSetReadOnly(const std::string& set);
bool carSetSetReadOnly(const std::string& set, bool readOnly);
// The folder and data file a typed name gives: "foo" and "foo.dat" both
// give folder foo with foo.dat; "foo.x" gives foo.x with foo.x.dat. False
// for a name that is empty or not a plain folder name.
bool carSetCopyNames(const std::string& typed, std::string& folder, std::string& dataFile);
// The copy of set from as typed: the folder made, then drivers.txt,
// drivers2.txt (when the set has one) and the data file copied, none over an
// existing file, the new
// data file not read-only. False when the name is refused, the folder cannot
// be made, or a copy failed (the others are still tried).
bool carSetDuplicate(const std::string& from, const std::string& typed);

// What the dialog asks of the main window when the current set changes.
struct CarSetChange {
    bool twoPlayer = false;            // browsing only: OK and the description disabled
    std::function<int32_t()> phase;    // the weekend's phase
    std::function<bool()> querySave;   // the save offer; false: the user cancelled
    std::function<void()> resetWeekend;
};

class PCarSetsDialog : public TDialog {
    Q_OBJECT
  public:
    enum : int { idDescription = 611, idList = 612, idDuplicate = 9190, idReadOnly = 23001 };

    PCarSetsDialog(TWindow* parent, CarSetChange change);

    void CmOk() override;

  protected:
    void SetupWindow() override;

  private:
    void FillList();
    void ShowSet();
    // Saves the shown set's description (when changed) and read-only mark;
    // false when the description could not be written.
    bool SaveSet();
    void EvSelChange();
    void CmDuplicate();
    void EnableEditing(bool on);

    CarSetChange change_;
    TListBox* list_;
    TMultiLineEdit* description_;
    TCheckBox* readOnly_;
    int current_ = -1;
    bool descriptionChanged_ = false;
};

class PDuplicateCarSetDlg : public TDialog {
    Q_OBJECT
  public:
    enum : int { idName = 99 };

    PDuplicateCarSetDlg(TWindow* parent, std::string from);

    void CmOk() override;

  private:
    std::string from_;
    TEdit* name_;
};
