// A network camera link's password, kept out of the files that store the link.
#include "CameraLinkPassword.h"

#include "AppLog.h"
#include "LinkCredentials.h"
#include "SecretFile.h"
#include "SecretKeyring.h"

#include <optional>

namespace {

// Where the password stands in the link's UTF-8 bytes, or nothing.
struct PasswordSpan {
    QByteArray bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found = false;
};

PasswordSpan FindPassword(const QString& link)
{
    PasswordSpan span;
    span.bytes = link.toUtf8();
    span.found = FindLinkPassword(span.bytes.toStdString(), &span.begin, &span.end);
    return span;
}

QString Bytes(const PasswordSpan& span, std::size_t from, std::size_t to)
{
    return QString::fromUtf8(span.bytes.constData() + from, static_cast<qsizetype>(to - from));
}

std::optional<std::string> LookupPassword(const std::string& stored)
{
    if (auto password = SecretKeyring::LookupLinkPassword(stored))
        return password;
    return SecretFile::LookupLinkPassword(stored);
}

bool KeepPassword(const std::string& stored, const std::string& password)
{
    if (SecretKeyring::IsUsable())
        return SecretKeyring::StoreLinkPassword(stored, password) && SecretFile::ClearLinkPassword(stored);
    // a keyring that is only locked now may hold an older password a later session would prefer
    SecretKeyring::ClearLinkPassword(stored);
    return SecretFile::StoreLinkPassword(stored, password);
}

}  // namespace

LinkPassword SplitLinkPassword(const QString& link)
{
    const PasswordSpan span = FindPassword(link);
    if (!span.found || span.begin == span.end)
        return {link, QString()};
    const std::size_t size = static_cast<std::size_t>(span.bytes.size());
    return {Bytes(span, 0, span.begin) + Bytes(span, span.end, size), Bytes(span, span.begin, span.end)};
}

QString JoinLinkPassword(const QString& stored, const QString& password)
{
    const PasswordSpan span = FindPassword(stored);
    if (!span.found || span.begin != span.end)
        return stored;
    return Bytes(span, 0, span.begin) + password + Bytes(span, span.begin, static_cast<std::size_t>(span.bytes.size()));
}

QString CameraLinkToStore(const QString& link)
{
    const LinkPassword split = SplitLinkPassword(link);
    if (split.password.isEmpty())
        return link;
    if (!KeepPassword(split.stored.toStdString(), split.password.toStdString())) {
        PostLog(-1, QStringLiteral("无法保存网络相机密码，密码仍保存在链接中: %1").arg(split.stored));
        return link;
    }
    return split.stored;
}

QString CameraLinkToOpen(const QString& stored)
{
    const PasswordSpan span = FindPassword(stored);
    if (!span.found || span.begin != span.end)
        return stored;  // no "user:" part, or a password of its own
    if (const auto password = LookupPassword(stored.toStdString()))
        return JoinLinkPassword(stored, QString::fromStdString(*password));
    PostLog(-1, QStringLiteral("未找到网络相机的密码，按无密码打开: %1").arg(stored));
    return stored;
}
