// The assistant's action texts and checks.
#include "ScriptActions.h"

#include <gtest/gtest.h>

TEST(ScriptActions, EachTypeWrapsItsIndentedContentInCrLfLines)
{
    const char* const blocks[][2] = {{"", ""},
                                     {"IF c THEN \r\n", "END \r\n"},
                                     {"FOR c DO \r\n", "NEXT \r\n"},
                                     {"WHILE c DO \r\n", "AGAIN \r\n"},
                                     {"DO\r\n", "UNTIL c\r\n"}};
    struct Content {
        QString text, indented;
    } contents[] = {{QStringLiteral("a\nb"), QStringLiteral("    a\r\n    b\r\n")},
                    {QStringLiteral("a\r\nb"), QStringLiteral("    a\r\r\n    b\r\n")},  // the CR stays with its line
                    {QString(), QStringLiteral("    \r\n")}};
    for (int type = 0; type < 5; ++type)
        for (const QString& description : {QString(), QStringLiteral("说明")})
            for (const Content& c : contents) {
                const __dsa_actions_ action{type, description, QStringLiteral("c"), c.text};
                const QString expected = QStringLiteral("\r\n") +
                                         (description.isEmpty() ? QString() : QStringLiteral("//说明\r\n")) +
                                         QString::fromUtf8(blocks[type][0]) + c.indented + QString::fromUtf8(blocks[type][1]);
                EXPECT_EQ(ScriptActionText(action), expected) << type << " " << c.text.toStdString();
            }
}

TEST(ScriptActions, ContentIsNeededAndAConditionForBlocks)
{
    __dsa_actions_ empty{0, QString(), QString(), QStringLiteral("  \n ")};
    EXPECT_EQ(CheckScriptAction(empty), QStringLiteral("内容不能为空"));
    __dsa_actions_ noCondition{1, QString(), QStringLiteral(" "), QStringLiteral("x = 1")};
    EXPECT_EQ(CheckScriptAction(noCondition), QStringLiteral("条件不能为空"));
    __dsa_actions_ plain{0, QStringLiteral(" d "), QString(), QStringLiteral("x = 1")};
    EXPECT_EQ(CheckScriptAction(plain), QString());
    EXPECT_EQ(plain.description, QStringLiteral("d"));
}

#include "CAppVarsManager.h"
#include "ProjectParameters.h"
#include "TestFiles.h"

TEST(ProjectParameters, IntegersParseWithoutTheLocaleAndRefuseOverflow)
{
    ScratchDir dir;
    CAppVarsManager store;
    ASSERT_TRUE(store.Open(dir.File("appvars.zoldb"), -1));
    __avm_field_* integer = nullptr;
    for (int i = 0; i < store.GetCount() && !integer; ++i)
        if (store.GetAt(i)->type == AVM_INTEGER)
            integer = store.GetAt(i);
    ASSERT_TRUE(integer);
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12"}, {"abc", "0"}, {" -7", "-7"}, {"2147483647", "2147483647"}};
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(StoreParameterText(store, integer, QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;
    EXPECT_FALSE(StoreParameterText(store, integer, QStringLiteral("99999999999")));
    EXPECT_EQ(integer->intValue, 2147483647);  // a refused text keeps the value
}
