// One key of the settings file with every default its readers and its option page use.
#pragma once

enum class ProfileValueKind {
    Int,
    Flag,         ///< an int written as 0 or 1
    Real,         ///< read as text and converted locale-independently, written with six decimals
    Text,
    ColourIndex,  ///< a row of NamedColorTable
    ColourValue,  ///< red in the low byte, then green, then blue, as a decimal integer
    LineStyle,    ///< 0 solid, 1 dashed, 2 dash-dot, 3 dash-dot-dot
    FillStyle,    ///< 0 none, 1 solid, 2 dotted, 3 diagonal lines, 4 cross-hatched
};

/// Defaults are written as the file would hold them ("1", "10.", "logimg"). The same key may have
/// different defaults for different readers; each reader uses its own record of the key.
struct ProfileKey {
    const char* section;
    const char* name;
    ProfileValueKind kind;
    const char* readDefault;            ///< the run-time readers' default; nullptr: only pages read it
    const char* pageDefault = nullptr;  ///< the option page's read default; nullptr: no page reads it
    const char* restoreValue = nullptr; ///< the page's restore value; nullptr: restore leaves the key
    int bufferSize = 0;                 ///< the run-time readers' text buffer (text and real keys)
    int pageBufferSize = 0;             ///< the page's text buffer; 0: the same as bufferSize
};
