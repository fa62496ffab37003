// Printing an update's information text: its lines and their pages. Every
// line is printed, the last one too when no line feed ends it, and a
// carriage return is dropped only where one ends a line (a text with line
// feeds alone keeps all its characters).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> infoPrintLines(const std::string& text);
// The lines of each page: drawn from y = 0 one line height apart while the
// next line's bottom stays above the page height (one line a page at least).
std::vector<std::vector<std::string>> infoPrintPages(const std::vector<std::string>& lines, int lineHeight,
                                                     int pageHeight);
