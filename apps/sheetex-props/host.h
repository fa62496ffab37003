// The viewer's side of the shell extension: it loads the library the way a
// desktop shell does (dlopen, DllGetClassObject, the factory, Initialize
// with a one-file drop list, AddPages), keeps the pages it accepted, and
// unloads the library once the pages are destroyed and DllCanUnloadNow
// agrees. Also the plain record of a page's controls that the text output
// fills through the page's dialog procedure.
#pragma once

#include "platform/com/propsheetpage.h"

#include <map>
#include <string>
#include <vector>

class SheetHost {
public:
    SheetHost() = default;
    SheetHost(const SheetHost&) = delete;
    SheetHost& operator=(const SheetHost&) = delete;
    ~SheetHost();

    // Loads the library; false with error set.
    bool load(const std::string& library);
    // Asks the extension for the pages of file; false with error set.
    bool addPagesFor(const std::string& file);
    const std::vector<HPROPSHEETPAGE>& pages() const { return pages_; }
    const std::string& error() const { return error_; }

private:
    void* library_ = nullptr;
    std::vector<HPROPSHEETPAGE> pages_;
    std::string error_;
};

// A page's controls as its template makes them and its procedure fills them.
class TextDialog final : public ComDialog {
public:
    explicit TextDialog(const DialogTemplate& dialog);
    void setItemText(int id, const char* text) override;
    void showItem(int id, bool visible) override;
    void setResult(intptr_t) override {}
    // The caption, then one line per shown control with an id: the id, the
    // label before it (for a value), and its text.
    std::string text() const;

private:
    struct Item {
        std::string text;
        bool visible;
    };
    const DialogTemplate& dialog_;
    std::map<int, Item> items_;
};
