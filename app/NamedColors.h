// The fixed table of named colours whose row indices the appearance settings store.
#pragma once

#include "SharedHelpers.h"

#include <optional>

struct NamedColor {
    const char* name;  ///< UTF-8; nullptr in the terminator row
    COLORREF color;
};

/// 15 named rows and a terminator row without a name. The order is fixed: the settings file
/// stores row indices.
extern const NamedColor NamedColorTable[16];
inline constexpr int kNamedColorCount = 15;

/// The colour of row `index` when it is a named row (0 to 14); nullopt for any other value, the
/// terminator and -1 included. Thread: any.
std::optional<COLORREF> NamedColorAt(int index);
