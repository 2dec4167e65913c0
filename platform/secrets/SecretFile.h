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

}  // namespace SecretFile
