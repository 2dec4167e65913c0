// printf-style formatting into a string as long as the text needs.
#pragma once

#include <cstdio>
#include <string>

/// The text `format` gives with `args`, however long (no fixed buffer cuts it); empty when the
/// format itself fails. The format is one of the caller's own literals.
template <typename... Args>
std::string FormattedText(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(&text[0], text.size() + 1, format, args...);
    return text;
}
