// Network-camera links as the bridge takes and shows them: the acceptance rule and the masked form.
#pragma once

#include <string>

/// True when Netgrab takes the link as a source (a network scheme, "://", no line break).
bool IsNetgrabLink(const std::string& link);

/// Where the password of the link's user part stands: the bytes [*begin, *end) between the "user:"
/// and the "@" (empty for "user:@"). False when the link has no "user:...@" part. Only the
/// authority (up to the first "/", "?" or "#" after "://") is searched, for its last "@", so an
/// "@" in the path or query is no user part.
bool FindLinkPassword(const std::string& link, std::size_t* begin, std::size_t* end);

/// The link with the password of its user part replaced by "***" ("rtsp://user:***@host/..."); a
/// link without a password comes back unchanged.
std::string MaskLinkCredentials(const std::string& link);
