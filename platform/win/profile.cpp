#include "platform/win/profile.h"

#include "platform/win/registry.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::streamsize kMaxLine = 1024;
constexpr int kMaxLines = 10000; // a profile is small; a huge file is read no further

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

int winGetProfileInt(const char* section, const char* key, int fallback) {
    if (winSystemRoot().empty()) return fallback;
    std::ifstream in(winSystemRoot() + "/WIN.INI");
    if (!in) return fallback;
    bool inSection = false;
    std::string line;
    for (int n = 0; n < kMaxLines && std::getline(in, line); ++n) {
        if (static_cast<std::streamsize>(line.size()) > kMaxLine) continue;
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            const size_t close = text.find(']');
            inSection = close != std::string_view::npos && sameName(trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        const size_t eq = text.find('=');
        if (!inSection || eq == std::string_view::npos || !sameName(trimmed(text.substr(0, eq)), key)) continue;
        const std::string value(trimmed(text.substr(eq + 1)));
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str()) return 0;
        return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
    }
    return fallback;
}
