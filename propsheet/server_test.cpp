// The server's COM rules: the class id, the interfaces each object answers,
// the selection, and the lifetimes that decide when the library may go.
#include "propsheet/server.h"

#include "platform/com/propsheetpage.h"
#include "propsheet/classid.h"
#include "propsheet/sheet_testing.h"

#include <gtest/gtest.h>

namespace {

// A shell's selection of files, as a data object.
class Selection final : public IDataObject {
public:
    // With hasDrop false the object refuses the file list, as a selection that is not made of
    // files would.
    explicit Selection(std::vector<std::string> files, bool hasDrop = true) : files_(std::move(files)), drop_(hasDrop) {}
    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the tests keep this object on the stack: a Release must not
    // delete it, and it has to outlive the calls that use it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) override {
        // CF_HDROP in global memory is the one format the extension's Initialize asks for.
        if (!drop_ || format.format != CF_HDROP || format.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
        *medium = comDropMedium(files_);
        // Counts successful calls, so a test can tell that the selection was fetched once.
        ++handedOut;
        return S_OK;
    }
    int handedOut = 0;

private:
    std::vector<std::string> files_;
    bool drop_;
};

// The caller owns the one reference left: a new factory starts at 1, QueryInterface makes it 2,
// and sheetGetClassObject releases its own.
IClassFactory* factory() {
    IClassFactory* f = nullptr;
    EXPECT_EQ(sheetGetClassObject(CLSID_SheetexPropSheet, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
}

// The pointer returned is to the inner Init object, whose AddRef and Release go to the extension,
// so releasing it releases the extension.
IShellExtInit* extension(IClassFactory* f) {
    IShellExtInit* init = nullptr;
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
    return init;
}

// This adds a reference: the caller must release both init and the result before the extension
// goes.
IShellPropSheetExt* sheetOf(IShellExtInit* init) {
    IShellPropSheetExt* sheet = nullptr;
    EXPECT_EQ(init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(&sheet)), S_OK);
    return sheet;
}

// Plays the shell's side of AddPages, with its own address passed as the LPARAM. Pages it accepts
// belong to the test, which must destroy them; a refused page is destroyed by the server.
struct Shell {
    std::vector<HPROPSHEETPAGE> pages;
    int refuseFrom = 1000; // pages from this one on are refused
    int offered = 0;
    static bool add(HPROPSHEETPAGE page, LPARAM data) {
        auto* shell = reinterpret_cast<Shell*>(data);
        // The count goes up even for a refused page. With refuseFrom at 1, page 0 is taken, page 1
        // is refused, and offered ends at 2.
        if (shell->offered++ >= shell->refuseFrom) return false;
        shell->pages.push_back(page);
        return true;
    }
};

TEST(SheetServer, OffersOnlyItsClass) {
    const CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // A non-null start value shows that the failing call itself cleared the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(sheetGetClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    // The class matches here, so a factory is made, refuses the interface and is freed by the
    // release that follows; the count of 0 below confirms it.
    EXPECT_EQ(sheetGetClassObject(CLSID_SheetexPropSheet, IID_IShellExtInit, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sheetObjectCount(), 0);
}

TEST(SheetServer, InterfacesOfTheFactoryAndTheExtension) {
    IClassFactory* f = factory();
    void* out = nullptr;
    EXPECT_EQ(f->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, f);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(f->QueryInterface(IID_IShellExtInit, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f->LockServer(true), E_NOTIMPL);
    // The server only compares outer with null and never calls through it, so the address of an
    // int will do.
    int outer = 0;
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(f->CreateInstance(reinterpret_cast<IUnknown*>(&outer), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // An extension is made before it refuses this interface, and CreateInstance's own Release then
    // frees it.
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    IShellExtInit* init = extension(f);
    IShellPropSheetExt* sheet = sheetOf(init);
    void* unknown = nullptr;
    EXPECT_EQ(init->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, sheet); // one identity: the first interface
    static_cast<IUnknown*>(unknown)->Release();
    void* initAgain = nullptr;
    EXPECT_EQ(sheet->QueryInterface(IID_IShellExtInit, &initAgain), S_OK);
    EXPECT_EQ(initAgain, init);
    EXPECT_EQ(sheet->ReplacePage(0, Shell::add, 0), E_FAIL);
    // Three references are held, by init, sheet and initAgain. They fall 2, 1, 0 whichever
    // interface is released, since both share one counter.
    EXPECT_EQ(init->Release(), 2u);
    EXPECT_EQ(sheet->Release(), 1u);
    EXPECT_EQ(static_cast<IUnknown*>(initAgain)->Release(), 0u);
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(sheetObjectCount(), 0);
}

using SheetServerFiles = SheetFiles;

TEST_F(SheetServerFiles, InitializeTakesExactlyOneFile) {
    const std::string file = write("game.rac", savedGameBytes(makeBlock(1, 8, 5)));
    IClassFactory* f = factory();
    // Only a drop of exactly one file is taken; two files, an empty list and an object without a
    // file list all fail.
    const struct {
        std::vector<std::string> files;
        bool drop;
        HRESULT result;
    } cases[] = {
        {{file}, true, S_OK}, {{file, file}, true, E_FAIL}, {{}, true, E_FAIL}, {{file}, false, E_FAIL},
    };
    for (const auto& c : cases) {
        IShellExtInit* init = extension(f);
        Selection selection(c.files, c.drop);
        EXPECT_EQ(init->Initialize(nullptr, &selection, nullptr), c.result) << c.files.size();
        IShellPropSheetExt* sheet = sheetOf(init);
        Shell shell;
        // The file is read here, not in Initialize, and S_OK comes back even when no file was
        // taken.
        EXPECT_EQ(sheet->AddPages(Shell::add, reinterpret_cast<LPARAM>(&shell)), S_OK);
        // Without a file taken there are no pages.
        ASSERT_EQ(shell.pages.size(), c.result == S_OK ? 1u : 0u);
        if (c.result == S_OK) {
            EXPECT_EQ(comPageTemplate(shell.pages[0]).id, 104);
        }
        // Pages count as live objects, so one left undestroyed would break the final check for 0.
        for (HPROPSHEETPAGE page : shell.pages) DestroyPropertySheetPage(page);
        sheet->Release();
        init->Release();
    }
    IShellExtInit* init = extension(f);
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_FAIL);
    init->Release();
    f->Release();
    EXPECT_EQ(sheetObjectCount(), 0);
}

// What the sheet's text dialog records of a page.
struct Record final : ComDialog {
    std::map<int, std::string> texts;
    std::map<int, bool> shown;
    // Starts at -1 so that the 0 set in answer to a notification differs from no answer.
    intptr_t result = -1;
    void setItemText(int id, const char* text) override { texts[id] = text; }
    void showItem(int id, bool visible) override { shown[id] = visible; }
    void setResult(intptr_t r) override { result = r; }
};

TEST_F(SheetServerFiles, LifetimesDecideWhenTheLibraryMayGo) {
    const std::string file = write("season.cmp", savedGameBytes(makeBlock(2, 5, 5)));
    EXPECT_EQ(sheetCanUnloadNow(), S_OK);
    IClassFactory* f = factory();
    // Checks the count and the unload answer together, as the second must follow from the first.
    const auto step = [](int count) {
        EXPECT_EQ(sheetObjectCount(), count);
        EXPECT_EQ(sheetCanUnloadNow(), count == 0 ? S_OK : S_FALSE);
    };
    step(1);
    IShellExtInit* init = extension(f);
    step(2);
    Selection selection({file});
    ASSERT_EQ(init->Initialize(nullptr, &selection, nullptr), S_OK);
    IShellPropSheetExt* sheet = sheetOf(init);
    Shell shell;
    ASSERT_EQ(sheet->AddPages(Shell::add, reinterpret_cast<LPARAM>(&shell)), S_OK);
    ASSERT_EQ(shell.pages.size(), 2u);
    // Factory, extension and two season pages make 4.
    step(4);
    sheet->Release();
    init->Release();
    // The extension needed both releases to go, and its pages outlive it: the factory and two
    // pages are left.
    step(3);
    f->Release();
    step(2);

    Record shown;
    EXPECT_EQ(comPageInitDialog(shell.pages[0], &shown), 1);
    EXPECT_EQ(shown.texts.at(2000), "Championship Season");
    EXPECT_EQ(shown.texts.at(2001), "Resume Warmup");
    EXPECT_EQ(comPageNotify(shell.pages[0], &shown), 1);
    EXPECT_EQ(shown.result, 0);
    // The page's record was freed once it had filled the controls.
    Record again;
    // The first call set the page's lParam to 0, so a second one finds no record and fills
    // nothing.
    comPageInitDialog(shell.pages[0], &again);
    EXPECT_TRUE(again.texts.empty());

    // The record is already gone, so the release callback deletes a null pointer, which does
    // nothing.
    DestroyPropertySheetPage(shell.pages[0]);
    step(1);
    DestroyPropertySheetPage(shell.pages[1]); // never shown: its record goes with it
    step(0);
}

TEST_F(SheetServerFiles, ARefusedPageIsDestroyedAndReleased) {
    const std::string file = write("season.cmp", savedGameBytes(makeBlock(2, 8, 5)));
    IClassFactory* f = factory();
    IShellExtInit* init = extension(f);
    Selection selection({file});
    ASSERT_EQ(init->Initialize(nullptr, &selection, nullptr), S_OK);
    EXPECT_EQ(selection.handedOut, 1);
    IShellPropSheetExt* sheet = sheetOf(init);
    Shell shell;
    // A season file yields two pages, so this accepts the first and refuses the second.
    shell.refuseFrom = 1;
    // A refusal by the shell does not reach the result: AddPages still returns S_OK.
    ASSERT_EQ(sheet->AddPages(Shell::add, reinterpret_cast<LPARAM>(&shell)), S_OK);
    EXPECT_EQ(shell.offered, 2);
    ASSERT_EQ(shell.pages.size(), 1u);
    EXPECT_EQ(comPageTemplate(shell.pages[0]).id, 104);
    sheet->Release();
    init->Release();
    f->Release();
    EXPECT_EQ(sheetObjectCount(), 1); // the accepted page only
    DestroyPropertySheetPage(shell.pages[0]);
    EXPECT_EQ(sheetCanUnloadNow(), S_OK);
}

}  // namespace
