// RESOURCES - the game's string table as data.
#include "resources/strings.h"

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry table[] = {
    {idsGameTitle, "Torva"},
    {idsLibraryInitFailed, "The library system could not be initialized."},
};

} // namespace

const char* resStringLookup(int id) {
    for (const Entry& e : table)
        if (e.id == id) return e.text;
    return nullptr;
}
