// Codes in the desktop's Secret Service, keyed by account and server or by camera link, read without any prompt.
#pragma once

#include <optional>
#include <string>

/// The Secret Service of the session bus through libsecret. Usable only with a session bus and
/// an unlocked default collection, so no call ever waits for a password prompt. Thread: GUI.
namespace SecretKeyring {

/// Whether a Secret Service answers and its default collection exists and is unlocked.
bool IsUsable();
/// Whether a Secret Service answers but its default collection is locked or missing (using it
/// would need a prompt).
bool IsLocked();
/// The code stored for (account, server); nothing when none is stored, its item is locked or no
/// service answers.
std::optional<std::string> Lookup(const std::string& account, const std::string& server);
/// Stores the code in the default collection; false when the service is not usable.
bool Store(const std::string& account, const std::string& server, const std::string& code);
/// Removes the stored code; true when none is left.
bool Clear(const std::string& account, const std::string& server);

/// The password of a network camera link, keyed by the link without it; nothing when none is
/// stored, its item is locked or no service answers.
std::optional<std::string> LookupLinkPassword(const std::string& link);
/// Stores a link's password in the default collection; false when the service is not usable.
bool StoreLinkPassword(const std::string& link, const std::string& password);
/// Removes a link's stored password; true when none is left.
bool ClearLinkPassword(const std::string& link);

}  // namespace SecretKeyring
