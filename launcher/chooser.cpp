/*
 * Builds the list of installed products for one launcher action and lets the user pick from it.
 * chooserEntries gathers entries from the registry first and then from the folders named in
 * CORVAN.INI, keeping those that qualify for the action. The dialog builds that list once in its
 * constructor; exec shows its messages and opens only when the list is usable, and choose stores
 * the picked entry before closing.
 */
#include "launcher/chooser.h"

#include "platform/fs/dosfs.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "updater/products.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {

// Registry names and values are read into buffers of 60 bytes; one that
// does not fit is dropped rather than cut (a cut folder would name another).
constexpr size_t kRegistryBuffer = 60;

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The text ends at the first NUL. A shorter value without one is taken whole, but 60 bytes with no
// NUL count as missing, so 59 characters is the longest text returned.
std::optional<std::string> registryText(const std::string& subKey, const char* name) {
    const auto bytes = winRegQueryValue(kRegistryRoot, subKey, name, kRegistryBuffer);
    if (!bytes) return std::nullopt;
    const auto end = std::find(bytes->begin(), bytes->end(), uint8_t(0));
    if (end == bytes->end() && bytes->size() == kRegistryBuffer) return std::nullopt; // no room for the NUL
    return std::string(bytes->begin(), end);
}

bool readable(const std::string& dosPath) {
    const int fd = fsOpen(dosPath, true);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Whether the product in folder qualifies for action (its CORVAN.INF read).
bool qualifies(int action, const std::string& folder) {
    const std::string inf = folder + "\\CORVAN.INF";
    // A missing entry reads as "none", and a product that writes None in any case is left out the
    // same way.
    if (action == kChooseWebPage)
        return upper(winGetPrivateProfileString("Ident", "WebPage", "none", 255, inf)) != "NONE";
    // The read-me must really open, under its given or default name, so the list offers no product
    // whose read-me is missing.
    if (action == kChooseReadme)
        return readable(folder + "\\" + winGetPrivateProfileString("Ident", "Readme", "readme.txt", 255, inf));
    return true;
}

void addRegistered(int action, ChooserList& list) {
    std::string name;
    for (size_t i = 0;; ++i) {
        const WinRegEnum got = winRegEnumKey(kRegistryRoot, kProductKey, i, kRegistryBuffer, name);
        if (got == WinRegEnum::noMoreItems) return;
        // The index still advances, so one overlong key name is skipped without ending the walk.
        if (got == WinRegEnum::nameTooLong) continue;
        const std::string key = std::string(kProductKey) + "\\" + name;
        const auto title = registryText(key, "Full Name");
        const auto folder = registryText(key, "Directory");
        // Both values are needed: the title is what the list shows, the folder what the caller
        // gets back.
        if (title && folder && qualifies(action, *folder)) list.entries.push_back({*title, *folder});
    }
}

void addFromFolders(int action, ChooserList& list) {
    // The key names in this section are themselves the parent folders; each is searched one level
    // deep.
    for (const std::string& parent : winGetPrivateProfileKeys("CorvanDirs", 2600, "CORVAN.INI")) {
        FsFindData entry;
        const int search = fsFindFirst(parent + "\\*.*", entry);
        for (bool more = search != 0; more; more = fsFindNext(search, entry)) {
            // Every continue in this loop still runs fsFindNext, so a skipped entry cannot stall
            // the search.
            if (!entry.isDirectory || entry.name == "." || entry.name == "..") continue;
            const std::string folder = parent + "\\" + entry.name;
            const std::string language = folder + "\\LANGUAGE.INF";
            if (!readable(folder + "\\CORVAN.INF") || !readable(language)) continue;
            const std::string title =
                winGetPrivateProfileString("Ident", "Title", "Unidentified Corvan Product", 255, language);
            const std::string dirName = winGetPrivateProfileString("Ident", "DirName", "", 255, language);
            // For removal the product's DirName must occur somewhere in the path, ignoring case:
            // TORVA fits C:\CORVAN\Torva but not C:\CORVAN\OLD. A missing DirName is empty, is
            // found at position 0 and so passes.
            if (action == kChooseUninstall && upper(language).find(upper(dirName)) == std::string::npos) continue;
            // Titles are compared without case. Registered products were added earlier, so their
            // entry wins over a folder with the same title.
            const bool listed = std::any_of(list.entries.begin(), list.entries.end(),
                                            [&](const ChooserEntry& e) { return upper(e.title) == upper(title); });
            if (!listed && qualifies(action, folder)) list.entries.push_back({title, folder});
        }
        if (search) fsFindClose(search);
    }
}

} // namespace

std::string chooserPrompt(int action) {
    switch (action) {
    case kChooseUninstall: return "These products were found on your system.\nSelect the product to remove below.";
    case kChooseWebPage: return "Select the webpage to visit.";
    case kChooseReadme:
        return "These products were found on your system.\nSelect the product readme you wish to view.";
    default: return "These products were found on your system.\nSelect the product to work with below.";
    }
}

ChooserList chooserEntries(int action, const std::string& webAddress) {
    ChooserList list;
    // Comes first and carries the address itself as its data, which is how the web action tells it
    // from a product folder.
    if (action == kChooseWebPage) list.entries.push_back({"The Corvan Web Site", webAddress});
    const WinRegCreate key = winRegCreateKey(kRegistryRoot, kProductKey);
    bool counted = key == WinRegCreate::opened;
    // A failure is only noted; the folders are still searched and may yet fill the list.
    if (key == WinRegCreate::failed) list.messages.push_back("Create key failed!");
    if (key == WinRegCreate::opened) addRegistered(action, list);
    addFromFolders(action, list);
    // With the key opened, any entry will do, even the publisher's alone. Otherwise that entry
    // does not count: a web page list holding only it has size 1, and 1 > 1 is false, so the list
    // is unusable.
    list.usable = counted ? !list.entries.empty() : list.entries.size() > (action == kChooseWebPage ? 1u : 0u);
    if (!list.usable)
        list.messages.push_back(action == kChooseReadme ? "No installed product with a README found!"
                                                        : "No Corvan products found!");
    return list;
}

CProductChooserDlg::CProductChooserDlg(int action, const std::string& webAddress, QWidget* parent)
    : QDialog(parent), list_(chooserEntries(action, webAddress)), box_(new QListWidget(this)) {
    setWindowTitle("Installed Corvan Products");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(chooserPrompt(action)), this));
    layout->addWidget(box_);
    // Added in list order and left unsorted, because choose uses the row number as an index into
    // the entries.
    for (const ChooserEntry& entry : list_.entries) box_->addItem(QString::fromStdString(entry.title));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    // With nothing selected the row is -1, which choose ignores, so OK then leaves the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(box_->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { choose(box_->row(item)); });
}

int CProductChooserDlg::exec() {
    // Messages come before the usability check, so an unusable list explains itself and then
    // answers Rejected without the dialog appearing.
    for (const std::string& message : list_.messages)
        winMessageBox({true, false, message, "Corvan Utilities", WinButtons::ok, WinIcon::none});
    if (!list_.usable) return QDialog::Rejected;
    return QDialog::exec();
}

void CProductChooserDlg::choose(int row) {
    if (row < 0 || size_t(row) >= list_.entries.size()) return;
    // Both values are copied before accept, so they are in place by the time exec returns.
    result_ = list_.entries[size_t(row)].data;
    title_ = list_.entries[size_t(row)].title;
    accept();
}
