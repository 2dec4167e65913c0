// The send-mail form's checks: their order, the trimming, and a recipient that is one address.
#include "SendMailForm.h"

#include <gtest/gtest.h>

TEST(SendMailForm, RefusesInTheDialogsOrderAndTrimsTheTexts)
{
    struct Case {
        bool accountSet;
        QString recipient;
        int kind;
        QString otherFile;
        QString refusal;
    };
    // The rows follow the dialog's order of checks. An unset account is refused whether the
    // recipient is good or missing. A blank recipient is refused before its address is looked at.
    // A recipient holding two addresses, or one address followed by a line break and a further
    // header line, is refused as invalid.
    const Case cases[] = {
        {false, QStringLiteral("qa@plant.test"), kAttachCurrentImage, {}, QStringLiteral("请先设置邮件账号，SMTP服务器等信息")},
        {false, QStringLiteral(""), kAttachOtherFile, {}, QStringLiteral("请先设置邮件账号，SMTP服务器等信息")},
        {true, QStringLiteral("   "), kAttachOtherFile, {}, QStringLiteral("收件人不能为空")},
        {true, QStringLiteral("a@plant.test, b@plant.test"), kAttachCurrentImage, {}, QStringLiteral("收件人地址无效")},
        {true, QStringLiteral("a@plant.test\r\nBcc: b@x.test"), kAttachCurrentImage, {}, QStringLiteral("收件人地址无效")},
        {true, QStringLiteral("qa@plant.test"), kAttachOtherFile, {}, QStringLiteral("需要指定文件")},
        {true, QStringLiteral("qa@plant.test"), kAttachOtherFile, QStringLiteral("/data/a.ybx"), QString()},
        {true, QStringLiteral(" qa@plant.test\t"), kAttachRecords, {}, QString()},
    };
    for (const Case& c : cases) {
        SendMailForm form;
        form.recipient = c.recipient;
        form.kind = c.kind;
        form.otherFile = c.otherFile;
        form.senderName = QStringLiteral("  线体 3 ");
        form.subject = QStringLiteral("\t报警 ");
        form.body = QStringLiteral("\n第一行\r\n第二行\n\n");
        // accountSet goes to CheckSendMailForm beside the form, and an empty refusal means the
        // form passed.
        EXPECT_EQ(CheckSendMailForm(form, c.accountSet), c.refusal) << c.recipient.toStdString();
        // Only accepted forms are checked for trimming; the last row also shows the recipient's
        // leading space and trailing tab removed.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(form.recipient, QStringLiteral("qa@plant.test"));
            EXPECT_EQ(form.senderName, QStringLiteral("线体 3"));
            EXPECT_EQ(form.subject, QStringLiteral("报警"));
            EXPECT_EQ(form.body, QStringLiteral("第一行\r\n第二行"));  // the inner line ends stay as typed
        }
    }
}
