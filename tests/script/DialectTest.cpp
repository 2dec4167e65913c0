// The event dialect, judged by running the translated text in Lua; and the error word table.
#include "CInterpreteZol.h"
#include "ScriptDialect.h"
#include "ScriptErrorText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Translates `snippet`, compiles it as the event "ev" and returns what calling it gives.
std::string RunEvent(const std::string& snippet)
{
    // Each call uses a fresh folder and engine. The three stages return distinct prefixes, so a
    // failing case shows whether it broke at compile, load or run.
    ScratchDir dir;
    const std::string path = dir.File("event.lua");
    CInterpreteZol engine;
    QString error;
    {
        std::ofstream file(path, std::ios::binary);
        if (!engine.CompileEvent(file, "ev", QString::fromStdString(snippet), error))
            return "compile error: " + error.toStdString();
    }
    if (!engine.DoEvents(QString::fromStdString(path), error)) return "load error: " + error.toStdString();
    QString text;
    // On failure CallProc puts the error in text; on success text holds the returned value.
    if (!engine.CallProc("ev", text)) return "run error: " + text.toStdString();
    return text.toStdString();
}

TEST(Dialect, TranslatedSnippetsComputeTheirValues)
{
    struct Case {
        const char* what;
        const char* snippet;
        const char* value;
    };
    // Each snippet is written in the dialect and expects the text of its RETURN. In FOR, evens add
    // 2+4+6=12 and odds subtract 3, giving 9. In WHILE, each pass steps k until it is even (2, 4,
    // 6), giving 3*100+6=306. SET makes a local 2 while the global stays 1, giving "21". a--b
    // reads as a_b. false||7 plus true&&1 gives 8.
    const Case cases[] = {
        {"IF/ELSE/END", "SET x = 3\r\nIF x > 2 THEN \r\n    r = 'big'\r\nELSE\r\n    r = 'small'\r\nEND \r\nRETURN r", "big"},
        {"nested IF in FOR/NEXT", "SET s = 0\nFOR i = 1, 6 DO \n IF i % 2 == 0 THEN s = s + i ELSE s = s - 1 END\nNEXT \nRETURN s", "9"},
        {"WHILE/AGAIN with an inner DO/UNTIL",
         "SET n = 0\nSET k = 0\nWHILE n < 3 DO \n n = n + 1\n DO\n  k = k + 1\n UNTIL k % 2 == 0\nAGAIN \nRETURN n * 100 + k", "306"},
        {"BREAK mid-block", "SET i = 0\nWHILE true DO\n i = i + 1\n IF i == 5 THEN BREAK\n i = 100 END\nAGAIN\nRETURN i", "5"},
        {"SET is local", "g = 1\nSET g = 2\nRETURN g .. _ENV.g", "21"},
        {"JUMP to a label", "SET i = 0\nagain:\ni = i + 1\nIF i < 3 THEN JUMP again END\nRETURN i", "3"},
        {"JUMP forward with the colon", "SET r = 'skipped'\nJUMP done:\nr = 'ran'\n  done:  \nRETURN r", "skipped"},
        {"RETURN mid-block", "RETURN 1\nRETURN 2", "1"},
        {"RETURN inside IF before END", "IF true THEN RETURN 'early' END\nRETURN 'late'", "early"},
        {"RETURN over lines in brackets", "RETURN (1 +\n 2)", "3"},
        {"!= against !", "SET a = 1\nIF a != 2 && !(a == 2) THEN RETURN 'ne' END\nRETURN 'eq'", "ne"},
        {"! alone", "RETURN tostring(!false) .. tostring(!nil)", "truetrue"},
        {"&& and ||", "RETURN (false || 7) + (true && 1)", "8"},
        {"strings keep ! -- //", "RETURN 'OK!' .. \"--x\" .. '//y' .. [[a!=b]] .. [==[http://h]==]", "OK!--x//ya!=bhttp://h"},
        {"escaped quote in a string", "RETURN \"say \\\"hi!\\\" // not a comment\"", "say \"hi!\" // not a comment"},
        {"// comment removed", "SET a = 1 // a = 2\nRETURN a // done", "1"},
        {"-- becomes _", "SET a_b = 5\nRETURN a--b", "5"},
        {"lower-case keywords are names", "SET end = 4\nSET until = 5\nSET and = 1\nRETURN end + until + and", "10"},
        {"words match whole", "SET ENDING = 1\nSET DOX = 2\nSET MYIF = 3\nRETURN ENDING + DOX + MYIF", "6"},
        {"empty IF body", "IF false THEN\nEND\nRETURN 'x'", "x"},
        {"RETURN in a function in a RETURN", "SET v = 4\nRETURN select(2, pcall(function() RETURN v + 1 END))", "5"},
        {"RETURN of a function returning a function", "SET f = function() RETURN function() RETURN 7 END END\nRETURN f()()", "7"},
        {"blocks inside the returned function",
         "RETURN (function(n) SET s = 0\nFOR i = 1, n DO\n IF i > 1 THEN s = s + i END\nNEXT\nWHILE s > 100 DO s = s - 1 AGAIN\n"
         "RETURN s END)(4)", "9"},
    };
    // Each case runs separately, and a failure prints its name and snippet.
    for (const Case& c : cases) EXPECT_EQ(RunEvent(c.snippet), c.value) << c.what << "\n" << c.snippet;
}

TEST(Dialect, ErrorsPointAtTheUsersLine)
{
    // The fault sits on the snippet's fourth line. The "ev:4:" prefix shows that translation keeps
    // the line count through the comment line and the block words; rfind at 0 tests for a prefix.
    const std::string result = RunEvent("SET a = 1\n// a comment line\nIF a THEN\n  x = = 2\nEND");
    EXPECT_EQ(result.rfind("compile error: ev:4:", 0), 0u) << result;
}

TEST(Dialect, NoLuaCommentSurvivesTranslation)
{
    std::string text = "a = 1 --[[ x ]] b = 2\n--c = 3";
    // "--" becomes "_" even where it opens a block comment, so no Lua comment is left and the
    // bracket text stays as code.
    ScriptDialect::TranslateToLua(text);
    EXPECT_EQ(text, "a = 1 _[[ x ]] b = 2\n_c = 3");
    std::string empty;
    ScriptDialect::TranslateToLua(empty);
    EXPECT_EQ(empty, "");
}

TEST(ScriptErrorText, RendersWordByWord)
{
    // Words are translated one by one, each with a leading space, and runs of spaces collapse to
    // one. Words not in the table, such as "value", "single" and "zol:3:", pass through unchanged,
    // and empty input gives empty output.
    EXPECT_EQ(TranslateScriptError("Attempt to CALL a nil value (a table value)"),
              " 试图 去 调用 a 空 value (一个 复合数据（对象） 值)");
    EXPECT_EQ(TranslateScriptError("zol:3:  attempt  to index"), " zol:3: 试图 去 索引");
    EXPECT_EQ(TranslateScriptError("single"), " single");
    EXPECT_EQ(TranslateScriptError(""), "");
    // A single word not found in the table comes back unchanged.
    EXPECT_EQ(TranslateScriptErrorWord("Nil"), "Nil");
}

}  // namespace
