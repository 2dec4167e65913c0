// The send-mail form's checks, in the order the dialog reports them.
#include "SendMailForm.h"

#include "MailHeaders.h"

QString CheckSendMailForm(SendMailForm& form, bool accountSet)
{
    if (!accountSet)
        return QStringLiteral("请先设置邮件账号，SMTP服务器等信息");
    form.senderName = form.senderName.trimmed();
    form.subject = form.subject.trimmed();
    form.body = form.body.trimmed();
    form.recipient = form.recipient.trimmed();
    if (form.recipient.isEmpty())
        return QStringLiteral("收件人不能为空");
    // the recipient becomes a header line: a list or a line break in it would add recipients or headers
    if (!IsSingleMailAddress(form.recipient.toStdString()))
        return QStringLiteral("收件人地址无效");
    if (form.kind == kAttachOtherFile && form.otherFile.isEmpty())
        return QStringLiteral("需要指定文件");
    return QString();
}
