/*
 * Cuts a text into lines at its line feeds, and deals such lines out to pages by their height.
 */
#include "updater/infoprint.h"

std::vector<std::string> infoPrintLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Steps over the line feed; after a text that ends in one, start equals the size and no
        // empty line is added.
        start = end + 1;
    }
    return lines;
}

std::vector<std::vector<std::string>> infoPrintPages(const std::vector<std::string>& lines, int lineHeight,
                                                     int pageHeight) {
    std::vector<std::vector<std::string>> pages;
    int y = 0;
    for (const std::string& line : lines) {
        if (pages.empty() || (y + lineHeight >= pageHeight && !pages.back().empty())) {
            pages.emplace_back();
            y = 0;
        }
        pages.back().push_back(line);
        y += lineHeight;
    }
    return pages;
}
