// WIN.INI text: whatever it holds, a key is found or not without reading
// past the text, and a key the text does not name gives the fallback.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    winProfileInt(text, "Windows", "KeyboardDelay", 2);
    if (winProfileInt(text, "Windows", "A key no line names", -7) != -7 &&
        text.find('=') == std::string_view::npos)
        std::abort();
    return 0;
}
