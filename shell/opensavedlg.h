// The game's own open and save dialog of saved races (".rac") and seasons
// (".cmp"): File Open, Save As (and so File Save of an unnamed game and the
// save offer at close) and the file of a new championship season.
//
// The dialog works in the game's file layer: it opens in the home folder's
// SAVED, lists the folders and the files of the current folder that match
// the file-name text, changes folder through the folder list and the drive
// list, and shows the selected file's description from its session block.
// OK takes a plain name typed or picked in the current folder: the kind's
// extension is added as SavedGameTypedName gives it, a wildcard only
// refills the list, a name that reaches out of the folder is refused with
// a box. The name is handed to the caller's take function (open or write
// the game, as a host path); the dialog ends with OK when it succeeds and
// stays open when it fails (the container showed its box). Save asks
// before it writes over another file than the current saved game. Cancel
// changes nothing. One modal run; main thread only.
#pragma once

#include "platform/ui/dialog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TComboBox;
class TListBox;
class TMultiLineEdit;
class TStatic;

enum class SavedGameDialog { open, saveAs, newSeason };

// What OK makes of the text typed in the file-name box.
struct SavedGameTyped {
    enum class Kind {
        none,    // nothing typed: the lists are refilled
        pattern, // a wildcard: the file list shows what matches it
        refused, // a folder, a drive or ".." in it
        file,    // the name of a file in the current folder
    };
    Kind kind = Kind::none;
    std::string name; // the pattern or the file name, extension added
};
// "foo" gives foo.rac, "foo.txt" foo.txt.rac, "foo." foo.rac, "FOO.CMP"
// stays, "*" the pattern "*.rac"; names with '\', '/', ':' or ".." are refused.
SavedGameTyped SavedGameTypedName(const std::string& typed, const char* extension);

class torvaOpenSaveDlg : public TDialog {
    Q_OBJECT
  public:
    // take opens or writes the game at a host path and says whether it did;
    // currentPath is the current saved game (a host path, may be empty).
    // gameType chooses the kind: Save As of a single race only ".rac",
    // of a season (and a new season) only ".cmp"; Open both, the game's first.
    torvaOpenSaveDlg(TWindow* parent, SavedGameDialog kind, int32_t gameType, std::string currentPath,
                     std::function<bool(const std::string& hostPath)> take);

    void SetupWindow() override;
    void CmOk() override;

    // The current folder in the file layer ("C:\SAVED").
    const std::string& Folder() const { return folder_; }
    TComboBox* NameBox() const { return name_; }
    TListBox* FileList() const { return files_; }
    TListBox* FolderList() const { return folders_; }
    TComboBox* TypeBox() const { return types_; }
    TComboBox* DriveBox() const { return drives_; }
    TMultiLineEdit* Description() const { return description_; }

  private:
    const char* Extension() const;
    void FillLists();
    void EnterFolder(const std::string& entry);
    void FileChosen(const QString& name);
    void TypeChanged();
    void DriveChanged();
    bool Take(const std::string& name);

    SavedGameDialog kind_;
    int32_t gameType_;
    std::string currentPath_;
    std::function<bool(const std::string&)> take_;
    std::string folder_;
    std::string pattern_;
    std::vector<const char*> extensions_; // of the type list's entries
    TComboBox* name_ = nullptr;
    TListBox* files_ = nullptr;
    TListBox* folders_ = nullptr;
    TComboBox* drives_ = nullptr;
    TComboBox* types_ = nullptr;
    TStatic* folderText_ = nullptr;
    TMultiLineEdit* description_ = nullptr;
};
