// WIN.INI: the system's profile of sections and keys, read from the file
// WIN.INI under the system root (platform/win/registry.h). Without a system
// root, or without the file, every key is missing.
#pragma once

#include <string_view>

// GetProfileInt's shape: the integer at the start of the value of key in
// [section] (names compared without case), 0 when the value does not start
// with one, and fallback when the key or the file is missing.
int winGetProfileInt(const char* section, const char* key, int fallback);
// The same over the text of a profile.
int winProfileInt(std::string_view text, std::string_view section, std::string_view key, int fallback);
