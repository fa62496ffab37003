#include "platform/win/profile.h"

#include "platform/win/registry.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr std::streamsize kMaxProfile = 64 * 1024; // a profile is small; the rest is not read

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

int winProfileInt(std::string_view text, std::string_view section, std::string_view key, int fallback) {
    bool inSection = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && sameName(trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos || !sameName(trimmed(line.substr(0, eq)), key)) continue;
        const std::string value(trimmed(line.substr(eq + 1)).substr(0, 32));
        char* stop = nullptr;
        const long v = std::strtol(value.c_str(), &stop, 10);
        if (stop == value.c_str()) return 0;
        return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
    }
    return fallback;
}

int winGetProfileInt(const char* section, const char* key, int fallback) {
    if (winSystemRoot().empty()) return fallback;
    std::ifstream in(winSystemRoot() + "/WIN.INI", std::ios::binary);
    if (!in) return fallback;
    std::string text(static_cast<size_t>(kMaxProfile), '\0');
    in.read(text.data(), kMaxProfile);
    text.resize(static_cast<size_t>(in.gcount()));
    return winProfileInt(text, section, key, fallback);
}
