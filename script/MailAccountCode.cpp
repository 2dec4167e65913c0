// The code's two stores and the order in which they are read and written.
#include "MailAccountCode.h"

#include "AppLog.h"
#include "MailAccount.h"
#include "SecretFile.h"
#include "SecretKeyring.h"

#include <atomic>

namespace {

std::atomic<bool> g_noKeyringLogged{false};

void LogNoKeyringOnce()
{
    if (!g_noKeyringLogged.exchange(true))
        PostLog(0, QStringLiteral("未找到可用的密钥环，邮件授权码保存在仅本用户可读的文件 %1")
                       .arg(QString::fromStdString(SecretFile::Path())));
}

QString FileText() { return QStringLiteral("仅本用户可读的文件 %1").arg(QString::fromStdString(SecretFile::Path())); }

}  // namespace

MailCodeLookup ReadMailCode(const MailAccount& account)
{
    MailCodeLookup lookup;
    if (auto code = SecretKeyring::Lookup(account.account, account.server)) {
        lookup.code = std::move(code);
        return lookup;
    }
    if (auto code = SecretFile::Lookup(account.account, account.server)) {
        lookup.code = std::move(code);
        return lookup;
    }
    if (!account.code.empty()) {
        lookup.code = account.code;  // an old record's own field, moved out at the next save
        return lookup;
    }
    lookup.keyringLocked = SecretKeyring::IsLocked();
    return lookup;
}

QString MailCodeStoreText()
{
    return SecretKeyring::IsUsable() ? QStringLiteral("系统密钥环 (Secret Service)") : FileText();
}

bool SaveMailCode(const std::string& account, const std::string& server, const std::string& code, QString* where)
{
    const bool keyring = SecretKeyring::IsUsable();
    if (where)
        *where = keyring ? QStringLiteral("系统密钥环 (Secret Service)") : FileText();
    if (!keyring)
        LogNoKeyringOnce();
    if (code.empty())
        return SecretKeyring::Clear(account, server) && SecretFile::Clear(account, server);
    if (keyring)
        return SecretKeyring::Store(account, server, code) && SecretFile::Clear(account, server);
    // the keyring may hold an older code that a later unlocked session would prefer
    SecretKeyring::Clear(account, server);
    return SecretFile::Store(account, server, code);
}
