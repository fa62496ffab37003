// SERVER - the in-process server: one class, the property-sheet extension,
// made by its class factory. The shell asks the factory for an extension,
// tells it the selected file (IShellExtInit) and asks for its pages
// (IShellPropSheetExt); then it releases both, and the pages keep the
// library loaded until they are destroyed. The object count is the number
// of live factories, extensions and pages; the library may be unloaded
// when it is 0. One thread: the shell's.
#pragma once

#include "platform/com/com.h"

// The library's exports (sheetex_main.cpp gives them their C names).
HRESULT sheetGetClassObject(const CLSID& clsid, const IID& iid, void** out);
HRESULT sheetCanUnloadNow();

// The number of live objects and pages.
int32_t sheetObjectCount();
