// The element-expression script: its byte layout, its literals read back by the real engine, and its checks.
#include "CInterpreter.h"
#include "ElementScriptComposer.h"
#include "TestFiles.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <QString>

#include <clocale>
#include <cstdint>
#include <limits>

namespace {

// Loads a composed script into a fresh engine and evaluates `expression` there as text.
class LoadedScript {
public:
    // The script bytes are written to composed.esi in the object's own folder, then the engine
    // opens and loads it. Loaded() is false if either step fails, and RetrieveResult fills the
    // error text either way.
    explicit LoadedScript(const std::string& script)
    {
        m_path = m_dir.File("composed.esi");
        WriteBytes(m_path, std::vector<unsigned char>(script.begin(), script.end()));
        m_loaded = m_engine.Open() && m_engine.LoadScript(m_path.c_str());
        m_engine.RetrieveResult(m_error);
    }
    bool Loaded() const { return m_loaded; }
    const std::string& Error() const { return m_error; }
    // The expression runs with "return " in front. luaL_tolstring gives Lua's text form, such as
    // "4.0" for floats. The stack is emptied on both paths so that values don't pile up between
    // calls.
    std::string Eval(const std::string& expression)
    {
        lua_State* L = m_engine.State();
        if (luaL_dostring(L, ("return " + expression).c_str()) != LUA_OK) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return error;
        }
        std::size_t length = 0;
        const char* text = luaL_tolstring(L, -1, &length);
        std::string out(text, length);
        lua_settop(L, 0);
        return out;
    }
    CInterpreter& Engine() { return m_engine; }

private:
    ScratchDir m_dir;
    std::string m_path;
    CInterpreter m_engine;
    bool m_loaded = false;
    std::string m_error;
};

// A single Calculator composer is shared, and the tests use only its const members on it.
const ElementScriptComposer kCalculator(ElementScriptUse::Calculator);

}  // namespace

TEST(ElementScript, EachReadingTypeHasItsLine)
{
    ZkReadings r;
    r.SetInt("count", -7);
    r.SetInt64("big", 5000000000LL);
    r.SetReal("length", 12.5);
    r.SetText("text", "ok");
    r.SetColor("tint", 1, 2, 255);
    r.SetNumbers("size", ZRD_SIZE, {640, 480});
    r.SetPoints("center", {1.5, -2.25});
    r.SetQuads("axis", ZRD_LINE, {1, 2, 3, 4});
    r.SetQuads("box", ZRD_RECT, {10, 20, 30, 40});
    r.SetQuads("ring", ZRD_ELLIPSE, {5, 6, 7, 8});
    // Each element becomes one global table, with each reading on its own line indented by two
    // tabs and a comma after every entry but the last. Integers are written plain, reals with six
    // decimals and sizes as whole numbers, and text in quotes.
    const std::string expected =
        "line1 ={ \n"
        "\t\tcount= -7  , \n"
        "\t\tbig= 5000000000  , \n"
        "\t\tlength= 12.500000  , \n"
        "\t\ttext=\"ok\"  , \n"
        "\t\ttint={red=1, green=2, blue=255} , \n"
        "\t\tsize={x=640, y=480 } , \n"
        "\t\tcenter={x=1.500000, y=-2.250000 } , \n"
        "\t\taxis={p1 ={x=1.000000, y=2.000000}, p2 ={x=3.000000, y=4.000000 }  } , \n"
        "\t\tbox={left=10.000000, top=20.000000 , right=30.000000, bottom=40.000000 } , \n"
        "\t\tring={center={x=5.000000, y=6.000000}, rx=7.000000, ry=8.000000 } \n"
        "}  \n";
    EXPECT_EQ(kCalculator.ElementTables({{"line1", &r}}), expected);

    LoadedScript script(kCalculator.ElementTables({{"line1", &r}}));
    ASSERT_TRUE(script.Loaded()) << script.Error();
    // Integers stay Lua integers (size.x is integer, count+0 gives -7), and reals print with ".0":
    // length*2 = 12.5*2 = 25.0.
    const std::pair<const char*, const char*> reads[] = {
        {"line1.count + 0", "-7"},         {"math.type(line1.size.x)", "integer"}, {"line1.axis.p2.y", "4.0"},
        {"line1.box.right", "30.0"},       {"line1.ring.center.x", "5.0"},          {"line1.tint.blue", "255"},
        {"line1.length * 2", "25.0"},
    };
    for (const auto& [expression, value] : reads)
        EXPECT_EQ(script.Eval(expression), value) << expression;
}

TEST(ElementScript, ListsGiveTheirFirstValueAndEmptyOnesAreSkipped)
{
    ZkReadings r;
    // A declared list without values writes no entry, and a list with values writes only its first
    // one: widths {3, 4} gives 3.000000.
    r.Declare("found", ZRD_POINT, true);  // a list that found nothing has no value to write
    r.SetReals("widths", {3.0, 4.0});
    EXPECT_EQ(kCalculator.ElementTables({{"blob1", &r}}), "blob1 ={ \n\t\twidths= 3.000000  \n}  \n");
    // Null readings give an empty table.
    EXPECT_EQ(kCalculator.ElementTables({{"empty", nullptr}}), "empty ={ \n}  \n");
}

TEST(ElementScript, TextsAndOddTagsReadBackByteForByte)
{
    // Quotes, backslashes, line breaks, long-bracket closers, a zero byte, control bytes,
    // non-ASCII and empty text must all read back unchanged.
    const std::string texts[] = {
        "say \"hi\"",     "back\\slash\\",       "two\nlines\r\n",  "]]",   "]=]",       "\"} os.exit() x={\"",
        std::string("nul\0byte", 8), "\x01\x7f\t\x1b[0m", "中文读数", "\\",   "\\\"",      "",
    };
    ZkReadings r;
    for (std::size_t i = 0; i < std::size(texts); ++i)
        r.SetText("t" + std::to_string(i), texts[i]);
    r.SetInt("end", 1);         // a keyword as a tag
    r.SetInt("a b", 2);         // no name
    r.SetInt("x=1} y={", 3);    // would close the table
    r.SetInt(std::string("nul\0tag", 7), 4);
    LoadedScript script(kCalculator.ElementTables({{"ocr1", &r}}));
    ASSERT_TRUE(script.Loaded()) << script.Error();
    lua_State* L = script.Engine().State();
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        ASSERT_EQ(luaL_dostring(L, ("return ocr1.t" + std::to_string(i)).c_str()), LUA_OK);
        std::size_t length = 0;
        const char* back = lua_tolstring(L, -1, &length);
        EXPECT_EQ(std::string(back, length), texts[i]) << i;
        lua_settop(L, 0);
    }
    // Tags that are not Lua names are still reachable through bracket indexing: 1+2+3+4 gives 10.
    EXPECT_EQ(script.Eval("ocr1['end'] + ocr1['a b'] + ocr1['x=1} y={'] + ocr1['nul\\0tag']"), "10");
    // os is still defined and no globals x or y appeared, so none of the odd texts or tags ran as
    // code.
    EXPECT_EQ(script.Eval("os ~= nil and x == nil and y == nil"), "true");
}

TEST(ElementScript, NumbersIgnoreACommaLocale)
{
    ZkReadings r;
    r.SetReal("length", 10.5);
    r.SetPoints("center", {0.25, 3.75});
    // The locale is switched to one with a comma decimal, and the probe proves snprintf really
    // writes a comma. It is put back right after composing, before any check, and the tables still
    // use points.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate de_DE.UTF-8";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 10.5);
    const std::string tables = kCalculator.ElementTables({{"line1", &r}});
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_STREQ(probe, "10,5");  // the locale was really in force
    EXPECT_EQ(tables, "line1 ={ \n\t\tlength= 10.500000  , \n\t\tcenter={x=0.250000, y=3.750000 } \n}  \n");
}

TEST(ElementScript, IntegersKeepEveryDigitAndSizesStayWhole)
{
    ZkReadings r;
    r.SetInt64("max", std::numeric_limits<std::int64_t>::max());
    r.SetInt64("min", std::numeric_limits<std::int64_t>::min());
    r.SetInt64("big", -5000000000LL);
    r.SetNumbers("size", ZRD_SIZE, {2147483647.0, -2147483648.0});
    r.SetReal("inf", std::numeric_limits<double>::infinity());
    r.SetReal("nan", std::numeric_limits<double>::quiet_NaN());
    LoadedScript script(kCalculator.ElementTables({{"e", &r}}));
    ASSERT_TRUE(script.Loaded()) << script.Error();
    // The int64 extremes read back exactly and stay integers, the sizes concatenate without ".0",
    // infinity equals math.huge and NaN differs from itself.
    const std::pair<const char*, const char*> reads[] = {
        {"string.format('%d', e.max)", "9223372036854775807"},
        {"string.format('%d', e.min)", "-9223372036854775808"},
        {"math.type(e.min)", "integer"},
        {"e.big", "-5000000000"},
        {"e.size.x .. ' ' .. e.size.y", "2147483647 -2147483648"},
        {"e.inf == math.huge", "true"},
        {"e.nan ~= e.nan", "true"},
    };
    for (const auto& [expression, value] : reads)
        EXPECT_EQ(script.Eval(expression), value) << expression;
}

TEST(ElementScript, NamesThatCannotBeGlobalsAreLeftOut)
{
    ZkReadings r;
    r.SetInt("n", 1);
    std::vector<ScriptElement> elements;
    // Left out are a keyword, a leading digit, a space, non-ASCII, the empty name, a dotted name,
    // and names that are already globals or script functions such as math, tostring, _ENV, h2d,
    // calc_elem2 and trace.
    for (const char* name : {"line1", "end", "1line", "a b", "线1", "", "math", "tostring", "h2d", "calc_elem2",
                             "trace", "_ENV", "_Angle_2", "x.y"})
        elements.push_back({name, &r});
    std::vector<std::string> leftOut;
    const std::string tables = kCalculator.ElementTables(elements, &leftOut);
    EXPECT_EQ(tables, "line1 ={ \n\t\tn= 1  \n}  \n_Angle_2 ={ \n\t\tn= 1  \n}  \n");
    // Both lists keep the order of the input.
    EXPECT_EQ(leftOut, (std::vector<std::string>{"end", "1line", "a b", "线1", "", "math", "tostring", "h2d",
                                                 "calc_elem2", "trace", "_ENV", "x.y"}));
}

TEST(ElementScript, FunctionAndLibraryPiecesByUse)
{
    // Compose wraps the body in a function named by its use. The Calculator composer adds the
    // library with each line ending written as " \n", dropping the CR; SelectReadings leaves the
    // library out even when given one.
    const std::string library = "-- lib\r\nfunction one() return 1 end\nlast";
    std::string script, error;
    ASSERT_TRUE(kCalculator.Compose("1+2", library, {}, script, error));
    EXPECT_EQ(script, "\nfunction calc_elem2() \n\t return 1+2 \nend  \n-- lib \nfunction one() return 1 end \nlast \n");

    ASSERT_TRUE(ElementScriptComposer(ElementScriptUse::SelectReadings).Compose("x.y", library, {}, script, error));
    EXPECT_EQ(script, "\nfunction select_op_rdg() \n\t return x.y \nend  \n");

    ASSERT_TRUE(ElementScriptComposer(ElementScriptUse::UserFunction).Compose("local a = 1 return a", "", {}, script, error));
    EXPECT_EQ(script, "\nfunction user_func() \n\t local a = 1 return a \nend  \n");
}

TEST(ElementScript, BodiesThatDoNotCompileAloneAreRefusedBeforeAnythingIsWritten)
{
    ScratchDir dir;
    const QString path = QString::fromStdString(dir.File("zolelem2scri.esi"));
    // The file starts with "old" so the test can check that a refused body leaves it untouched.
    WriteBytes(path.toStdString(), {'o', 'l', 'd'});
    struct Case {
        ElementScriptUse use;
        const char* body;
    };
    // Refused are bodies that close the function early and define another, an unclosed comment, an
    // incomplete expression, a statement where Calculator expects an expression, and an unclosed
    // block.
    const Case refused[] = {
        {ElementScriptUse::Calculator, "1 end os.exit() function calc_elem2() return 2"},
        {ElementScriptUse::Calculator, "1\nend\nos.exit()\nfunction calc_elem2()\nreturn 2"},
        {ElementScriptUse::Calculator, "1 --[["},
        {ElementScriptUse::Calculator, "1+"},
        {ElementScriptUse::Calculator, "x = 1"},
        {ElementScriptUse::SelectReadings, "1 end os.exit() function select_op_rdg() return 2"},
        {ElementScriptUse::UserFunction, "end os.exit() function user_func()"},
        {ElementScriptUse::UserFunction, "if true then"},
        {ElementScriptUse::Calculator, "select('#', ...)"},  // fine alone, not inside the function
    };
    for (const Case& c : refused) {
        std::string error;
        const ElementScriptComposer composer(c.use);
        // Both WriteFile and Compose refuse with error text, and Compose leaves the script empty.
        EXPECT_EQ(composer.WriteFile(path, c.body, QString(), {}, error), ElementScriptStatus::BodyRejected) << c.body;
        EXPECT_FALSE(error.empty()) << c.body;
        std::string script;
        EXPECT_FALSE(composer.Compose(c.body, "", {}, script, error));
        EXPECT_TRUE(script.empty());
    }
    // After all the refusals the file still holds its first bytes.
    EXPECT_EQ(ReadBytes(path.toStdString()), (std::vector<unsigned char>{'o', 'l', 'd'}));

    std::string error;
    // A trailing -- comment is accepted, since the wrapper puts " \n" after the body before end.
    EXPECT_EQ(kCalculator.WriteFile(path, "1 -- a comment", QString(), {}, error), ElementScriptStatus::Written);
    // A missing folder gives FileFailed, which is distinct from BodyRejected.
    EXPECT_EQ(kCalculator.WriteFile(QString::fromStdString(dir.File("missing/x.esi")), "1", QString(), {}, error),
              ElementScriptStatus::FileFailed);
}
