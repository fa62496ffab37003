// Version information of the game's program file: numeric versions and named strings.
#include "resources/version.h"

#include <cstring>

namespace {

constexpr ui::VersionString kStrings[] = {
    {"CompanyName", "Corvan Works"},
    {"FileDescription", "ZOLT Zaruzu for Windows"},
    {"FileVersion", "1.0.1"},
    {"InternalName", "torva"},
    {"LegalCopyright", "Copyright \xC2\xA9 Corvan Works. All rights reserved."},
    {"OriginalFilename", "torva.exe"},
    {"ProductName", "ZOLT Zaruzu"},
    {"ProductVersion", "1.0.1"},
};

// US English, Windows Latin-1 code page.
constexpr ui::VersionInfo kVersion{{1, 0, 1, 0}, {1, 0, 1, 0}, 0x0409, 0x04E4, kStrings};

} // namespace

const ui::VersionInfo& resVersionInfo() {
    return kVersion;
}

const char* resVersionString(const ui::VersionInfo& info, const char* name) {
    for (const ui::VersionString& s : info.strings) {
        if (std::strcmp(s.name, name) == 0) return s.value;
    }
    return nullptr;
}
