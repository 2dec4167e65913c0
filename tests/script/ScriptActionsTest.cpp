// The assistant's action texts and checks.
#include "ScriptActions.h"

#include <gtest/gtest.h>

// blocks is indexed by action type 0..4; type 0 has no opening or closing line.
TEST(ScriptActions, EachTypeWrapsItsIndentedContentInCrLfLines)
{
    const char* const blocks[][2] = {{"", ""},
                                     {"IF c THEN \r\n", "END \r\n"},
                                     {"FOR c DO \r\n", "NEXT \r\n"},
                                     {"WHILE c DO \r\n", "AGAIN \r\n"},
                                     {"DO\r\n", "UNTIL c\r\n"}};
    // Content is split on "\n" alone and each line is prefixed with four spaces and ended with
    // CRLF. So "a\r\nb" keeps its CR, giving "\r\r\n", and empty content still yields one indented
    // empty line.
    struct Content {
        QString text, indented;
    } contents[] = {{QStringLiteral("a\nb"), QStringLiteral("    a\r\n    b\r\n")},
                    {QStringLiteral("a\r\nb"), QStringLiteral("    a\r\r\n    b\r\n")},  // the CR stays with its line
                    {QString(), QStringLiteral("    \r\n")}};
    for (int type = 0; type < 5; ++type)
        for (const QString& description : {QString(), QStringLiteral("说明")})
            for (const Content& c : contents) {
                const __dsa_actions_ action{type, description, QStringLiteral("c"), c.text};
                // The expected text is a leading CRLF, the "//" description line only when a
                // description is given, the opening line carrying condition "c", the content, then
                // the closing line.
                const QString expected = QStringLiteral("\r\n") +
                                         (description.isEmpty() ? QString() : QStringLiteral("//说明\r\n")) +
                                         QString::fromUtf8(blocks[type][0]) + c.indented + QString::fromUtf8(blocks[type][1]);
                EXPECT_EQ(ScriptActionText(action), expected) << type << " " << c.text.toStdString();
            }
}

TEST(ScriptActions, ContentIsNeededAndAConditionForBlocks)
{
    // Content made only of spaces and newlines counts as empty.
    __dsa_actions_ empty{0, QString(), QString(), QStringLiteral("  \n ")};
    EXPECT_EQ(CheckScriptAction(empty), QStringLiteral("内容不能为空"));
    // Type 1 opens an IF block and needs a condition; a condition of spaces is refused.
    __dsa_actions_ noCondition{1, QString(), QStringLiteral(" "), QStringLiteral("x = 1")};
    EXPECT_EQ(CheckScriptAction(noCondition), QStringLiteral("条件不能为空"));
    __dsa_actions_ plain{0, QStringLiteral(" d "), QString(), QStringLiteral("x = 1")};
    EXPECT_EQ(CheckScriptAction(plain), QString());
    // CheckScriptAction trims the description in the action it is given.
    EXPECT_EQ(plain.description, QStringLiteral("d"));
}

#include "CAppVarsManager.h"
#include "ProjectParameters.h"
#include "TestFiles.h"

TEST(ProjectParameters, IntegersParseWithoutTheLocaleAndRefuseOverflow)
{
    ScratchDir dir;
    CAppVarsManager store;
    // The first integer field found in the store opened with category -1 is used.
    ASSERT_TRUE(store.Open(dir.File("appvars.zoldb"), -1));
    __avm_field_* integer = nullptr;
    for (int i = 0; i < store.GetCount() && !integer; ++i)
        if (store.GetAt(i)->type == AVM_INTEGER)
            integer = store.GetAt(i);
    ASSERT_TRUE(integer);
    // "12,5" stops at the comma, so a comma is never read as a decimal point. "abc" stores 0, a
    // leading space is allowed, and 2147483647 is the largest accepted value.
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12"}, {"abc", "0"}, {" -7", "-7"}, {"2147483647", "2147483647"}};
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(StoreParameterText(store, integer, QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;
    // 99999999999 exceeds the 32-bit range, so no text comes back.
    EXPECT_FALSE(StoreParameterText(store, integer, QStringLiteral("99999999999")));
    EXPECT_EQ(integer->intValue, 2147483647);  // a refused text keeps the value
}

#include "ScriptHostFunctions.h"
#include "VariableEdit.h"

#include <cmath>

TEST(ProjectParameters, RealsThatAreNotFiniteAreRefusedWhereverTheyAreTyped)
{
    ScratchDir dir;
    CAppVarsManager store;
    ASSERT_TRUE(store.Open(dir.File("appvars.zoldb"), -1));
    __avm_field_* real = nullptr;
    for (int i = 0; i < store.GetCount() && !real; ++i)
        if (store.GetAt(i)->type == AVM_REAL)
            real = store.GetAt(i);
    ASSERT_TRUE(real);
    struct Case {
        const char* typed;
        bool stored;
        // "1e-400" underflows to 0 and is stored, while "1e400" overflows to infinity and is
        // refused like nan. "12.5abc" keeps its leading number, and "abc" stores 0.
        double value;  // what the variable holds afterwards (2.5 where it was refused)
    } cases[] = {{"nan", false, 2.5}, {"-NaN", false, 2.5}, {"inf", false, 2.5}, {"-Infinity", false, 2.5},
                 {"1e400", false, 2.5}, {"-1e400", false, 2.5}, {"1e-400", true, 0.0}, {"1e300", true, 1e300},
                 {"12.5abc", true, 12.5}, {"abc", true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset to 2.5 before each path, so a refusal shows as the value staying at 2.5.
        store.SetReal(real, 2.5);
        EXPECT_EQ(StoreParameterText(store, real, QString::fromUtf8(c.typed)).has_value(), c.stored);
        EXPECT_EQ(real->realValue, c.value);
        // the Options variable page: the whole edit is refused, the name included
        store.SetReal(real, 2.5);
        const std::string name = real->displayName;
        // ApplyVariableEdit applies the name and the value together, so a refused value leaves the
        // old name too.
        EXPECT_EQ(ApplyVariableEdit(store, *real, VariableEdit{"renamed", c.typed, false, false}), c.stored);
        EXPECT_EQ(real->realValue, c.value);
        EXPECT_EQ(real->displayName, c.stored ? "renamed" : name);
        // Restores the name so the next case compares against the original.
        real->displayName = name;
    }
    // delay's pause: none for these (an endless one for infinity before)
    for (const double ms : {std::nan(""), HUGE_VAL, -HUGE_VAL, -5.0})
        ScriptSleep(ms);
}
