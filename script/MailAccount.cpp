// The 264-byte mail account record: little-endian, NUL-terminated fields.
#include "MailAccount.h"

#include "AppGlobals.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Layout: account at 0 to 63, code at 64 to 191, server at 192 to 255, port at 256 to 259,
// security at 260 to 263, 264 bytes in all.
constexpr std::size_t kServerOffset = 192;
constexpr std::size_t kPortOffset = 256;
constexpr std::size_t kSecurityOffset = 260;

// Copies at most size - 1 bytes, never splitting a UTF-8 sequence, and leaves a NUL after them.
void PutText(MailAccountFile::Record& record, std::size_t offset, std::size_t size, const std::string& text)
{
    std::size_t n = std::min(text.size(), size - 1);
    // Steps back over continuation bytes (10xxxxxx); a 3-byte character at 61 to 63 of a 64-byte
    // field makes n go 63, 62, 61, so 61 bytes are copied.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Writes no NUL of its own; the terminator is a zero already in the record, which Encode
    // zero-fills.
    std::memcpy(record.data() + offset, text.data(), n);
}

std::string GetText(const MailAccountFile::Record& record, std::size_t offset, std::size_t size)
{
    const char* begin = record.data() + offset;
    // Bounded by size - 1, so a field with no NUL still yields at most that many bytes.
    return std::string(begin, strnlen(begin, size - 1));
}

void PutInt(MailAccountFile::Record& record, std::size_t offset, std::int32_t value)
{
    // Lowest byte first; 465 is written as D1 01 00 00.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt(const MailAccountFile::Record& record, std::size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

namespace MailAccountFile {

QString Path() { return AppFolder + QStringLiteral("/resource/mails/account.eai_"); }

Record Encode(const MailAccount& account, bool withCode)
{
    // Zero-filled, so every NUL terminator is in place and the code field stays zero when
    // `withCode` is false.
    Record record{};
    PutText(record, 0, kAccountSize, account.account);
    if (withCode)
        PutText(record, kAccountSize, kCodeSize, account.code);
    PutText(record, kServerOffset, kServerSize, account.server);
    PutInt(record, kPortOffset, account.port);
    PutInt(record, kSecurityOffset, account.security);
    return record;
}

MailAccount Decode(const Record& record)
{
    MailAccount account;
    account.account = GetText(record, 0, kAccountSize);
    account.code = GetText(record, kAccountSize, kCodeSize);
    account.server = GetText(record, kServerOffset, kServerSize);
    account.port = GetInt(record, kPortOffset);
    account.security = GetInt(record, kSecurityOffset);
    return account;
}

bool IsValid(const MailAccount& account)
{
    return account.port >= 1 && account.port <= 65535 && account.security >= 0 && account.security <= 3;
}

std::optional<MailAccount> Read(const QString& path)
{
    QFile file(path);
    // The size test comes first, so a truncated or padded file is not decoded at all.
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(kRecordSize))
        return std::nullopt;  // a short file counts as absent
    Record record{};
    if (file.read(record.data(), kRecordSize) != static_cast<qint64>(kRecordSize))
        return std::nullopt;
    MailAccount account = Decode(record);
    if (!IsValid(account))
        return std::nullopt;
    return account;
}

bool Write(const QString& path, const MailAccount& account)
{
    if (!IsValid(account))
        return false;
    // Encoded with `withCode` false, so the code never reaches this file.
    const Record record = Encode(account, false);
    // Creates the folder first when it is missing, so the replace has a place to write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ReplaceFile(QFile::encodeName(path).toStdString(), record.data(), kRecordSize);
}

}  // namespace MailAccountFile
