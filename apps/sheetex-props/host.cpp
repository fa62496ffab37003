// The viewer's host: see host.h.
#include "apps/sheetex-props/host.h"

#include "propsheet/classid.h"

#include <dlfcn.h>

namespace {

// The selection as the shell offers it: a one-file drop list.
class Selection final : public IDataObject {
public:
    explicit Selection(std::string file) : file_(std::move(file)) {}
    // Gives out the object itself for the two interfaces it has, and sets the result to null for
    // others, as COM callers expect.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed because the object lives on the stack of addPagesFor: Release must not
    // delete it, and the pointer is good only during that call.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) override {
        // tymed is a set of bits, so a caller that accepts several media is served as long as
        // global memory is among them.
        if (format.format != CF_HDROP || !(format.tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
        *medium = comDropMedium({file_});
        return S_OK;
    }

private:
    std::string file_;
};

// The callback for AddPages. The LPARAM carries the address of the host's pages_, and a page put
// there is the host's to destroy.
bool acceptPage(HPROPSHEETPAGE page, LPARAM data) {
    reinterpret_cast<std::vector<HPROPSHEETPAGE>*>(data)->push_back(page);
    return true;
}

}  // namespace

// The pages go first: their code lies in the library, and the library is asked whether it may be
// unloaded only after they are gone. Without a clear S_OK it stays loaded.
SheetHost::~SheetHost() {
    for (HPROPSHEETPAGE page : pages_) DestroyPropertySheetPage(page);
    if (!library_) return;
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(library_, "DllCanUnloadNow"));
    if (canUnload && canUnload() == S_OK) dlclose(library_);
}

bool SheetHost::load(const std::string& library) {
    // RTLD_NOW resolves the library's symbols at once, so a missing one fails here with a message
    // and not at some later call.
    library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        error_ = library + ": " + (why ? why : "cannot be loaded");
        return false;
    }
    return true;
}

// Needs a successful load first. Each COM object obtained here is released before the return; only
// the pages stay, in pages_.
bool SheetHost::addPagesFor(const std::string& file) {
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library_, "DllGetClassObject"));
    if (!getClassObject) {
        error_ = "the library has no DllGetClassObject";
        return false;
    }
    IClassFactory* factory = nullptr;
    if (getClassObject(CLSID_SheetexPropSheet, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) {
        error_ = "the library does not offer the property-sheet extension";
        return false;
    }
    IShellExtInit* init = nullptr;
    const HRESULT made = factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init));
    factory->Release();
    if (made != S_OK) {
        error_ = "the extension cannot be made";
        return false;
    }
    Selection selection(file);
    IShellPropSheetExt* sheet = nullptr;
    // Initialize hands over the file before pages are asked for. If it fails, QueryInterface is
    // skipped and there is no sheet to release.
    bool ok = init->Initialize(nullptr, &selection, nullptr) == S_OK &&
              init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(&sheet)) == S_OK;
    if (ok) {
        // Pages accepted before a failure remain in pages_ and are destroyed with the host.
        ok = sheet->AddPages(acceptPage, reinterpret_cast<LPARAM>(&pages_)) == S_OK;
        sheet->Release();
    }
    init->Release();
    if (!ok) error_ = file + ": the extension gives no pages";
    return ok;
}

// Keeps a reference to the template, which must outlive this object. Controls with kStaticId share
// that one id, so they get no entry in the map.
TextDialog::TextDialog(const DialogTemplate& dialog) : dialog_(dialog) {
    for (int i = 0; i < dialog.controlCount; ++i) {
        const ControlTemplate& c = dialog.controls[i];
        if (c.id != kStaticId) items_[c.id] = {c.text, !c.hidden};
    }
}

void TextDialog::setItemText(int id, const char* text) {
    if (auto it = items_.find(id); it != items_.end()) it->second.text = text;
}

void TextDialog::showItem(int id, bool visible) {
    if (auto it = items_.find(id); it != items_.end()) it->second.visible = visible;
}

// Walks the controls in template order and carries a label over to the control right after it. A
// label "Name" followed by value control 101 holding "Anna" gives the line "  101 Name Anna".
std::string TextDialog::text() const {
    std::string out = std::string(dialog_.caption) + "\n";
    const char* label = nullptr;
    for (int i = 0; i < dialog_.controlCount; ++i) {
        const ControlTemplate& c = dialog_.controls[i];
        if (c.id == kStaticId) {
            // Another static control that is not a label clears the one remembered before it.
            label = c.kind == ControlKind::Label ? c.text : nullptr;
            continue;
        }
        // at() finds an entry for each control that gets here, as the constructor made one for
        // every id but kStaticId.
        const Item& item = items_.at(c.id);
        const bool value = c.kind == ControlKind::Value;
        // A visible value is listed even when empty; other controls need some text.
        if (item.visible && (value || !item.text.empty())) {
            out += "  " + std::to_string(c.id);
            if (value && label && *label) out += std::string(" ") + label;
            out += " " + item.text + "\n";
        }
        label = nullptr;
    }
    return out;
}
