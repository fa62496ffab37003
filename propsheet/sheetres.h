// SHEETRES - the library's own resources: the five page dialogs (101-105)
// with their control ids, and its string table. Looked up by id; the
// library's module instance hands the dialogs to the host.
#pragma once

#include "platform/com/propsheetpage.h"

enum SheetDialogId : int {
    kDlgControlSettings = 101,
    kDlgBogusFile = 102,
    kDlgGarageSettings = 103,
    kDlgGameInfo = 104,
    kDlgSeason = 105,
};

// The dialog of that id, or null.
const DialogTemplate* sheetDialog(int id);
// The string of that id, or null when the table has none.
const char* sheetString(int id);
// The library's module instance.
HINSTANCE sheetInstance();
