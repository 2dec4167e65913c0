// Network-camera links as the bridge takes and shows them: the acceptance rule and the masked form.
#pragma once

#include <string>

/// True when Netgrab takes the link as a source (a network scheme, "://", no line break).
bool IsNetgrabLink(const std::string& link);

/// The link with the password of its user part replaced by "***" ("rtsp://user:***@host/..."); a
/// link without a password comes back unchanged. Only the authority (up to the first "/" after
/// "://") is searched, for its last "@", so an "@" in the path is no user part.
std::string MaskLinkCredentials(const std::string& link);
