// The user part of a network-camera link: where its password stands, and the link shown without it.
#pragma once

#include <cstddef>
#include <string>

/// Where the password of the link's user part stands: the bytes [*begin, *end) between the "user:"
/// and the "@" (empty for "user:@"). False when the link has no "user:...@" part. Only the
/// authority (up to the first "/", "?" or "#" after "://") is searched, for its last "@", so an
/// "@" in the path or query is no user part.
bool FindLinkPassword(const std::string& link, std::size_t* begin, std::size_t* end);

/// The link with the password of its user part replaced by "***" ("rtsp://user:***@host/..."); a
/// link without a password comes back unchanged.
std::string MaskLinkCredentials(const std::string& link);
