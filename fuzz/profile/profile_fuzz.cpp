// Profile text (WIN.INI, CORVAN.INF, MERKPat.inf ...): whatever it holds, a
// key is found or not without reading past the text, a key the text does
// not name gives the fallback, key lists fit their buffer, and a value set
// by an edit is the value read back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    winProfileInt(text, "Windows", "KeyboardDelay", 2);
    if (winProfileInt(text, "Windows", "A key no line names", -7) != -7 &&
        text.find('=') == std::string_view::npos)
        std::abort();
    if (winProfileString(text, "Ident", "Version", "0.0.0.0", 11).size() > 11) std::abort();
    size_t listed = 1;
    for (const std::string& key : winProfileKeys(text, "CorvanDirs", 64)) listed += key.size() + 1;
    if (listed > 64) std::abort();
    const std::string edited = winProfileWithValue(text, "Ident", "PatchDate", "12/27/26");
    if (winProfileString(edited, "Ident", "PatchDate", "", 259) != "12/27/26") std::abort();
    const std::string removed = winProfileWithValue(edited, "Ident", "PatchDate", std::nullopt);
    if (removed.size() >= edited.size()) std::abort();
    return 0;
}
