// PAGES - what each property page shows, as data: the dialog it is made
// from and, by control id, the texts it sets and the controls it shows or
// hides. Pure functions of the records the readers return; the page's
// dialog procedure, the viewer's text output and the tests use the same
// pages. Every value from a file is bounded here: an index outside its
// table gives "???" or an empty line, a count is kept within its table.
#pragma once

#include "propsheet/readers.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SheetPage {
    int dialog = 0;
    std::map<int, std::string> texts;
    std::map<int, bool> shown;
};

SheetPage sheetGameInfoPage(const SheetBlock& block);
SheetPage sheetSeasonPage(const SheetBlock& block);
SheetPage sheetGaragePage(const SheetSetup& setup);
SheetPage sheetControlsPage(const SheetControls& controls);
// The Bogus File page with string textId.
SheetPage sheetBogusPage(int textId);

// One control binding of the controls record: 20 bytes of five words.
struct SheetBinding {
    int32_t kind, joystick, axisOrButton, firstKey, secondKey;
};
SheetBinding sheetBindingAt(const SheetControls& controls, int index);
std::string sheetBindingText(const SheetBinding& binding);

// The pages for the file at path, in the order they are added: by its kind,
// or one Bogus File page when it is unknown or cannot be read.
std::vector<SheetPage> sheetPagesForFile(const std::string& path);
