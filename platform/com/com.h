// The few COM shapes an in-process shell extension meets: result codes,
// class and interface ids, IUnknown, IClassFactory, a data object that hands
// out a dropped-file list (CF_HDROP), IShellExtInit and IShellPropSheetExt.
// Our own small declarations with the calling shapes the extension and its
// host use; nothing here knows the pages or the game. Reference counting
// is the caller's business, exactly as in COM: no smart pointers cross the
// interfaces, so a host loaded from a shared library sees plain vtables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using HRESULT = int32_t;
using ULONG = uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);

// A 16-byte class or interface id.
struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
extern const IID IID_IDataObject;
extern const IID IID_IShellExtInit;
extern const IID IID_IShellPropSheetExt;

struct IUnknown {
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// --- The data object and its dropped-file list ---

inline constexpr uint16_t CF_HDROP = 15;
inline constexpr uint32_t DVASPECT_CONTENT = 1;
inline constexpr uint32_t TYMED_HGLOBAL = 1;

struct FORMATETC {
    uint16_t format;
    void* target;
    uint32_t aspect;
    int32_t index; // -1: all pages
    uint32_t tymed;
};

// A storage medium: the data (for CF_HDROP an HDROP) and how to free it.
struct STGMEDIUM {
    uint32_t tymed = 0;
    void* hGlobal = nullptr;
    void (*release)(void* hGlobal) = nullptr;
};
void ReleaseStgMedium(STGMEDIUM* medium);

struct IDataObject : IUnknown {
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) = 0;

protected:
    ~IDataObject() = default;
};

// The dropped-file list: an opaque handle with the query of DragQueryFile.
struct DropList;
using HDROP = DropList*;
inline constexpr uint32_t kDragQueryCount = 0xFFFFFFFFu;
// With index kDragQueryCount: the number of files. Otherwise the length of
// file index's path (0 past the end); with a buffer of size bytes it also
// copies the path, cut to size - 1 and terminated (the caller asks for the
// length first when it must not cut).
uint32_t DragQueryFileA(HDROP drop, uint32_t index, char* buffer, uint32_t size);
// The medium of a file list as a data object hands it out (the shell's
// side); ReleaseStgMedium frees it.
STGMEDIUM comDropMedium(const std::vector<std::string>& files);

// --- Shell extension interfaces ---

struct PropSheetPage;
using HPROPSHEETPAGE = PropSheetPage*;
using LPARAM = intptr_t;
// The host's callback for each page; false refuses the page, which stays
// the extension's to destroy.
using LPFNADDPROPSHEETPAGE = bool (*)(HPROPSHEETPAGE page, LPARAM data);

struct IShellExtInit : IUnknown {
    virtual HRESULT Initialize(const void* folder, IDataObject* data, void* registryKey) = 0;

protected:
    ~IShellExtInit() = default;
};

struct IShellPropSheetExt : IUnknown {
    virtual HRESULT AddPages(LPFNADDPROPSHEETPAGE addPage, LPARAM data) = 0;
    virtual HRESULT ReplacePage(uint32_t pageId, LPFNADDPROPSHEETPAGE replacePage, LPARAM data) = 0;

protected:
    ~IShellPropSheetExt() = default;
};

// The shared library's entry points as the host finds them by name.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
