/*
 * Converts between doubles and short texts: numFormat prints through a printf format, numParse
 * reads a number back, and numFormatValid tells whether a format suits numFormat, which does no
 * check itself.
 */
#include "frontend/numtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool numFormatValid(const std::string& fmt) {
    int conversions = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        // Steps onto the character after the percent sign; a second one makes a literal percent
        // and no conversion.
        if (++i < fmt.size() && fmt[i] == '%') continue;
        while (i < fmt.size() && std::strchr("-+ #0", fmt[i])) ++i;
        while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
        }
        if (i >= fmt.size() || !std::strchr("feEgG", fmt[i])) return false;
        ++conversions;
    }
    // numFormat passes one double, so "%.1f s" is valid while "%f %f" would read an argument that
    // isn't there.
    return conversions == 1;
}

QString numFormat(const std::string& fmt, double value, int limit) {
    char text[64];
    if (fmt.empty()) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, fmt.c_str(), value);
    }
    return QString::fromLatin1(text).left(limit);
}

std::optional<double> numParse(const QString& text) {
    const std::string s = text.left(9).toStdString();
    // Decimal notation only: strtod would also take "inf", "nan" and hex.
    if (s.find_first_not_of("0123456789.+- ") != std::string::npos) return std::nullopt;
    const char* begin = s.c_str();
    char* end = nullptr;
    const double x = std::strtod(begin, &end);
    // A lone "-" or only blanks leave strtod at the start.
    if (end == begin) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end || !std::isfinite(x)) return std::nullopt;
    return x;
}
