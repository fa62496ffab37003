// SERVER - the class factory and the extension object, with COM's rules:
// an object starts at one reference, is asked for the interface wanted and
// released once, and frees itself at count 0. The extension keeps the
// selected file's whole path (no length limit: a cut path would name some
// other file). Each page it adds carries its own record, freed once the
// page has filled its controls, or when a page that was never shown is
// destroyed (the release callback).
#include "propsheet/server.h"

#include "platform/com/propsheetpage.h"
#include "propsheet/classid.h"
#include "propsheet/pages.h"
#include "propsheet/sheetres.h"

#include <new>
#include <string>

namespace {

// Live factories, extensions and pages; the pages count through their
// reference counter, which points here.
int32_t objectCount = 0;

// --- The pages ---

SheetPage* pageData(const PROPSHEETPAGEA* description) {
    return reinterpret_cast<SheetPage*>(description->lParam);
}

intptr_t pageDialogProc(HWND dialog, uint32_t message, uintptr_t, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* description = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
        if (SheetPage* page = pageData(description)) {
            for (const auto& [id, text] : page->texts) dialog->setItemText(id, text.c_str());
            for (const auto& [id, visible] : page->shown) dialog->showItem(id, visible);
            delete page;
            description->lParam = 0;
        }
        return 1;
    }
    if (message == WM_NOTIFY) {
        dialog->setResult(0);
        return 1;
    }
    return 0;
}

uint32_t pageCallback(HWND, uint32_t message, PROPSHEETPAGEA* description) {
    if (message == PSPCB_RELEASE) {
        delete pageData(description);
        description->lParam = 0;
    }
    return 1;
}

// Makes the page and hands it to the shell; a page the shell refuses is
// destroyed, one that cannot be made is skipped.
void addPage(SheetPage page, LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    auto* record = new (std::nothrow) SheetPage(std::move(page));
    if (!record) return;
    PROPSHEETPAGEA description;
    description.dwFlags = PSP_USEREFPARENT | PSP_USECALLBACK;
    description.hInstance = sheetInstance();
    description.pszTemplate = record->dialog;
    description.pfnDlgProc = pageDialogProc;
    description.lParam = reinterpret_cast<LPARAM>(record);
    description.pfnCallback = pageCallback;
    description.pcRefParent = &objectCount;
    HPROPSHEETPAGE handle = CreatePropertySheetPageA(&description);
    if (!handle) {
        delete record;
        return;
    }
    if (!addPage(handle, data)) DestroyPropertySheetPage(handle);
}

// An object of the server: one reference when made, freed at 0, counted
// in the object count while it lives.
template <typename Interface>
class ServerObject : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ServerObject() { ++objectCount; }
    virtual ~ServerObject() { --objectCount; }

private:
    ULONG refs_ = 1;
};

// --- The extension ---

class Extension final : public ServerObject<IShellPropSheetExt> {
public:

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IShellPropSheetExt)
            *out = static_cast<IShellPropSheetExt*>(this);
        else if (iid == IID_IShellExtInit)
            *out = &init_;
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT AddPages(LPFNADDPROPSHEETPAGE add, LPARAM data) override {
        if (!add) return E_INVALIDARG;
        if (!selected_) return S_OK; // no file was taken: no pages
        for (SheetPage& page : sheetPagesForFile(path_)) addPage(std::move(page), add, data);
        return S_OK;
    }
    HRESULT ReplacePage(uint32_t, LPFNADDPROPSHEETPAGE, LPARAM) override { return E_FAIL; }

    HRESULT Initialize(IDataObject* data) {
        if (!data) return E_FAIL;
        const FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium;
        if (data->GetData(format, &medium) != S_OK) return E_FAIL;
        const auto drop = static_cast<HDROP>(medium.hGlobal);
        HRESULT result = E_FAIL;
        if (DragQueryFileA(drop, kDragQueryCount, nullptr, 0) == 1) {
            std::string path(DragQueryFileA(drop, 0, nullptr, 0), '\0');
            DragQueryFileA(drop, 0, path.data(), static_cast<uint32_t>(path.size() + 1));
            path_ = std::move(path);
            selected_ = true;
            result = S_OK;
        }
        ReleaseStgMedium(&medium);
        return result;
    }

private:
    // The second interface of the same object.
    struct Init final : IShellExtInit {
        explicit Init(Extension& owner) : owner(owner) {}
        HRESULT QueryInterface(const IID& iid, void** out) override { return owner.QueryInterface(iid, out); }
        ULONG AddRef() override { return owner.AddRef(); }
        ULONG Release() override { return owner.Release(); }
        HRESULT Initialize(const void*, IDataObject* data, void*) override { return owner.Initialize(data); }
        Extension& owner;
    };

    Init init_{*this};
    std::string path_;
    bool selected_ = false;
};

// --- The class factory ---

class Factory final : public ServerObject<IClassFactory> {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* extension = new (std::nothrow) Extension;
        if (!extension) return E_OUTOFMEMORY;
        const HRESULT result = extension->QueryInterface(iid, out);
        extension->Release();
        return result;
    }
    HRESULT LockServer(bool) override { return E_NOTIMPL; }
};

}  // namespace

HRESULT sheetGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!(clsid == CLSID_SheetexPropSheet)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Factory;
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, out);
    factory->Release();
    return result;
}

HRESULT sheetCanUnloadNow() {
    return objectCount != 0 ? S_FALSE : S_OK;
}

int32_t sheetObjectCount() {
    return objectCount;
}
