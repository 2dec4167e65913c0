// The user part of a network-camera link: where its password stands, and the link shown without it.
#include "LinkCredentials.h"

#include <algorithm>

bool FindLinkPassword(const std::string& link, std::size_t* begin, std::size_t* end)
{
    const std::size_t scheme = link.find("://");
    if (scheme == std::string::npos)
        return false;
    const std::size_t start = scheme + 3;
    const std::size_t authorityEnd = std::min(link.find_first_of("/?#", start), link.size());
    const std::size_t at = link.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < start)
        return false;
    const std::size_t colon = link.find(':', start);
    if (colon == std::string::npos || colon > at)
        return false;  // a user without a password
    *begin = colon + 1;
    *end = at;
    return true;
}

std::string MaskLinkCredentials(const std::string& link)
{
    std::size_t begin = 0, end = 0;
    if (!FindLinkPassword(link, &begin, &end))
        return link;
    return link.substr(0, begin) + "***" + link.substr(end);
}
