// WIN.INI: the system's profile of sections and keys, read from the file
// WIN.INI under the system root (platform/win/registry.h). Without a system
// root, or without the file, every key is missing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// GetProfileInt's shape: the integer at the start of the value of key in
// [section] (names compared without case), 0 when the value does not start
// with one, and fallback when the key or the file is missing.
int winGetProfileInt(const char* section, const char* key, int fallback);
// The same over the text of a profile.
int winProfileInt(std::string_view text, std::string_view section, std::string_view key, int fallback);

// Private profiles: INI files on DOS paths (platform/fs). A bare file name is
// the one in the Windows folder. Sections and keys are found without case.

// The Windows folder and its system folder as DOS paths ("C:\WINDOWS",
// "C:\WINDOWS\SYSTEM" until set).
void winSetWindowsFolder(const std::string& dosPath);
const std::string& winWindowsFolder();
std::string winSystemFolder();

// GetPrivateProfileString's shape: the value of key in [section] without the
// blanks around it, or fallback when the file, section or key is missing; cut
// to maxChars characters.
std::string winGetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                       size_t maxChars, const std::string& file);
// GetPrivateProfileInt's shape (see winGetProfileInt).
int winGetPrivateProfileInt(std::string_view section, std::string_view key, int fallback, const std::string& file);
// The key names of [section] in file order, as they would come back in a
// buffer of bufferSize bytes (each name and a NUL; names that do not fit are
// lost, the last one cut).
std::vector<std::string> winGetPrivateProfileKeys(std::string_view section, size_t bufferSize,
                                                  const std::string& file);
// Sets key in [section] (the section is added at the end when missing), the
// rest of the file kept as it was. The file is written under a temporary
// name and renamed over the old one, so a failed write leaves it whole.
bool winWritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                                  const std::string& file);
// Removes key from [section] (nothing to do when it is not there).
bool winDeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file);
// Sections whose key may repeat (WININIT.INI [rename] holds one "NUL=path"
// line per file to delete): every key line of [section] in file order; a line
// added after the section's last key line, keeping every line already there;
// the section's key lines replaced by lines (the section header stays).
using WinProfileLine = std::pair<std::string, std::string>;
std::vector<WinProfileLine> winGetPrivateProfileLines(std::string_view section, const std::string& file);
bool winAddPrivateProfileLine(std::string_view section, std::string_view key, std::string_view value,
                              const std::string& file);
bool winSetPrivateProfileLines(std::string_view section, const std::vector<WinProfileLine>& lines,
                               const std::string& file);

// The same over texts, for the readers above and their tests.
std::string winProfileString(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view fallback, size_t maxChars);
std::vector<std::string> winProfileKeys(std::string_view text, std::string_view section, size_t bufferSize);
// value empty: the key's line is removed.
std::string winProfileWithValue(std::string_view text, std::string_view section, std::string_view key,
                                std::optional<std::string_view> value);
std::vector<WinProfileLine> winProfileLines(std::string_view text, std::string_view section);
// keep: the section's key lines stay and lines follow them; else lines replace them.
std::string winProfileWithLines(std::string_view text, std::string_view section,
                                const std::vector<WinProfileLine>& lines, bool keep);
