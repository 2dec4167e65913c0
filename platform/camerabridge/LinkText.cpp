// Network-camera link texts: acceptance and masking.
#include "LinkText.h"

#include "NetgrabDevice.h"

bool IsNetgrabLink(const std::string& link) { return NetgrabDevice::IsNetworkLink(link); }

std::string MaskLinkCredentials(const std::string& link)
{
    const std::size_t scheme = link.find("://");
    if (scheme == std::string::npos)
        return link;
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(link.find('/', start), link.size());
    const std::size_t at = link.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start)
        return link;
    const std::size_t colon = link.find(':', start);
    if (colon == std::string::npos || colon > at)
        return link;  // a user without a password
    return link.substr(0, colon + 1) + "***" + link.substr(at);
}
