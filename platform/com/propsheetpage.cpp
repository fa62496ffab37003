// Property-sheet pages: a page is its description's copy on the heap. The
// module's counter (PSP_USEREFPARENT) is raised when the page is made and
// dropped when it is destroyed, so a module knows when no page of its own
// is left; the release callback (PSP_USECALLBACK) lets the page free its
// parameter even when it was never shown.
#include "platform/com/propsheetpage.h"

struct PropSheetPage {
    PROPSHEETPAGEA description;
    const DialogTemplate* dialog;
};

HPROPSHEETPAGE CreatePropertySheetPageA(const PROPSHEETPAGEA* description) {
    if (!description || description->dwSize != sizeof(PROPSHEETPAGEA) || !description->hInstance ||
        !description->hInstance->dialog)
        return nullptr;
    const DialogTemplate* dialog = description->hInstance->dialog(description->pszTemplate);
    if (!dialog) return nullptr;
    auto* page = new PropSheetPage{*description, dialog};
    if ((page->description.dwFlags & PSP_USEREFPARENT) && page->description.pcRefParent)
        ++*page->description.pcRefParent;
    return page;
}

bool DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!page) return false;
    PROPSHEETPAGEA& d = page->description;
    if ((d.dwFlags & PSP_USECALLBACK) && d.pfnCallback) d.pfnCallback(nullptr, PSPCB_RELEASE, &d);
    if ((d.dwFlags & PSP_USEREFPARENT) && d.pcRefParent) --*d.pcRefParent;
    delete page;
    return true;
}

const DialogTemplate& comPageTemplate(HPROPSHEETPAGE page) {
    return *page->dialog;
}

intptr_t comPageInitDialog(HPROPSHEETPAGE page, HWND dialog) {
    if (!page->description.pfnDlgProc) return 0;
    return page->description.pfnDlgProc(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&page->description));
}

intptr_t comPageNotify(HPROPSHEETPAGE page, HWND dialog) {
    if (!page->description.pfnDlgProc) return 0;
    return page->description.pfnDlgProc(dialog, WM_NOTIFY, 0, 0);
}
