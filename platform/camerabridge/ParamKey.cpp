// Lower-casing of parameter keys.
#include "ParamKey.h"

std::string ParamKey(const std::string& key)
{
    std::string lower = key;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}
