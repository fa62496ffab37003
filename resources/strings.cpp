// The game's string table as data: texts by id, looked up by the message boxes
// and window titles.
#include "resources/strings.h"

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry table[] = {
    {idsGameTitle, "ZOLT Zaruzu"},
    {idsLibraryInitFailed, "The library system could not be initialized."},
    {idsDefaultSettings, "Default Settings"},
};

} // namespace

const char* resStringLookup(int id) {
    for (const Entry& e : table)
        if (e.id == id) return e.text;
    return nullptr;
}
