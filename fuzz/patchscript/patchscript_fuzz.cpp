// A patch script's [Files] entries: every entry taken names a source inside
// the patch folder (relative, no ".." part) and a destination.
#include "platform/win/profile.h"
#include "updater/patch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool climbs(const std::string& path) {
    return ("\\" + path + "\\").find("\\..\\") != std::string::npos ||
           ("/" + path + "/").find("/../") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    for (int n = 1; n < 64; ++n) {
        const std::string entry = winProfileString(script, "Files", "File" + std::to_string(n), "", 259);
        if (entry.empty()) break;
        std::string source, destination;
        if (!splitPatchEntry(entry, source, destination)) continue;
        if (source.empty() || destination.empty() || source[0] == '\\' || source[0] == '/' ||
            source.find(':') != std::string::npos)
            std::abort();
        std::string unified = source;
        for (char& c : unified)
            if (c == '/') c = '\\';
        if (climbs(unified)) std::abort();
    }
    return 0;
}
