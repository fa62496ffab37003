// The game's string table: texts by the numeric ids the code uses.
#pragma once

enum StringId : int {
    idsGameTitle = 1000,
    idsLibraryInitFailed = 1018,
    idsDefaultSettings = 14107,
};

// The text of an id, or null when the table has none. The program registers
// this lookup with winRegisterStringTable at start-up.
const char* resStringLookup(int id);
