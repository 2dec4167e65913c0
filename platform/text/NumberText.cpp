// Locale-independent number text through a private C locale object.
#include "NumberText.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace NumberText {
namespace {

locale_t CLocale()
{
    // Made on the first call (static initialisation is thread-safe) and kept for the process; it
    // serves both the thread switch and the `_l` parsers.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for one call; the process locale is not touched.
class ScopedCLocale {
public:
    // `uselocale` returns the calling thread's current locale, which the destructor puts back.
    ScopedCLocale() : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

}  // namespace

std::string FormatDouble(const char* format, double value)
{
    ScopedCLocale cLocale;
    char buffer[64];
    // snprintf returns the full length the text needs, without the terminator.
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    // Longer texts get a second pass into a buffer of exactly n + 1 bytes, then the terminator is
    // trimmed; for example "%f" of 1e100 needs far more than 64 characters.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

double ParseDouble(const std::string& text)
{
    // The locale is passed directly, so no thread switch is needed; with no end pointer, trailing
    // text is ignored.
    return strtod_l(text.c_str(), nullptr, CLocale());
}

int ParseInt(const std::string& text)
{
    // On overflow strtoll_l saturates at the long long range; the clamp then narrows to int, so
    // "3000000000" gives INT_MAX.
    const long long value = strtoll_l(text.c_str(), nullptr, 10, CLocale());
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace NumberText
