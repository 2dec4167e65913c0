// The sight's script block, the mark tables read back, name clashes, and the composed script loading.
#include "../camera/CameraTestSupport.h"

#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "Marks.h"
#include "ProcessScriptComposer.h"
#include "ScriptRunHost.h"
#include "SeamDoubles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Creates a mark of the given type and adds it to the view under the placeholder "m" before it
// gets its real name. The raw pointer is returned so a test can set and read the mark's values,
// and no test here deletes it.
template <class Mark>
Mark* AddMark(CSightView& view, const char* name)
{
    auto* mark = new Mark;
    view.AddMark(mark, QStringLiteral("m"), false);
    mark->SetName(name);  // as a rename or a stored project may name it; adding numbers names
    return mark;
}

TEST(SightScriptBlock, AnEmptySightGivesItsFunctionsAndTable)
{
    CInterpreteZol engine;
    CSightView view;
    view.SetName(QStringLiteral("sight1"));
    std::ostringstream out;
    QString error;
    // The block is compared byte for byte, including trailing spaces, tabs and the six-digit scale
    // values, so any change to ExportScript's spacing fails this test. For a sight with no marks
    // the reading section stays empty, and the table holds HANDLE=1, unit scales, the three
    // function fields and zeroed alignment fields.
    ASSERT_TRUE(view.ExportScript(out, engine, error)) << error.toStdString();
    EXPECT_EQ(out.str(),
              "\n-- SIGHT OUTPUT (sight1) \n"
              "function __sight1_world(ori_pt)  \n\t\t    return sight_world(__SIGHT1_HANDLE__, ori_pt) \nend \n"
              "function __sight1_snapshot(file_path)  \n\t\t   sight_snapshot(__SIGHT1_HANDLE__, file_path) \nend \n"
              "function __sight1_inspect()  \n\t\t    return sight_inspect(__SIGHT1_HANDLE__) \nend \n"
              "--BEGIN READING SECTION  \n--END READING SECTION  \n"
              "sight1 ={  \n   HANDLE=1,\n   SCALE_X=1.000000, SCALE_Y=1.000000, \n"
              "  world=__sight1_world, \n  snapshot=__sight1_snapshot, \n  inspect=__sight1_inspect, \n"
              "   ALIGN_OX=0, ALIGN_OY=0, \n   ALIGN_CX=0, ALIGN_CY=0, \n   ALIGN_ANGLE=0, \n}  \n\n");
    // The handle name is the sight name in upper case between "__" and "_HANDLE__": "Sight1" gives
    // "__SIGHT1_HANDLE__", the same global the exported wrappers pass for "sight1".
    EXPECT_EQ(CSightView::ScriptHandleName(QStringLiteral("Sight1")), QStringLiteral("__SIGHT1_HANDLE__"));
}

TEST(SightScriptBlock, NamesThatCannotStandRefuseTheBlock)
{
    // why labels the trace, sights lists each sight's name with its marks' names, and tools are
    // created on the first sight only.
    struct Case {
        const char* why;
        std::vector<std::pair<const char*, std::vector<const char*>>> sights;  // name, then marks
        std::vector<const char*> tools;                                       // tools of the first sight
    };
    // Every case here must be refused. In the clash case, sight "a" with mark "b_c" and sight
    // "a_b" with mark "c" both give the global __a_b_c under the __<sight>_<mark> pattern the
    // composed script uses.
    const Case cases[] = {
        {"a sight-table field", {{"s", {"world"}}}, {}},
        {"a sight-table field", {{"s", {"HANDLE"}}}, {}},
        {"a sight-table field", {{"s", {"SCALE_Y"}}}, {}},
        {"an alignment field", {{"s", {"ALIGN_CX"}}}, {}},
        {"a tool named like a sight function", {{"s", {}}}, {"snapshot"}},
        {"a mark and a tool of one name", {{"s", {"t"}}}, {"t"}},
        {"a mark named like a tool's function", {{"s", {"t_move"}}}, {"t"}},
        {"a Lua keyword", {{"s", {"end"}}}, {}},
        {"a sight named like a library global", {{"math", {}}}, {}},
        {"a name that is no identifier", {{"s", {"标记"}}}, {}},
        {"two sights' globals coincide", {{"a", {"b_c"}}, {"a_b", {"c"}}}, {}},
        {"sights whose names differ only in case", {{"cam", {}}, {"Cam", {}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // views owns the sights for one case, and sights holds the raw pointers CheckSightNames
        // takes, in the order the case lists them.
        std::vector<std::unique_ptr<CSightView>> views;
        std::vector<CSightView*> sights;
        for (const auto& [name, marks] : c.sights) {
            views.push_back(std::make_unique<CSightView>());
            views.back()->SetName(QString::fromUtf8(name));
            for (const char* mark : marks)
                AddMark<CMark>(*views.back(), mark);
            sights.push_back(views.back().get());
        }
        for (const char* tool : c.tools)
            views.front()->CreateTool(358, false)->SetName(tool);
        QString error;
        // A refusal must come with a message, so a false result with an empty error still fails
        // the case.
        EXPECT_FALSE(ProcessScriptComposer::CheckSightNames(sights, error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The control case shows that a plain sight and mark pass, so the refusals above come from the
    // names and not from a check that fails on everything.
    CSightView fine;
    fine.SetName(QStringLiteral("a"));
    AddMark<CMark>(fine, "b");
    QString error;
    EXPECT_TRUE(ProcessScriptComposer::CheckSightNames({&fine}, error)) << error.toStdString();
}

// The composed script with a sight holding every mark kind and a tool: it loads, its mark tables
// carry the marks' values (a hostile caption included), and a script's changes come back.
class ProcessScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals shape the composed script. AfterInspectScript is the text the
        // on_after_inspect check expects to run, and TearDown resets both so later tests start
        // from 0 and an empty script.
        InspectTaskType = 1;
        AfterInspectScript = QStringLiteral("var.good = true");
        m_view.SetName(QStringLiteral("sight1"));
        m_label = AddMark<CLabel>(m_view, "lab");
        // The caption holds a quote, "]]", a newline and "--", and any of these could end or
        // comment out a Lua literal if written unescaped.
        m_label->SetCaption("a\"]]\n-- x");
        m_comment = AddMark<CComment>(m_view, "com");
        m_line = AddMark<CLine>(m_view, "ln");
        // Width 4 is the reference value for checking that script edits leave a line mark's width
        // alone.
        m_line->SetLineWidth(4);
        m_mark = AddMark<CMark>(m_view, "mk");
        m_picture = AddMark<CPicture>(m_view, "pic");
        m_shape = AddMark<CShapeEx>(m_view, "shp");
        AddMark<CZeroPos>(m_view, "zero");
        m_view.CreateTool(358, false)->SetName("blob");
        // The store file lives in the test's program folder and is opened with category 1.
        ASSERT_TRUE(m_store.Open(m_folder.Path(QStringLiteral("appvars.zoldb")).toStdString(), 1));
    }
    void TearDown() override
    {
        InspectTaskType = 0;
        AfterInspectScript.clear();
    }
    // Each call builds a new composer bound to this engine and the idle host, which composes the
    // one sight into m_store.
    bool Compose() { return ProcessScriptComposer(m_engine, &m_runHost).BuildProcessScript(m_store, {&m_view}, 0); }
    // Runs Lua text in the loaded script through a hook-like function of its own.
    bool Run(const char* lua)
    {
        std::ostringstream out;
        std::string error;
        // The Lua text becomes the body of a function named test_step. step.lua is then loaded
        // into the engine that already holds the script, and the function is called; a failure at
        // any of these steps makes Run return false.
        CInterpreter::CompileFunc(out, "test_step", lua, error);
        const QString path = m_folder.Path(QStringLiteral("step.lua"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray::fromStdString(out.str()));
        file.close();
        QString text;
        return m_engine.LoadScript(path.toUtf8().constData()) && m_engine.CallProc(QStringLiteral("test_step"), text);
    }

    // Each host callback does nothing, so the composed script can be loaded and called without a
    // camera behind it.
    struct IdleRunHost : ScriptRunHost {
        void ZolSnapshot() override {}
        void ZolInspect() override {}
        void ZolRefresh() override {}
    } m_runHost;
    // Members are destroyed in reverse order, so the view, engine and store go before the program
    // folder and the seam doubles.
    ScopedSeamDoubles m_seams;
    ProgramFolder m_folder;
    CAppVarsManager m_store;
    CInterpreteZol m_engine;
    CSightView m_view;
    CLabel* m_label = nullptr;
    CComment* m_comment = nullptr;
    CLine* m_line = nullptr;
    CMark* m_mark = nullptr;
    CPicture* m_picture = nullptr;
    CShapeEx* m_shape = nullptr;
};

TEST_F(ProcessScript, LoadsAndDeletesItsFile)
{
    // On failure the message shows the text of the last message box the seam doubles recorded, if
    // there was one.
    ASSERT_TRUE(Compose()) << (m_seams.boxes.asked.empty() ? "" : m_seams.boxes.asked.back().text.toStdString());
    EXPECT_TRUE(m_engine.IsOpen());
    // Composing loads the script and removes its file afterwards.
    EXPECT_FALSE(QFile::exists(ProcessScriptComposer::ScriptPath()));
    QString caption;
    ASSERT_TRUE(m_engine.GetVarVal(QStringLiteral("__sight1_lab"), QStringLiteral("text"), caption));
    // The caption reads back unchanged only if the quote, "]]" and newline were escaped instead of
    // closing the string.
    EXPECT_EQ(caption.toStdString(), m_label->GetCaption()) << "a caption cannot end its literal";
    int handle = 0;
    EXPECT_TRUE(m_engine.GetVarVal(QStringLiteral("sight1"), QStringLiteral("HANDLE"), handle));
    EXPECT_GT(handle, 0);
    QString error;
    // The hook runs AfterInspectScript, set in SetUp to "var.good = true", which the next read
    // checks.
    EXPECT_TRUE(m_engine.CallProc(QStringLiteral("on_after_inspect"), error)) << error.toStdString();
    bool good = false;
    EXPECT_TRUE(m_engine.GetVarVal(QStringLiteral("var"), QStringLiteral("good"), -1, good));
    EXPECT_TRUE(good);
}

TEST_F(ProcessScript, MarkTablesComeBackToTheMarks)
{
    ASSERT_TRUE(Compose());
    ASSERT_TRUE(Run("__sight1_lab.text = 'moved'\n"
                    "__sight1_lab.color = {red=1, green=2, blue=3, alpha=0}\n"
                    "__sight1_com.borderwidth = 15\n"
                    "__sight1_shp.borderwidth = 0\n"
                    "__sight1_ln.x2 = 77\n"
                    "__sight1_ln.arrow = 3\n"
                    "__sight1_mk.x = 'not a number'\n"
                    "__sight1_pic.image = 0\n"));
    // The y value is captured before the update, so the check below compares against the mark's
    // own earlier value.
    const int markY = m_mark->GetCurPos().y;
    // Values come back through each mark's table. Border widths of 15 and 0 come back as 9 and 1,
    // x2 lands in end point 1, and arrow lands in the end marks.
    m_view.UpdateMarksFromScript(m_engine);
    EXPECT_EQ(m_label->GetCaption(), "moved");
    EXPECT_EQ(m_label->GetTextColor(), (__zk_rgba_{1, 2, 3, 0}));
    EXPECT_EQ(m_comment->GetLineWidth(), 9) << "border widths are held to 1..9";
    EXPECT_EQ(m_shape->GetLineWidth(), 1);
    EXPECT_EQ(m_line->GetEndPoint(1).x, 77);
    EXPECT_EQ(m_line->GetEndMarks(), 3);
    EXPECT_EQ(m_line->GetLineWidth(), 4) << "a line mark keeps its width";
    EXPECT_EQ(m_mark->GetCurPos().y, markY) << "a key that does not read keeps the mark's value";
    // The picture had no image before, so a null image shows that "image 0" changed nothing.
    EXPECT_EQ(m_picture->GetImage(), nullptr) << "image 0 leaves the picture alone";
}

TEST_F(ProcessScript, ALongToolNameKeepsItsWholeLines)
{
    // A 250-character name appears twice in the sight table's line, once with "__sight1_" before
    // it, which is already 509 characters before any separators.
    const std::string name(250, 't');
    m_view.CreateTool(358, false)->SetName(name);
    ASSERT_TRUE(Compose());
    // error('cut') makes test_step fail, and so Run return false, if either the table entry or its
    // move function was cut short.
    const std::string check = "if sight1." + name + " ~= __sight1_" + name + " or __sight1_" + name +
                              ".move ~= __sight1_" + name + "_move then error('cut') end\n";
    EXPECT_TRUE(Run(check.c_str())) << "the sight table's line for the tool is longer than 511 bytes";
}

}  // namespace
