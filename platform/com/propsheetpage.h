// Property-sheet pages as the common controls make them for a shell
// extension: a page description (dialog template by id in a module, a
// dialog procedure, the page's parameter, a release callback and the
// reference counter of its module), CreatePropertySheetPageA and
// DestroyPropertySheetPage. A page is a heap object owned by whoever holds
// its handle; while it lives, the counter it was given is one higher.
//
// The host side: a page's dialog template, and its dialog procedure run on
// a host's dialog (anything that sets a control's text and shows or hides
// it by id: a Qt page, or a plain record for text output and tests). One
// thread, the host's user-interface thread.
#pragma once

#include "platform/com/com.h"

#include <cstdint>

// --- Dialog templates, as a module holds them ---

enum class ControlKind : uint8_t {
    Label,    // plain static text (id kStaticId unless a page sets it)
    Value,    // a sunken static that a page fills
    Group,    // a group box with its caption
};
inline constexpr int kStaticId = -1;

struct ControlTemplate {
    ControlKind kind;
    int id;
    const char* text;
    int16_t x, y, width, height; // dialog units
    bool hidden = false;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int16_t width, height; // dialog units
    const ControlTemplate* controls;
    int controlCount;
};

// A module instance: how a host finds a module's resources by id.
struct ModuleResources {
    const DialogTemplate* (*dialog)(int id); // null when the module has none
};
using HINSTANCE = const ModuleResources*;

// --- The dialog a page's procedure fills ---

struct ComDialog {
    virtual void setItemText(int id, const char* text) = 0;
    virtual void showItem(int id, bool visible) = 0;
    virtual void setResult(intptr_t result) = 0;

protected:
    ~ComDialog() = default;
};
using HWND = ComDialog*;

inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
using DLGPROC = intptr_t (*)(HWND dialog, uint32_t message, uintptr_t wParam, LPARAM lParam);

// --- Page descriptions and pages ---

inline constexpr uint32_t PSP_USEREFPARENT = 0x0040;
inline constexpr uint32_t PSP_USECALLBACK = 0x0080;
inline constexpr uint32_t PSPCB_RELEASE = 1;

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACK = uint32_t (*)(HWND dialog, uint32_t message, PROPSHEETPAGEA* page);

struct PROPSHEETPAGEA {
    uint32_t dwSize = sizeof(PROPSHEETPAGEA);
    uint32_t dwFlags = 0;
    HINSTANCE hInstance = nullptr;
    int pszTemplate = 0; // the dialog resource id
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;
    LPFNPSPCALLBACK pfnCallback = nullptr; // with PSP_USECALLBACK: PSPCB_RELEASE on destruction
    int32_t* pcRefParent = nullptr;        // with PSP_USEREFPARENT: one higher while the page lives
};

// A copy of the description as a live page; null for a description of the
// wrong size, without a module, or whose template the module lacks.
HPROPSHEETPAGE CreatePropertySheetPageA(const PROPSHEETPAGEA* description);
// Calls the release callback, drops the counter and frees the page.
bool DestroyPropertySheetPage(HPROPSHEETPAGE page);

// The host's side of a page.
const DialogTemplate& comPageTemplate(HPROPSHEETPAGE page);
// Sends WM_INITDIALOG (the parameter: the page's own description) to the
// page's dialog procedure on dialog; its answer.
intptr_t comPageInitDialog(HPROPSHEETPAGE page, HWND dialog);
// Sends WM_NOTIFY (as the sheet does on Apply or OK); the procedure's answer.
intptr_t comPageNotify(HPROPSHEETPAGE page, HWND dialog);
