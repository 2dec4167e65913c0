// The code in a real Secret Service: run by mail_keyring under dbus-run-session with gnome-keyring.
#include "AppGlobals.h"
#include "MailAccount.h"
#include "MailAccountCode.h"
#include "SecretFile.h"
#include "SecretKeyring.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MailKeyring, TheKeyringKeepsTheCodeAndTheFileNone)
{
    ASSERT_TRUE(std::getenv("QUEL_TEST_KEYRING")) << "run through run_keyring_tests.sh";
    ScratchDir dir;
    AppFolder = QString::fromStdString(dir.Path());
    ASSERT_TRUE(SecretKeyring::IsUsable());
    ASSERT_TRUE(SecretFile::Store("alarm@line.test", "smtp.plant.test", "stale"));
    QString where;
    ASSERT_TRUE(SaveMailCode("alarm@line.test", "smtp.plant.test", "keyring-code-42", &where));
    EXPECT_TRUE(where.contains(QStringLiteral("Secret Service")));
    EXPECT_FALSE(SecretFile::Lookup("alarm@line.test", "smtp.plant.test"));  // moved out of the file
    const MailAccount account{"alarm@line.test", "", "smtp.plant.test", 465, 2};
    EXPECT_EQ(ReadMailCode(account).code, std::optional<std::string>("keyring-code-42"));
    ASSERT_TRUE(MailAccountFile::Write(MailAccountFile::Path(), {"alarm@line.test", "keyring-code-42", "smtp.plant.test", 465, 2}));
    // the keyring's own files hold it encrypted: the code is in no file of the program or the user
    const std::string grep = "grep -rqs keyring-code-42 " + dir.Path() + " " + std::getenv("HOME");
    EXPECT_NE(std::system(grep.c_str()), 0);
    ASSERT_TRUE(SaveMailCode("alarm@line.test", "smtp.plant.test", ""));
    EXPECT_FALSE(ReadMailCode(account).code);
}
