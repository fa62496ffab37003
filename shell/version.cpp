// The version reader. A program's version block holds its translations and,
// for each, a table of named strings; the reader takes the first
// translation (stored code page high, language low), swaps its halves so it
// prints as language then code page, and asks for each value by the path
// "\StringFileInfo\<8 hex digits>\<name>". A block without a translation is
// treated as none. No state beyond the object; any thread.
#include "shell/version.h"

#include "resources/version.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kTranslationPath[] = "\\VarFileInfo\\Translation";
constexpr char kStringPrefix[] = "\\StringFileInfo\\";

bool hexWord(const std::string& text, uint32_t* value) {
    if (text.size() != 8) return false;
    uint32_t v = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        v = v << 4 | uint32_t(digit);
    }
    *value = v;
    return true;
}

} // namespace

bool verQueryTranslation(const ui::VersionInfo& block, const std::string& path, uint32_t* value) {
    if (path != kTranslationPath || (block.language == 0 && block.codePage == 0)) return false;
    *value = uint32_t(block.codePage) << 16 | block.language;
    return true;
}

bool verQueryString(const ui::VersionInfo& block, const std::string& path, std::string* value) {
    const size_t prefix = std::strlen(kStringPrefix);
    if (path.compare(0, prefix, kStringPrefix) != 0) return false;
    const size_t slash = path.find('\\', prefix);
    uint32_t key = 0;
    if (slash == std::string::npos || !hexWord(path.substr(prefix, slash - prefix), &key)) return false;
    if (key != (uint32_t(block.language) << 16 | block.codePage)) return false;
    const char* found = resVersionString(block, path.c_str() + slash + 1);
    if (!found) return false;
    *value = found;
    return true;
}

ProjectRCVersion::ProjectRCVersion(const ui::VersionInfo* block) {
    uint32_t stored = 0;
    if (!block || !verQueryTranslation(*block, kTranslationPath, &stored)) return;
    block_ = block;
    translation_ = stored << 16 | stored >> 16;
}

bool ProjectRCVersion::get(const char* name, std::string* text) const {
    if (!block_) return false;
    char path[128];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(translation_), name);
    return verQueryString(*block_, path, text);
}
