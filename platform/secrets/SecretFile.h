// Codes in a file readable by the user alone, for machines without a usable Secret Service.
#pragma once

#include <optional>
#include <string>

/// One file, "$XDG_CONFIG_HOME/quelmark/mail-code" (or ~/.config/...), mode 0600, that holds
/// one (account, server, code) entry as typed: only its mode protects it. Written through a
/// temporary file and rename; a file of the wrong owner or mode, or a symbolic link, is not read.
/// Thread: any (one caller at a time).
namespace SecretFile {

/// The file's path.
std::string Path();
std::optional<std::string> Lookup(const std::string& account, const std::string& server);
/// Replaces the file's entry; false when it cannot be written (the old file stays).
bool Store(const std::string& account, const std::string& server, const std::string& code);
/// Removes the entry of (account, server); true when none is left.
bool Clear(const std::string& account, const std::string& server);

/// The second file, "camera-links" beside it, under the same rules: pairs of escaped lines, a
/// network camera link without its password, then the password.
std::string LinkPasswordsPath();
std::optional<std::string> LookupLinkPassword(const std::string& link);
/// Sets the link's password (replacing an older one); false when the file cannot be written.
bool StoreLinkPassword(const std::string& link, const std::string& password);
/// Removes the link's password; true when none is left.
bool ClearLinkPassword(const std::string& link);

}  // namespace SecretFile
