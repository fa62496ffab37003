// Numbers as the numeric fields show and read them: a value through a
// printf format of one floating-point conversion, and typed text read as a
// number.
#pragma once

#include <QString>

#include <optional>
#include <string>

// Whether fmt holds exactly one conversion of a double (%f, %e, %g, with
// flags, width and precision) besides plain text and "%%".
bool numFormatValid(const std::string& fmt);
// The value through fmt (a valid format) or, when fmt is empty, its digits
// without decimals; at most limit characters.
QString numFormat(const std::string& fmt, double value, int limit = 31);
// The text read as a decimal number: blanks around it allowed, nothing
// else; the first nine characters only, as the fields read them.
std::optional<double> numParse(const QString& text);
