// The project script engine: golden preamble and zol table, and a composed script that runs.
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "TestFiles.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Compared byte for byte, so every space, tab and newline in the preamble matters.
const char kPreamble[] =
    "OK = 1 \n FAIL =-1 \n"
    "BIT =0 \n BYTE=1 \n WORD=2 \n INT=3 \n FLOAT=4 \n TEXT=5 \n"
    "err={NONE=1, FAIL=-1,COMMFAIL=-2, TIMEOUT=-3,OUTOFRANGE=-4,\n"
    " NOTREADY  = -5, INEMERG=-6, PAUSED=-7, UNSUPPORT=-8, NOTRAINING=-9,\n"
    " BADSIZE=-10,MISMATCH=-11,NOSAMPLE=-12,FILEFAIL=-13,NOTOPEN=-14, \n"
    " SYSERROR=-15,CAMFAIL=-16, \n"
    "} \n"
    "\n--Indicater Properties --\n"
    "\n arrow ={  \n\t  NONE = 0, \n\t  FIRST = 1, \n\t SECOND = 2, \n\t  BOTH = 3  \n}  \n"
    "\n line ={  \n\t   SOLID = 0, \n\t  HIDDEN = 1, \n\t   CENTER = 2, \n\t   INCLUSION = 3  \n}  \n"
    "\n shape ={  \n\t  RECT = 0, \n\t  CIRCLE = 1, \n\t  ROUND_RECT = 2, \n}  \n"
    "\n-- public functions \n \n-- delay \n function wait(timeout) \n \t  delay(timeout) \n end \n "
    "\n function raise(pfn) \n\t  pfn()\n end  \n";

// BeforeInspect and AfterInspect take whatever on_before_inspect and on_after_inspect hold when
// this chunk runs, so the events must be written before the table.
const char kZolTable[] =
    "\nfunction _zol_inspect()\n   zol_inspect(__ZOL_HANDLE__)\nend \n"
    "\nfunction _zol_snapshot()\n   zol_snapshot(__ZOL_HANDLE__)\nend \n"
    "\nfunction _zol_alert()\n   zol_alert(__ZOL_HANDLE__)\nend \n"
    "\nfunction _zol_refresh()\n   zol_refresh(__ZOL_HANDLE__)\nend \n"
    "\nzol = { \n   ack=1,\n   total=0,\n"
    "   inspect=_zol_inspect,\n   snapshot=_zol_snapshot,\n   alert=_zol_alert,\n   refresh=_zol_refresh,\n"
    "   BeforeInspect=on_before_inspect, AfterInspect=on_after_inspect,\n} \n";

TEST(ScriptEngine, PreambleAndZolTableAreByteExact)
{
    CInterpreteZol engine;
    // Preset to check that a successful call clears it.
    QString error = "stale";
    std::ostringstream preamble;
    EXPECT_TRUE(engine.WritePreamble(preamble, 3, error));
    EXPECT_EQ(preamble.str(), kPreamble);
    EXPECT_TRUE(error.isEmpty());
    std::ostringstream other;
    // Task type 0 writes the same text as type 3.
    engine.WritePreamble(other, 0, error);
    EXPECT_EQ(other.str(), preamble.str()) << "the task type changes nothing";
    std::ostringstream zol;
    EXPECT_TRUE(engine.WriteZolTable(zol, error));
    EXPECT_EQ(zol.str(), kZolTable);
}

class ComposedScript : public ::testing::Test {
protected:
    ScratchDir dir;
    CInterpreteZol engine;
    // Declared after dir, so dir already exists when its File builds the path.
    std::string path = dir.File("zolprocscri.tmp");

    // Writes preamble, the var table of category 1, the three events and the zol table, and loads it.
    void Compose(const QString& before, const QString& after)
    {
        CAppVarsManager store;
        ASSERT_TRUE(store.Open(dir.File("appvars.zoldb"), 1));
        std::ofstream file(path, std::ios::binary);
        QString error;
        ASSERT_TRUE(engine.WritePreamble(file, 1, error));
        ASSERT_TRUE(store.WriteLuaTable(file));
        ASSERT_TRUE(engine.CompileEvent(file, "on_startup", "", error)) << error.toStdString();
        ASSERT_TRUE(engine.CompileEvent(file, "on_before_inspect", before, error)) << error.toStdString();
        ASSERT_TRUE(engine.CompileEvent(file, "on_after_inspect", after, error)) << error.toStdString();
        ASSERT_TRUE(engine.WriteZolTable(file, error));
        file.close();
        ASSERT_TRUE(engine.Open());
        ASSERT_TRUE(engine.LoadScript(path.c_str()));
    }
};

TEST_F(ComposedScript, EmptyEventsLoadWithTheTablesInPlace)
{
    Compose("", "");
    int value = 0;
    ASSERT_TRUE(engine.GetVarVal("err", "CAMFAIL", value));
    EXPECT_EQ(value, -16);
    ASSERT_TRUE(engine.GetVarVal("err", "NONE", value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(engine.GetVarVal("zol", "ack", value));
    EXPECT_EQ(value, 1);
    double total = -1;
    ASSERT_TRUE(engine.GetVarVal("zol", "total", total));
    EXPECT_EQ(total, 0.0);
    for (const char* event : {"on_startup", "on_before_inspect", "on_after_inspect"}) {
        // Preset to check that a successful call clears it.
        QString text = "stale";
        EXPECT_TRUE(engine.CallProc(event, text)) << event << ": " << text.toStdString();
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST_F(ComposedScript, EventsExchangeValuesWithTheRun)
{
    // Before: n[1] = 3 × 2 = 6. After: 6 > 5, so ack becomes err.FAIL, which is -1, and t[2] is
    // set.
    Compose("var.n[1] = zol.total * 2", "IF var.n[1] > 5 THEN\n zol.ack = err.FAIL\n var.t[2] = 'bad!'\nEND");
    ASSERT_TRUE(engine.SetVarVal("zol", "total", 3.0));
    QString text;
    ASSERT_TRUE(engine.CallProc("on_before_inspect", text)) << text.toStdString();
    double n1 = 0;
    // GetVarVal's index is zero-based: 0 reads n[1], and 1 below reads t[2].
    ASSERT_TRUE(engine.GetVarVal("var", "n", 0, n1));
    EXPECT_EQ(n1, 6.0);
    ASSERT_TRUE(engine.CallProc("on_after_inspect", text)) << text.toStdString();
    int ack = 0;
    ASSERT_TRUE(engine.GetVarVal("zol", "ack", ack));
    EXPECT_EQ(ack, -1);
    QString t2;
    ASSERT_TRUE(engine.GetVarVal("var", "t", 1, t2));
    EXPECT_EQ(t2, "bad!");
}

TEST_F(ComposedScript, UnregisteredZolAlertFailsTheEventWithItsMessage)
{
    // Only Open was called, with no host functions registered, so zol_alert does not exist and the
    // call fails.
    Compose("zol.alert()", "");
    QString text;
    EXPECT_FALSE(engine.CallProc("on_before_inspect", text));
    // The error text starts with the script's path and names the missing function.
    EXPECT_TRUE(text.startsWith(QString::fromStdString(path) + ":")) << text.toStdString();
    EXPECT_TRUE(text.contains("zol_alert")) << text.toStdString();
}

TEST_F(ComposedScript, CanvasReadingsReachTheToolTableAndColoursReadBack)
{
    Compose("", "");
    ZkReadings record;
    record.SetInt("count", 3);
    record.SetReals("widths", {1.5, 2.5});
    record.SetText("code", "AB\"12");
    record.SetPoints("centres", {1, 2, 3, 4});
    // The readings land in the global __sight1_tool1.
    ASSERT_TRUE(engine.SetReadingBank("sight1", "tool1", &record));
    WriteText(dir.File("check.lua"), "function check() local t = __sight1_tool1\n"
                                     "  return t.count[1] .. t.widths[2] .. t.code[1] .. t.centres[2].x .. #t.centres end\n"
                                     "mark = { color = { red = 10, green = 20, blue = 30 } }\n");
    ASSERT_TRUE(engine.LoadScript(dir.File("check.lua").c_str()));
    QString text;
    ASSERT_TRUE(engine.CallProc("check", text)) << text.toStdString();
    // "3", then "2.5", then AB"12, then the second point's x "3.0", then "2", since four numbers
    // make two points.
    EXPECT_EQ(text, "32.5AB\"123.02");
    __zk_rgba_ color;
    // Reads a table with red, green and blue fields as a colour.
    ASSERT_TRUE(engine.GetVarVal("mark", "color", color));
    EXPECT_TRUE(color == zkRgba(10, 20, 30));
    // The cast chooses the ZkReadings overload, and a null record is refused.
    EXPECT_FALSE(engine.SetReadingBank("sight1", "tool1", static_cast<const ZkReadings*>(nullptr)));
}

TEST(ScriptEngine, CompileEventReportsSyntaxErrorsAndWritesNothing)
{
    CInterpreteZol engine;
    std::ostringstream file;
    QString error;
    // The IF has no END, so compiling fails.
    EXPECT_FALSE(engine.CompileEvent(file, "on_after_inspect", "IF x THEN\n y = 1\n", error));
    // The error is prefixed with the event name, and nothing is written to the stream.
    EXPECT_TRUE(error.startsWith("on_after_inspect:")) << error.toStdString();
    EXPECT_EQ(file.str(), "");
}

}  // namespace
