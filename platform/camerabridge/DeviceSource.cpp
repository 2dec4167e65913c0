// The device-index rule for source texts of the add-camera dialog and the project reader.
#include "DeviceSource.h"

#include <cctype>
#include <limits>

namespace {

std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// The decimal number at the start of the text; nothing when it starts with no digit or overflows.
std::optional<long long> LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (i == first)
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<DeviceSource> ParseDeviceSource(const std::string& module, const std::string& text)
{
    if (module == "Netgrab") {
        if (Trimmed(text).empty())
            return std::nullopt;
        return DeviceSource{module, 0, text};
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::optional<long long> number = LeadingNumber(text.substr(colon + 1));
    if (!number || *number < 1)
        return std::nullopt;  // device n-1 would be below 0
    return DeviceSource{module, static_cast<int>(*number - 1), std::string()};
}
