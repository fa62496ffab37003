// WIN - string tables. platform/ knows no texts of its own: the program
// registers the lookup of its resource table at start-up.
#include "platform/win/strings.h"

#include <cstring>

namespace {
WinStringLookup table = nullptr;
}

void winRegisterStringTable(WinStringLookup lookup) {
    table = lookup;
}

int winLoadString(int id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const char* text = table ? table(id) : nullptr;
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
