// The variables store in memory: lookups, typed values, restore, the Lua table, flagged values.
#include "CAppVarsManager.h"
#include "CInterpreter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class AppVars : public ::testing::Test {
protected:
    // ScratchDir gives each test its own folder, and the store opens a file named appvars.zoldb
    // inside it.
    ScratchDir dir;
    CAppVarsManager store;

    // ASSERT_TRUE in a void helper returns only from the helper, so a failed Open still lets the
    // calling test body run on.
    void OpenCategory(int category) { ASSERT_TRUE(store.Open(dir.File("appvars.zoldb"), category)); }
};

TEST_F(AppVars, LookupByNameAndIndexUsesProgramNames)
{
    OpenCategory(1);
    // Indexes are zero-based but program names count from one: index 0 of n is "n[1]", and index
    // 14 of t gives the display name ending in 15.
    EXPECT_EQ(CAppVarsManager::GetProgramName(store.FindByProgramName("n", 0)), "n[1]");
    // An index of -1 asks for a plain variable that is not an array.
    EXPECT_EQ(CAppVarsManager::GetProgramName(store.FindByProgramName("good", -1)), "good");
    EXPECT_EQ(store.FindByProgramName("Good", -1), nullptr);  // case-sensitive
    // n has 15 elements (the Lua table below writes 15 values), so indexes run 0 to 14 and 15
    // gives null rather than being clamped.
    EXPECT_EQ(store.FindByProgramName("n", 15), nullptr);     // n[16] does not exist
    EXPECT_EQ(store.FindByProgramName("n", -1), nullptr);     // an array has no bare element
    EXPECT_EQ(store.GetDisplayName("t", 14), "文本15");
    EXPECT_EQ(store.GetDisplayName("nope", -1), "");
    // FindField with the category number reaches the very same object, so the pointers compare
    // equal.
    EXPECT_EQ(store.FindField(1, "t", 14), store.FindByProgramName("t", 14));
    store.Close();
    // After Close, lookups give null and GetValueText gives empty text instead of failing.
    EXPECT_EQ(store.FindByProgramName("good", -1), nullptr);
    EXPECT_EQ(store.GetValueText("good", -1), "");
}

TEST_F(AppVars, TypedValuesSetGetAndFormat)
{
    OpenCategory(1);
    struct Case {
        const char* name;
        int index;
        const char* input;
        const char* formatted;
        double asReal;
    };
    // Booleans accept only the exact text "true", so "True" and "1" give false. Reals read a
    // leading number and ignore the rest ("-1e3x" gives -1000), turn non-numbers into 0 and format
    // with six decimals. Text is kept as typed, and GetAsReal reads its leading number ("3.5 mm"
    // gives 3.5).
    const Case cases[] = {
        {"good", -1, "true", "true", 1.0},  {"good", -1, "True", "false", 0.0}, {"ng", -1, "1", "false", 0.0},
        {"n", 0, "2.5", "2.500000", 2.5},   {"n", 1, "-1e3x", "-1000.000000", -1000.0},
        {"n", 2, "abc", "0.000000", 0.0},   {"t", 0, "3.5 mm", "3.5 mm", 3.5},
        {"t", 1, "", "", 0.0},
    };
    // All cases share one open store; "good" is set twice, and the second case checks the later
    // value.
    for (const Case& c : cases) {
        __avm_field_* v = store.FindByProgramName(c.name, c.index);
        ASSERT_NE(v, nullptr) << c.name;
        store.SetFromText(v, c.input);
        EXPECT_EQ(CAppVarsManager::FormatValue(v), c.formatted) << c.name << " <- " << c.input;
        EXPECT_DOUBLE_EQ(CAppVarsManager::GetAsReal(v), c.asReal) << c.name << " <- " << c.input;
    }
    store.Close();

    OpenCategory(2);
    __avm_field_* count = store.FindByProgramName("c", 0);
    // The integer parse skips the leading space and stops at the first non-digit, so " 42abc"
    // gives 42.
    store.SetFromText(count, " 42abc");
    EXPECT_EQ(CAppVarsManager::FormatValue(count), "42");
    EXPECT_EQ(CAppVarsManager::GetInt(count), 42);
    // GetReal reads only real variables, while GetAsReal converts: the integer 42 gives 0 and
    // 42.0.
    EXPECT_EQ(CAppVarsManager::GetReal(count), 0.0);  // not a real
    EXPECT_EQ(CAppVarsManager::GetAsReal(count), 42.0);
    EXPECT_EQ(CAppVarsManager::FormatValue(nullptr), "");
}

TEST_F(AppVars, TypedSettersRefuseOtherTypesAndAClosedStore)
{
    OpenCategory(1);
    __avm_field_* good = store.FindByProgramName("good", -1);
    __avm_field_* n1 = store.FindByProgramName("n", 0);
    // Typed setters return false when the variable's type differs and leave the value alone, so
    // good is still 1 at the later check.
    EXPECT_TRUE(store.SetBool(good, true));
    EXPECT_EQ(CAppVarsManager::GetBool(good), 1);
    EXPECT_FALSE(store.SetInt(good, 5));
    EXPECT_FALSE(store.SetReal(good, 5.0));
    EXPECT_FALSE(store.SetBool(n1, true));
    EXPECT_TRUE(store.SetReal(n1, 1.25));
    // A null variable is refused as well.
    EXPECT_FALSE(store.SetInt(nullptr, 1));
    EXPECT_EQ(CAppVarsManager::GetBool(good), 1);
    EXPECT_EQ(CAppVarsManager::GetReal(n1), 1.25);

    // A variable kept past Close is no longer writable through the store.
    CAppVarsManager other;
    __avm_field_ detached = *good;
    EXPECT_FALSE(other.SetBool(&detached, false));
    other.SetFromText(&detached, "false");
    // Neither SetBool nor SetFromText changes a copy that the never-opened store does not hold, so
    // intValue keeps the 1 set above.
    EXPECT_EQ(detached.intValue, 1);
}

TEST_F(AppVars, RestoreDefaultUsesTheRestoreRules)
{
    OpenCategory(2);
    __avm_field_* w1 = store.FindByProgramName("w", 0);
    __avm_field_* df1 = store.FindByProgramName("df", 0);
    store.SetFromText(w1, "9");
    w1->displayName = "edited";
    w1->displayFlag = 0;
    // RestoreDefault is static and needs no store: it resets the value, display name, output flag
    // and parameter flag, and keeps the display flag.
    CAppVarsManager::RestoreDefault(w1);
    CAppVarsManager::RestoreDefault(df1);
    EXPECT_EQ(w1->displayName, "标准值1");
    EXPECT_EQ(w1->intValue, 0);
    EXPECT_EQ(w1->outputFlag, 1);  // a new file has none: the restore rules differ on purpose
    EXPECT_EQ(w1->parameterFlag, 1);
    EXPECT_EQ(w1->displayFlag, 0);  // kept
    EXPECT_EQ(df1->outputFlag, 1);
    store.Close();

    OpenCategory(3);
    __avm_field_* m5 = store.FindByProgramName("m", 4);
    // m[5] opens with output flag 1 yet restores to 0.
    EXPECT_EQ(m5->outputFlag, 1);
    CAppVarsManager::RestoreDefault(m5);
    EXPECT_EQ(m5->outputFlag, 0);
    store.Close();

    OpenCategory(1);
    __avm_field_* t1 = store.FindByProgramName("t", 0);
    store.SetFromText(t1, "abc");
    t1->name = "zz";  // a name unknown to the category keeps its display name
    t1->displayName = "keep";
    CAppVarsManager::RestoreDefault(t1);
    // The value is still reset under the unknown name; only the display name is left as it was.
    EXPECT_EQ(t1->text, "");
    EXPECT_EQ(t1->displayName, "keep");
}

TEST_F(AppVars, LuaTableOfCategoryOneHasItsExactText)
{
    OpenCategory(1);
    std::ostringstream out;
    ASSERT_TRUE(store.WriteLuaTable(out));
    // Each array is written as a nested table on one line, with 15 defaults that each end in a
    // comma; booleans are written as false.
    std::string reals = "\t\t ";
    std::string texts = "\t\t ";
    for (int i = 0; i < 15; ++i) {
        reals += "0,";
        texts += "\"\",";
    }
    EXPECT_EQ(out.str(), "\nvar = { \n\t good = false, \n\t ng = false, \n"
                         "\t n = { \n" + reals + "\n\t }, \n"
                         "\t t = { \n" + texts + "\n\t }, \n} \n");
    store.Close();
    std::ostringstream none;
    // A closed store writes nothing and returns false.
    EXPECT_FALSE(store.WriteLuaTable(none));
    EXPECT_EQ(none.str(), "");
}

TEST_F(AppVars, LuaTableOfEveryCategoryLoadsWithOneMemberPerVariable)
{
    // For categories 0 to 5, the table is written to a file and run by a real interpreter, so any
    // syntax fault fails the load.
    for (int category = 0; category < 6; ++category) {
        OpenCategory(category);
        const std::string script = dir.File("var.lua");
        {
            std::ofstream file(script, std::ios::binary);
            // The inner scope closes the ofstream so the file is flushed before DoEvents reads it.
            ASSERT_TRUE(store.WriteLuaTable(file));
        }
        CInterpreter lua;
        std::string error;
        ASSERT_TRUE(lua.DoEvents(script.c_str(), error)) << error;
        for (int i = 0; i < store.GetCount(); ++i) {
            const __avm_field_* v = store.GetAt(i);
            std::string text;
            EXPECT_TRUE(lua.GetVarVal("var", v->name.c_str(), v->index, text))
                << category << ": " << CAppVarsManager::GetProgramName(v);
            // The defaults are false for booleans, empty text for text and 0 for every other type.
            EXPECT_EQ(text, v->type == AVM_BOOLEAN ? "false" : v->type == AVM_TEXT ? "" : "0");
        }
        store.Close();
    }
}

TEST_F(AppVars, PostFlaggedValuesListsDisplayAndOutputVariables)
{
    OpenCategory(4);
    store.SetFromText(store.FindByProgramName("dt", 0), "第一");
    store.SetFromText(store.FindByProgramName("x", 0), "1.5");
    std::vector<std::string> lines;
    // The callback runs once per line, always at level 0, in store order. Each line holds the
    // display name, the program name in brackets and the value, with text quoted. sn[1] and y[1]
    // are listed although never set, so the selection goes by flag, not by value.
    store.PostFlaggedValues([&](int level, const std::string& text) {
        EXPECT_EQ(level, 0);
        lines.push_back(text);
    });
    const std::vector<std::string> expected = {"  编号1(sn[1]): 0", "  说明1(dt[1]): \"第一\"",
                                               "  水平位置1(x[1]): 1.500000", "  垂直位置1(y[1]): 0.000000"};
    EXPECT_EQ(lines, expected);
}

}  // namespace
