// The mail account file: one 264-byte record (account, code, server, port, security type).
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>

/// One SMTP account. Texts are UTF-8; in the file each field is cut to its size less its NUL.
struct MailAccount {
    std::string account;  ///< the sender's address, also the login
    std::string code;     ///< the authorisation code; the file keeps zeros in its place
    std::string server;
    int port = 465;
    int security = 2;  ///< 0 "无鉴权", 1 "TLS", 2 "SSL", 3 "NotSet"
};

namespace MailAccountFile {

constexpr std::size_t kRecordSize = 264;
constexpr std::size_t kAccountSize = 64;
constexpr std::size_t kCodeSize = 128;
constexpr std::size_t kServerSize = 64;
using Record = std::array<char, kRecordSize>;

/// "<program folder>/resource/mails/account.eai_".
QString Path();
/// The record of an account; `withCode` false leaves bytes 64-191 zero.
Record Encode(const MailAccount& account, bool withCode);
/// The account of a record; the code field (a legacy code) is read too.
MailAccount Decode(const Record& record);
/// The file's account: nothing when it is missing or not exactly 264 bytes, or when its port or
/// security type is out of range.
std::optional<MailAccount> Read(const QString& path);
/// Writes the account with a zeroed code through a temporary file and rename; false (the old
/// file kept) on any failure or an out-of-range port or security type.
bool Write(const QString& path, const MailAccount& account);
/// Port 1 to 65535 and security 0 to 3.
bool IsValid(const MailAccount& account);

}  // namespace MailAccountFile
