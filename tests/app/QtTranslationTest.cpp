// Qt's own texts after start-up installs its translation: the message boxes' standard buttons
// read Chinese whatever the locale says (offscreen, through the program's real message-box host).
#include "CQuelmarkApp.h"
#include "ModalAnswer.h"
#include "WidgetMessageBoxHost.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// Qt's base-module Chinese catalogue in the installed Qt translations folder; the test skips
// rather than fails when this file is absent.
QString TranslationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
}

}  // namespace

TEST(QtTranslation, StandardButtonsReadChineseUnderAnyLocale)
{
    if (!QFileInfo::exists(TranslationFile()))
        GTEST_SKIP() << TranslationFile().toStdString() << " is not installed (Debian qt6-translations-l10n)";
    // Instance() hands back the program's application object, which must already exist in this
    // test binary; a null result stops the test before any translation is installed.
    CQuelmarkApp* app = CQuelmarkApp::Instance();
    ASSERT_TRUE(app);
    // the program is started under English and C locales as often as under Chinese ones
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Installing under an English default shows the Chinese texts come from the installed
    // catalogue and not from the locale.
    app->InstallQtTranslation();

    struct Case {
        MsgButtons buttons;
        QMessageBox::StandardButton press;
        MsgAnswer answer;
    };
    // Each case presses one standard button and expects Ask to map it to the matching MsgAnswer;
    // the YesNoCancel case presses No with a third button present.
    const Case cases[] = {
        {MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
        {MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
        {MsgButtons::YesNoCancel, QMessageBox::No, MsgAnswer::No},
        {MsgButtons::OkCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
    };
    WidgetMessageBoxHost host(QString::fromLatin1(CQuelmarkApp::kAppTitle));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        std::map<QMessageBox::StandardButton, QString> texts;
        // The callback gets each dialog the host opens, records every button's text keyed by its
        // standard button, then clicks the case's button so Ask can return.
        ModalAnswer answer([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_TRUE(box);
            for (QAbstractButton* button : box->buttons())
                texts[box->standardButton(button)] = button->text();
            if (QAbstractButton* press = box->button(c.press))
                press->click();
        });
        EXPECT_EQ(host.Ask({QStringLiteral("保存修改吗？"), QString(), c.buttons, MsgIcon::Question}), c.answer);
        EXPECT_EQ(answer.Answered(), 1);
        const std::map<QMessageBox::StandardButton, QString> chinese = {
            {QMessageBox::Yes, QStringLiteral("是(&Y)")},
            {QMessageBox::No, QStringLiteral("否(&N)")},
            {QMessageBox::Ok, QStringLiteral("确定")},
            {QMessageBox::Cancel, QStringLiteral("取消")},
        };
        // Without this, an empty map would let the comparison loop below pass with nothing
        // checked.
        ASSERT_FALSE(texts.empty());
        // chinese.at throws for any standard button outside the four listed, so an unexpected
        // extra button fails the case.
        for (const auto& [button, text] : texts)
            EXPECT_EQ(text.toStdString(), chinese.at(button).toStdString()) << "button " << button;
    }
    QLocale::setDefault(before);
}
