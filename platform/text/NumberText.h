// Numbers in files and scripts, written and read the same under every locale.
#pragma once

#include <string>

namespace NumberText {

/// printf-style formatting of one double under the C locale ("%f" gives "10.500000" even where
/// the user's locale writes a decimal comma). `format` must hold exactly one double conversion.
std::string FormatDouble(const char* format, double value);

/// atof semantics under the C locale: the longest leading number, 0.0 when there is none.
double ParseDouble(const std::string& text);

/// atoi semantics: optional blanks and sign, then the leading digits; 0 when there are none.
/// Out-of-range values clamp to the int range instead of overflowing.
int ParseInt(const std::string& text);

}  // namespace NumberText
