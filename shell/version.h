// ProjectRCVersion: the reader of a program's version resource - its first
// translation and the named strings under it, looked up by the path
// "\StringFileInfo\<language><code page>\<name>" the way the resource is
// laid out (see version.cpp).
#pragma once

#include "platform/win/restypes.h"

#include <cstdint>
#include <string>

// The value at a path of the block: "\VarFileInfo\Translation" gives the
// first translation as stored (code page in the high half, language in the
// low); "\StringFileInfo\%08lx\%s" (language, code page, name; hex digits of
// either case) the named string. False for any other path, another
// translation or a missing name.
bool verQueryTranslation(const ui::VersionInfo& block, const std::string& path, uint32_t* value);
bool verQueryString(const ui::VersionInfo& block, const std::string& path, std::string* value);

class ProjectRCVersion {
  public:
    // The program's own block (null: the program has none).
    explicit ProjectRCVersion(const ui::VersionInfo* block);
    virtual ~ProjectRCVersion() = default;

    // Each true with the text when the value exists.
    bool GetProductName(std::string* text) const { return get("ProductName", text); }
    bool GetProductVersion(std::string* text) const { return get("ProductVersion", text); }
    bool GetCopyright(std::string* text) const { return get("LegalCopyright", text); }
    bool GetSpecialBuild(std::string* text) const { return get("SpecialBuild", text); }

    // The first translation with its halves swapped: language, then code page.
    uint32_t Translation() const { return translation_; }

  private:
    bool get(const char* name, std::string* text) const;
    const ui::VersionInfo* block_ = nullptr;
    uint32_t translation_ = 0;
};
