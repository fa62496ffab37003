// The saved games' open and save dialog (see opensavedlg.h).
#include "shell/opensavedlg.h"

#include "frontend/gamehelp.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "shell/fileops.h"
#include "shell/savedesc.h"
#include "shell/weekendflow.h"
#include "sim/roster.h"
#include "sim/sessionblock.h"
#include "sim/tracklist.h"
#include "support/file.h"
#include "support/lib.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextOption>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// The constructor ties its control wrappers and notification handlers to the dialog template by
// these ids, so they have to agree with the template's controls.
enum : int {
    idFolderText = 13,
    idDrives = 14,
    idTypes = 15,
    idName = 16,
    idFolders = 17,
    idDescription = 18,
    idFiles = 19,
};

constexpr DialogPair kOpenSavePair{22036, 22001};

constexpr char kSeasonExtension[] = "cmp";
constexpr char kRaceExtension[] = "rac";

// "C:\" + "X" is "C:\X", "C:\SAVED" + "X" is "C:\SAVED\X".
std::string inFolder(const std::string& folder, const std::string& name) {
    // A drive's root already ends in a backslash and gets no second one. An empty folder yields
    // the bare name, and testing for it first keeps back() off an empty string.
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::string lowerCase(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for a negative char, which
    // a byte above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The drive list's entry of a drive (0 is A): "[-c-]".
QString driveEntry(int drive) { return QStringLiteral("[-%1-]").arg(QChar('a' + drive)); }

// The description pane's text for a saved game at a host path; empty when it
// is no saved game of this version or is cut short.
QString describeSavedGame(const std::string& hostPath) {
    const std::optional<std::vector<uint8_t>> block = SavedGameBlockAt(hostPath);
    if (!block) return {};
    SavedGameNames names;
    // The names go in by track number, so entry n is the name of track n.
    for (int n = 0; n < trackCount(); ++n) names.tracks.push_back(trackDisplayName(n));
    names.driver = [](int32_t car) { return rosterDriverName(car); };
    const std::string name = std::filesystem::path(hostPath).stem().string();
    // The span has a fixed extent, so the block must hold at least kSessionBlockBytes bytes.
    std::string text =
        SavedGameDescription(name, std::span<const uint8_t, kSessionBlockBytes>(block->data(), kSessionBlockBytes), names);
    // The pane breaks lines at the line feeds.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // Each byte becomes one Latin-1 character, and the conversion stops at the first zero byte.
    return QString::fromLatin1(text.c_str());
}

void refusedNameBox(const char* caption) {
    WinMessageBox box;
    box.text = "A file name may not hold a folder, a drive or \"..\": choose the folder in the Directories list.";
    box.caption = caption;
    box.icon = WinIcon::warning;
    winMessageBox(box);
}

} // namespace

// Trims spaces, refuses, adds the extension and looks for wildcards, in that order. "  season  "
// with "cmp" has its first letter at 2 and its last at 7, so six characters are kept and the
// result is the file "season.cmp".
SavedGameTyped SavedGameTypedName(const std::string& typed, const char* extension) {
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::string text = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    // The check sees the text before an extension is added, and a refused name is handed back
    // trimmed but otherwise as typed.
    if (!fileIsPlainName(text)) return {SavedGameTyped::Kind::refused, text};
    const std::string name = SavedGameName(text, extension);
    // Looking for wildcards after the extension is added makes the pattern complete: "*" with
    // "rac" comes back as "*.rac".
    if (name.find_first_of("*?") != std::string::npos) return {SavedGameTyped::Kind::pattern, name};
    return {SavedGameTyped::Kind::file, name};
}

// Only makes the control wrappers and binds their handlers. The lists, the type extensions and the
// starting folder are set in SetupWindow, so Extension() and FillLists() have nothing to work on
// before that.
torvaOpenSaveDlg::torvaOpenSaveDlg(TWindow* parent, SavedGameDialog kind, int32_t gameType, std::string currentPath,
                                   std::function<bool(const std::string&)> take)
    : TDialog(parent, *resDialog(resDialogForLayout(kOpenSavePair, uiScreenLayout()))),
      kind_(kind),
      gameType_(gameType),
      currentPath_(std::move(currentPath)),
      take_(std::move(take)) {
    name_ = new TComboBox(this, idName);
    files_ = new TListBox(this, idFiles);
    folders_ = new TListBox(this, idFolders);
    drives_ = new TComboBox(this, idDrives);
    types_ = new TComboBox(this, idTypes);
    folderText_ = new TStatic(this, idFolderText);
    description_ = new TMultiLineEdit(this, idDescription);
    BindNotify(idFiles, kNotifySelChange, [this] {
        if (files_->GetSelIndex() >= 0) FileChosen(files_->GetString(files_->GetSelIndex()));
    });
    // The selection made by the first click has already run FileChosen, which put the name in the
    // name box and cleared the folder selection. CmOk therefore takes this file and does not enter
    // a folder.
    BindNotify(idFiles, kNotifyDblClk, [this] { CmOk(); });
    Bind(kIdHelpButton, [this] { gameHelp(HelpCommand::context, kind_ == SavedGameDialog::open ? 22400 : 22500); });
    BindNotify(idName, kNotifySelChange, [this] {
        if (name_->GetSelIndex() >= 0) FileChosen(name_->GetString(name_->GetSelIndex()));
    });
    BindNotify(idFolders, kNotifyDblClk, [this] {
        if (folders_->GetSelIndex() >= 0) EnterFolder(folders_->GetString(folders_->GetSelIndex()).toStdString());
    });
    BindNotify(idTypes, kNotifySelChange, [this] { TypeChanged(); });
    BindNotify(idDrives, kNotifySelChange, [this] { DriveChanged(); });
}

// The order matters: the type list is filled and selected before Extension() is asked for the
// pattern, and folder_ and pattern_ are both set before FillLists reads them.
void torvaOpenSaveDlg::SetupWindow() {
    setWindowTitle(kind_ == SavedGameDialog::newSeason ? QStringLiteral("New Championship Season")
                   : kind_ == SavedGameDialog::open    ? QStringLiteral("Open")
                                                       : QStringLiteral("Save As"));
    auto* pane = static_cast<QPlainTextEdit*>(description_->Inner());
    description_->SetReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    QTextOption option = pane->document()->defaultTextOption();
    // The two tab stops, at 11 and 96 dialog units, line up the tab-separated columns of a
    // season's standings. Converting them to pixels makes them follow the dialog's scale.
    option.setTabArray({qreal(uiDialogUnitsToPixels(11, 0, 0, 0).x()), qreal(uiDialogUnitsToPixels(96, 0, 0, 0).x())});
    option.setWrapMode(QTextOption::NoWrap);
    pane->document()->setDefaultTextOption(option);
    // Return in the name's field is the dialog's OK, not a new entry of its list.
    auto* nameBox = static_cast<QComboBox*>(name_->Inner());
    nameBox->setInsertPolicy(QComboBox::NoInsert);

    // Saving offers the game's own kind only; Open both, the game's first.
    const bool season = gameType_ == kGameChampionship || kind_ == SavedGameDialog::newSeason;
    const std::pair<const char*, const char*> seasonType{"Championship Season (*.cmp)", kSeasonExtension};
    const std::pair<const char*, const char*> raceType{"Single Race (*.rac)", kRaceExtension};
    std::vector<std::pair<const char*, const char*>> types;
    if (kind_ == SavedGameDialog::open)
        types = season ? decltype(types){seasonType, raceType} : decltype(types){raceType, seasonType};
    else
        types = {season ? seasonType : raceType};
    // extensions_ grows in step with the type list, so the list's selected index also finds the
    // extension.
    for (const auto& [text, extension] : types) {
        types_->AddString(QString::fromLatin1(text));
        extensions_.push_back(extension);
    }
    types_->SetSelIndex(0);

    for (int drive = 0; drive < 26; ++drive)
        if (fsDriveMapped(drive)) drives_->AddString(driveEntry(drive));

    // The saved games' folder of the home tree, made by the first save.
    folder_ = libHomeDir();
    const std::string savedFolder = inFolder(folder_, "SAVED");
    std::string saved;
    // Only the saving modes create the folder. If it still does not resolve to a directory
    // afterwards, the dialog stays in the home folder.
    if (kind_ != SavedGameDialog::open && !fsResolve(savedFolder, false, saved)) fsMkdir(savedFolder);
    if (fsResolve(savedFolder, false, saved) && std::filesystem::is_directory(saved)) folder_ = savedFolder;
    pattern_ = std::string("*.") + Extension();
    name_->SetText(QString::fromStdString(pattern_));
    FillLists();
    nameBox->setFocus();
    // With the pattern selected, the first typed character replaces it.
    if (nameBox->lineEdit()) nameBox->lineEdit()->selectAll();
}

const char* torvaOpenSaveDlg::Extension() const {
    const int n = types_->GetSelIndex();
    // Without a valid selection the race extension is used, so callers always get a usable string.
    return n >= 0 && n < int(extensions_.size()) ? extensions_[size_t(n)] : kRaceExtension;
}

// Two searches are made because folders are listed whatever the pattern, while files have to match
// it. folder_ must not be empty, as its first character is taken for the drive letter.
void torvaOpenSaveDlg::FillLists() {
    folders_->ClearList();
    files_->ClearList();
    FsFindData entry;
    const int folderSearch = fsFindFirst(inFolder(folder_, "*.*"), entry);
    for (bool more = folderSearch != 0; more; more = fsFindNext(folderSearch, entry))
        if (entry.isDirectory) folders_->AddString(QString::fromStdString("[" + entry.name + "]"));
    // A search handle of 0 means nothing was found, and then there is nothing to close.
    if (folderSearch) fsFindClose(folderSearch);
    const int fileSearch = fsFindFirst(inFolder(folder_, pattern_), entry);
    for (bool more = fileSearch != 0; more; more = fsFindNext(fileSearch, entry))
        if (!entry.isDirectory) files_->AddString(QString::fromStdString(entry.name));
    if (fileSearch) fsFindClose(fileSearch);
    folderText_->SetText(QString::fromStdString(lowerCase(folder_)));
    // For "C:\SAVED" this is 'C' - 'A' = 2, which gives "[-c-]", the same text SetupWindow put in
    // the drive list.
    const QString drive = driveEntry(std::toupper(static_cast<unsigned char>(folder_.front())) - 'A');
    for (int i = 0; i < drives_->GetCount(); ++i)
        if (drives_->GetString(i) == drive) drives_->SetSelIndex(i);
    // The refilled list no longer has the file that was described, so its text goes too.
    description_->SetText({});
}

void torvaOpenSaveDlg::EnterFolder(const std::string& entry) {
    // Only entries of the list are entered: "[..]" goes up, never above the
    // drive's root, "[.]" stays.
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return;
    const std::string name = entry.substr(1, entry.size() - 2);
    if (name == "..") {
        // In "C:\SAVED\OLD" the last backslash is at 8, which leaves "C:\SAVED". There it is at 2,
        // and three characters are kept so that the root stays "C:\" and not "C:". At the root the
        // backslash is the last character and nothing changes.
        const size_t slash = folder_.find_last_of('\\');
        if (slash != std::string::npos && slash + 1 < folder_.size())
            folder_ = folder_.substr(0, slash == 2 ? 3 : slash);
    } else if (name != ".") {
        folder_ = inFolder(folder_, name);
    }
    FillLists();
}

void torvaOpenSaveDlg::FileChosen(const QString& name) {
    // CmOk looks at the folder selection first, so one left standing would make OK enter that
    // folder instead of taking the file.
    folders_->SetSelIndex(-1);
    name_->SetText(name);
    std::string host;
    // The name box's list also holds patterns typed earlier. These are no files and leave the
    // description empty.
    const bool file = SavedGameTypedName(name.toStdString(), Extension()).kind == SavedGameTyped::Kind::file &&
                      fsResolve(inFolder(folder_, name.toStdString()), false, host);
    description_->SetText(file ? describeSavedGame(host) : QString());
    static_cast<QPlainTextEdit*>(description_->Inner())->moveCursor(QTextCursor::Start);
}

void torvaOpenSaveDlg::TypeChanged() {
    pattern_ = std::string("*.") + Extension();
    name_->SetText(QString::fromStdString(pattern_));
    FillLists();
}

void torvaOpenSaveDlg::DriveChanged() {
    const QString entry = drives_->GetString(drives_->GetSelIndex());
    if (entry.size() < 3) return;
    // The letter is at index 2 of "[-d-]", which gives "D:\". A drive is entered at its root.
    folder_ = std::string(1, char(entry[2].toUpper().toLatin1())) + ":\\";
    FillLists();
}

// A selected folder wins over the name box: OK then enters it and the typed text waits. Otherwise
// the text is sorted by SavedGameTypedName, and a file goes on to Take, which decides whether the
// dialog ends.
void torvaOpenSaveDlg::CmOk() {
    if (folders_->GetSelIndex() >= 0) {
        EnterFolder(folders_->GetString(folders_->GetSelIndex()).toStdString());
        return;
    }
    const QString typed = name_->GetText();
    const SavedGameTyped entry = SavedGameTypedName(typed.toStdString(), Extension());
    if (entry.kind == SavedGameTyped::Kind::refused) {
        refusedNameBox(kind_ == SavedGameDialog::open ? "Open Game" : "Save Game");
        return;
    }
    if (entry.kind == SavedGameTyped::Kind::pattern) pattern_ = entry.name;
    if (entry.kind != SavedGameTyped::Kind::none) {
        // The text is remembered as typed, and only once, so the name box's list serves as a
        // history of this run.
        bool listed = false;
        for (int i = 0; i < name_->GetCount() && !listed; ++i) listed = name_->GetString(i) == typed;
        if (!listed) name_->AddString(typed);
        name_->SetText(entry.kind == SavedGameTyped::Kind::pattern ? QString::fromStdString(entry.name) : typed);
    }
    FillLists();
    if (entry.kind == SavedGameTyped::Kind::file && Take(entry.name)) EndDialog(IDOK);
}

// Returning false keeps the dialog open, whether the path did not resolve, the user declined to
// overwrite or take_ failed.
bool torvaOpenSaveDlg::Take(const std::string& name) {
    const std::string path = inFolder(folder_, name);
    std::string host;
    if (kind_ == SavedGameDialog::open) {
        // A file that does not open for reading keeps the dialog, silently.
        if (!fsResolve(path, false, host) || !std::ifstream(host, std::ios::binary)) return false;
        return take_(host);
    }
    // Passing true lets a file resolve that does not exist yet, as a new save needs.
    if (!fsResolve(path, true, host)) return false;
    std::error_code ec;
    // equivalent compares the files themselves, so another spelling of the current game's path
    // still counts as the same file. If it reports an error it yields false, and the question is
    // asked.
    if (std::filesystem::exists(host, ec) && !(!currentPath_.empty() && std::filesystem::equivalent(host, currentPath_, ec))) {
        WinMessageBox box;
        box.text = "File already exists. Overwrite?";
        box.caption = "Save Game";
        box.icon = WinIcon::warning;
        box.buttons = WinButtons::yesNo;
        if (winMessageBox(box) != winIdYes) return false;
    }
    return take_(host);
}
