/*
 * Lists, describes, write-protects and copies car sets, each a folder under CARS whose data file
 * bears the folder's name. The free functions do the file work and know nothing of the dialogs. In
 * PCarSetsDialog, FillList reads the folders and picks the current set, ShowSet loads that set
 * into the controls, and SaveSet writes them back before another set is shown or OK ends the
 * dialog. The current index and the flag for an edited description tie these steps together. The
 * second dialog asks for a name and makes the copy.
 */
#include "frontend/carsetdlg.h"

#include "frontend/gamehelp.h"
#include "platform/fs/dosfs.h"
#include "platform/ui/controls.h"
#include "platform/win/msgbox.h"
#include "resources/dialogs.h"
#include "resources/strings.h"
#include "sim/options.h"
#include "support/file.h"
#include "support/lib.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr size_t kMaxLine = 255;
constexpr size_t kMaxTyped = 260;
constexpr size_t kMaxDescription = 64 * 1024; // a description is a few lines; the rest is not read

std::string lowerCase(std::string text) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string carsFolder() { return std::string(libHomeDir()) + "\\CARS"; }
std::string setFolder(const std::string& set) { return carsFolder() + "\\" + set; }
std::string dataFile(const std::string& set) { return setFolder(set) + "\\" + set + ".dat"; }

bool readAll(const std::string& path, std::string& text, size_t limit) {
    const int fd = fsOpen(path, true);
    if (fd < 0) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // The last chunk can run past the limit, so the text is trimmed after the loop. A limit of
        // SIZE_MAX reads to the end of the file.
        if (text.size() >= limit) break;
    }
    ::close(fd);
    text.resize(std::min(text.size(), limit));
    return true;
}

// One write may take only part of the text, so the loop goes on from the bytes already done and
// repeats a call that a signal interrupted.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A copy that never replaces a file already there.
bool copyNew(const std::string& from, const std::string& to) {
    // The source is read before the target is created, so a source that cannot be opened leaves no
    // empty file behind.
    std::string bytes;
    if (!readAll(from, bytes, SIZE_MAX)) return false;
    const int fd = fsCreateNew(to);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    // A target that could not be written and flushed whole is removed again.
    if (!ok) fsDelete(to);
    return ok;
}

bool endsWithDat(const std::string& name) { return name.size() >= 4 && lowerCase(name.substr(name.size() - 4)) == ".dat"; }

} // namespace

std::vector<std::string> carSetNames() {
    std::vector<std::string> names;
    FsFindData entry;
    const int search = fsFindFirst(carsFolder() + "\\*.*", entry);
    if (search == 0) return names;
    do {
        // Lower case here lets FillList find the current set by plain comparison, since it
        // lower-cases the option as well.
        if (entry.isDirectory && entry.name != "." && entry.name != "..") names.push_back(lowerCase(entry.name));
    } while (fsFindNext(search, entry));
    fsFindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> carSetDescription(const std::string& set) {
    std::string text;
    std::vector<std::string> lines;
    if (!readAll(setFolder(set) + "\\DESCRIPT.TXT", text, kMaxDescription)) return lines;
    // Both "\r\n" and "\n" endings are accepted. A final line break adds no empty line:
    // "a\r\nb\r\n" gives "a" and "b", because start then equals the size.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

CarSetWrite carSetSaveDescription(const std::string& set, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Lengths are checked before any file is touched, so a refused description leaves the old
        // one in place.
        if (line.size() > kMaxLine) return CarSetWrite::lineTooLong;
        text += line + "\r\n";
    }
    const std::string path = setFolder(set) + "\\DESCRIPT.TXT";
    // The text goes to a temporary file in the same folder and is then renamed, so DESCRIPT.TXT is
    // not replaced until the new text is complete. The process number keeps two running programs
    // from using the same name.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".new";
    const int fd = fsCreateNew(temporary);
    if (fd < 0) return CarSetWrite::failed;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || fsRename(temporary, path) != 0) {
        fsDelete(temporary);
        return CarSetWrite::failed;
    }
    return CarSetWrite::written;
}

// Three answers: -1 when the set has no data file, 1 when that file is read-only, 0 when it can be
// written. Callers must not take the result as a plain bool.
int carSetReadOnly(const std::string& set) {
    std::string host;
    if (!fsResolve(dataFile(set), false, host)) return -1;
    return fsIsReadOnly(dataFile(set)) ? 1 : 0;
}

bool carSetSetReadOnly(const std::string& set, bool readOnly) {
    return carSetReadOnly(set) >= 0 && fsSetReadOnly(dataFile(set), readOnly) == 0;
}

bool carSetCopyNames(const std::string& typed, std::string& folder, std::string& data) {
    if (typed.empty() || typed.size() > kMaxTyped || !fileIsPlainName(typed)) return false;
    // The extension may be typed or left out: "fast" and "fast.dat" both give the folder "fast"
    // and the file "fast.dat". The case typed is kept, so "Fast.DAT" gives "Fast" and "Fast.DAT".
    if (endsWithDat(typed)) {
        folder = typed.substr(0, typed.size() - 4);
        data = typed;
    } else {
        folder = typed;
        data = typed + ".dat";
    }
    // Cutting the extension can leave no usable folder name: ".dat" leaves nothing and "..dat"
    // leaves ".".
    return !folder.empty() && folder != ".";
}

bool carSetDuplicate(const std::string& from, const std::string& typed) {
    std::string folder, data;
    if (!carSetCopyNames(typed, folder, data)) return false;
    const std::string to = carsFolder() + "\\" + folder;
    // The folder must be new; when it cannot be made, nothing is copied.
    if (fsMkdir(to) != 0) return false;
    bool ok = true;
    // The copy stands before "&& ok" so that it runs even after an earlier one failed. The set is
    // copied as far as possible and the result still tells of the failure.
    ok = copyNew(setFolder(from) + "\\drivers.txt", to + "\\drivers.txt") && ok;
    // drivers2.txt holds the player's own edits: a set may have none yet.
    std::string edits;
    if (fsResolve(setFolder(from) + "\\drivers2.txt", false, edits))
        ok = copyNew(setFolder(from) + "\\drivers2.txt", to + "\\drivers2.txt") && ok;
    ok = copyNew(dataFile(from), to + "\\" + data) && ok;
    fsSetReadOnly(to + "\\" + data, false);
    return ok;
}

// ---- PCarSetsDialog -------------------------------------------------------------

PCarSetsDialog::PCarSetsDialog(TWindow* parent, CarSetChange change)
    : TDialog(parent, *resDialog(22015)), change_(std::move(change)) {
    list_ = new TListBox(this, idList);
    description_ = new TMultiLineEdit(this, idDescription);
    readOnly_ = new TCheckBox(this, idReadOnly);
    BindNotify(idList, kNotifySelChange, [this] { EvSelChange(); });
    BindNotify(idDescription, kNotifyChange, [this] { descriptionChanged_ = true; });
    Bind(idDuplicate, [this] { CmDuplicate(); });
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21600); });
}

void PCarSetsDialog::SetupWindow() {
    FillList();
}

void PCarSetsDialog::FillList() {
    list_->ClearList();
    const std::vector<std::string> names = carSetNames();
    for (const std::string& name : names) list_->AddString(QString::fromLatin1(name));
    // The current set: option 19, kept lower-cased.
    const std::string current = lowerCase(getOptionText(0, OPT_CAR_SET));
    setOptionText(0, OPT_CAR_SET, current.c_str());
    const auto found = std::find(names.begin(), names.end(), current);
    // The list is filled in the order of names, so an index into names is also the list index. -1
    // means the stored set has no folder; the controls are then emptied and editing is off.
    current_ = found == names.end() ? -1 : static_cast<int>(found - names.begin());
    list_->SetSelIndex(current_);
    ShowSet();
    EnableEditing(current_ >= 0 && !change_.twoPlayer);
}

void PCarSetsDialog::EnableEditing(bool on) {
    static_cast<TControl*>(ChildWithId(IDOK))->EnableWindow(on);
    description_->EnableWindow(on);
}

void PCarSetsDialog::ShowSet() {
    QString text;
    bool readOnly = false;
    if (current_ >= 0) {
        const std::string set = list_->GetString(current_).toStdString();
        for (const std::string& line : carSetDescription(set))
            text += QString::fromLatin1(line.data(), static_cast<int>(line.size())) + "\n";
        // The loop ends each line with a break. Dropping the last one lets SaveSet split the text
        // back into the same lines, without an empty one at the end.
        if (text.endsWith('\n')) text.chop(1);
        readOnly = carSetReadOnly(set) == 1;
    }
    description_->SetText(text);
    readOnly_->SetCheck(readOnly);
    // Cleared after SetText, so that filling the field does not count as an edit by the user.
    descriptionChanged_ = false;
}

// Answers false when a line is longer than 255 characters; the callers then keep the set selected
// and the dialog open so that the user can shorten it.
bool PCarSetsDialog::SaveSet() {
    if (current_ < 0) return true;
    const std::string set = list_->GetString(current_).toStdString();
    if (descriptionChanged_) {
        std::vector<std::string> lines;
        for (const QString& line : description_->GetText().split('\n')) lines.push_back(line.toLatin1().toStdString());
        const CarSetWrite written = carSetSaveDescription(set, lines);
        if (written == CarSetWrite::lineTooLong) {
            winMessageBox({true, false, resStringLookup(idsCarSetLineTooLong), resStringLookup(idsGameTitle),
                           WinButtons::ok, WinIcon::warning});
            return false;
        }
        if (written == CarSetWrite::written) descriptionChanged_ = false;
    }
    // The read-only box is applied on each save, whether or not the description changed.
    carSetSetReadOnly(set, readOnly_->GetCheck());
    return true;
}

void PCarSetsDialog::EvSelChange() {
    const int selected = list_->GetSelIndex();
    // Without this, selecting the same set again would save and reload it for nothing.
    if (selected == current_) return;
    if (!SaveSet()) {
        list_->SetSelIndex(current_); // the old set stays until its description can be written
        return;
    }
    current_ = selected;
    ShowSet();
    EnableEditing(current_ >= 0 && !change_.twoPlayer);
}

void PCarSetsDialog::CmOk() {
    if (current_ < 0) return;
    const std::string chosen = list_->GetString(current_).toStdString();
    // Both sides are lower case, so this finds the set already in use. Its edits are saved, but
    // IDCANCEL tells the caller that no other set was chosen.
    if (chosen == lowerCase(getOptionText(0, OPT_CAR_SET))) {
        if (SaveSet()) EndDialog(IDCANCEL); // nothing to load again
        return;
    }
    // The restart question appears only when a phase callback is given and reports something other
    // than 0; any answer but Yes leaves the dialog open.
    if (change_.phase && change_.phase() != 0 &&
        winMessageBox({true, false, resStringLookup(idsCarSetRestart), resStringLookup(idsCarSetRestartCaption),
                       WinButtons::yesNo, WinIcon::question}) != winIdYes)
        return;
    if (change_.querySave && !change_.querySave()) return;
    if (change_.resetWeekend) change_.resetWeekend();
    if (!SaveSet()) return;
    // Reached only for a set other than the stored one, which IDOK reports to the caller.
    setOptionText(0, OPT_CAR_SET, chosen.c_str());
    EndDialog(IDOK);
}

void PCarSetsDialog::CmDuplicate() {
    if (current_ >= 0) PDuplicateCarSetDlg(this, list_->GetString(current_).toStdString()).Execute();
    // The folders are read again so that a new copy shows in the list.
    FillList();
}

// ---- PDuplicateCarSetDlg --------------------------------------------------------

PDuplicateCarSetDlg::PDuplicateCarSetDlg(TWindow* parent, std::string from)
    : TDialog(parent, *resDialog(22037)), from_(std::move(from)) {
    name_ = new TEdit(this, idName);
    Bind(kIdHelpButton, [] { gameHelp(HelpCommand::context, 21600); });
}

void PDuplicateCarSetDlg::CmOk() {
    std::string folder, data;
    const std::string typed = name_->GetText().toLatin1().toStdString();
    // A bad name keeps the dialog open for another try, whereas a copy that fails later is
    // reported and the dialog closes.
    if (!carSetCopyNames(typed, folder, data)) {
        winMessageBox({true, false, "\"" + typed + "\" is not a car set name: use a plain folder name.",
                       resStringLookup(idsGameTitle), WinButtons::ok, WinIcon::warning});
        return;
    }
    if (!carSetDuplicate(from_, typed))
        winMessageBox({true, false, "The car set " + from_ + " could not be copied whole to " + folder + ".",
                       resStringLookup(idsGameTitle), WinButtons::ok, WinIcon::warning});
    EndDialog(IDOK);
}
