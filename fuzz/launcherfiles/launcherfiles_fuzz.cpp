// A product's CORVAN.INF as the launcher reads it: a read-me name taken is
// one plain file name that stays in the product folder, an address taken is
// http or https, and both come back the same through the profile writer.
#include "launcher/actions.h"
#include "platform/win/profile.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string inf(reinterpret_cast<const char*>(data), size);
    const std::string readme = winProfileString(inf, "Ident", "Readme", "readme.txt", 255);
    if (launcherPlainFileName(readme) &&
        (readme == ".." || readme.find_first_of("\\/:") != std::string::npos || readme.empty()))
        std::abort();
    const std::string address = winProfileString(inf, "Ident", "WebPage", "none", 255);
    if (launcherWebAddress(address)) {
        std::string scheme = address.substr(0, address.find("://"));
        for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http" && scheme != "https") std::abort();
    }
    for (const auto& [key, value] : {std::pair{"Readme", readme}, std::pair{"WebPage", address}}) {
        if (value.find_first_of("\r\n") != std::string::npos) continue;
        const std::string written = winProfileWithValue(inf, "Ident", key, value);
        if (winProfileString(written, "Ident", key, "", 255) != value) std::abort();
    }
    return 0;
}
