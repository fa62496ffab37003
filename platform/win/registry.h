// Registry values as files under a configurable system root (never the
// real system's own folders): the value <name> of key <root key>\<sub key>
// is the file <system root>/registry/<root key>/<sub key, one folder per
// part>/<name>, its bytes the value's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Empty: no system root, every key is missing.
void winSetSystemRoot(const std::string& root);
const std::string& winSystemRoot();

// The value's bytes, or nothing when the key or value is missing, a name
// part is empty, "." or "..", or the value is longer than maxSize (the
// caller's buffer).
std::optional<std::vector<uint8_t>> winRegQueryValue(std::string_view rootKey, std::string_view subKey,
                                                     std::string_view name, size_t maxSize);

// A value read as text: the bytes up to the first NUL, cut to maxChars.
std::optional<std::string> winRegQueryString(std::string_view rootKey, std::string_view subKey,
                                             std::string_view name, size_t maxChars);

// RegOpenKeyEx with full access: the key is there and its values may be
// changed.
bool winRegOpenKey(std::string_view rootKey, std::string_view subKey);
// A value of an existing key set to bytes (written whole under a temporary
// name), or removed; false when the key is missing or a name is not safe.
bool winRegSetValue(std::string_view rootKey, std::string_view subKey, std::string_view name,
                    const std::vector<uint8_t>& bytes);
bool winRegDeleteValue(std::string_view rootKey, std::string_view subKey, std::string_view name);

// RegCreateKeyEx's outcome: the key was made, was there already, or could not
// be made (a bad name, no system root, or the refusal switch below).
enum class WinRegCreate { created, opened, failed };
WinRegCreate winRegCreateKey(std::string_view rootKey, std::string_view subKey);
// RegEnumKey's outcome for the sub-key at index (in name order): its name when
// it fits in a buffer of bufferSize bytes with its NUL, nameTooLong when not,
// noMoreItems past the last one (or when the key is missing).
enum class WinRegEnum { ok, nameTooLong, noMoreItems };
WinRegEnum winRegEnumKey(std::string_view rootKey, std::string_view subKey, size_t index, size_t bufferSize,
                         std::string& name);
// Fault switch for tests: every key creation fails.
void winRegRefuseCreate(bool refuse);
