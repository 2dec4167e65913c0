// The query page against the real engines, the shipped scri4m.esi and math.esi, and a real sight
// with a real line element: the three work modes, the redo state, the refusals and the layout.
#include "AppGlobals.h"
#include "AppLog.h"
#include "CPageCvql.h"
#include "LogRecorder.h"
#include "ProgramGlobalsReset.h"
#include "ScriptBudget.h"
#include "ScriptHostFunctions.h"
#include "SeamDoubles.h"
#include "SightPageHost.h"
#include "ToolScenes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

namespace {

class QueryPageTest : public testing::Test {
protected:
    // Members are built in order: programFolder, seams, frame, view, host and then page, which
    // takes &host.
    QueryPageTest() : frame(MakeFrame()), page(&host)
    {
        // The reset must come before AppFolder is set; Escript builds its paths from AppFolder, so
        // the copies need it in place.
        ResetProgramGlobals();
        AppFolder = programFolder.path();
        QDir().mkpath(AppFolder + QStringLiteral("/escript"));
        for (const char* library : {"math.esi", "scri4m.esi"})
            QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/escript/") + QLatin1String(library),
                        Escript(library));
        // The gap sight supplies the gap1 element, whose length reads 5.0 in the select and
        // user-function cases.
        SetUpGapSight(view, frame.image);
        host.view = &view;
        // Mode -5 is the select mode; other tests switch to -3 or -1 or to refused modes.
        host.workMode = -5;
        edit = page.findChild<QPlainTextEdit*>(QStringLiteral("query"));
        execute = page.findChild<QPushButton*>(QStringLiteral("execute"));
    }
    ~QueryPageTest() override
    {
        SetScriptTraceReceiver(nullptr);
        ScriptBudget::SetDefaultLimit(std::chrono::milliseconds(5000));
        ResetProgramGlobals();
    }
    // The frame is 320 × 240 at 40 with a 4 × 4 corner at 200. So mean(0, 0, 4, 4) is 200.0, max
    // is 200, and min(2, 2, 4, 4) reaches past the corner and gives 40.
    static cv::Mat MakeFrame()
    {
        cv::Mat pixels(240, 320, CV_8UC3, cv::Scalar::all(40));
        pixels(cv::Rect(0, 0, 4, 4)).setTo(cv::Scalar::all(200));
        return pixels;
    }
    static QString Escript(const char* file) { return AppFolder + QStringLiteral("/escript/") + QLatin1String(file); }
    // Types the statement and presses 执行; the edit's text afterwards.
    QString Execute(const QString& statement)
    {
        // Execute clicks the button while it reads 执行; a second click on the same button is the
        // redo.
        edit->setPlainText(statement);
        execute->click();
        return edit->toPlainText();
    }
    std::vector<QString> Asked() const { return seams.boxes.AskedTexts(); }

    QTemporaryDir programFolder;
    ScopedSeamDoubles seams;
    OwnedImage frame;
    CSightView view;
    SightPageHost host;
    CPageCvql page;
    QPlainTextEdit* edit = nullptr;
    QPushButton* execute = nullptr;
};

}  // namespace

TEST_F(QueryPageTest, SelectShowsTheValueAndRedoBringsTheStatementBack)
{
    // The keyword is matched in any case and in its short forms. On redo the statement comes back
    // trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"sel gap1.length", "5.0"},
        {"SEL gap1.length", "5.0"},
        {"  Select gap1.length * 2  ", "10.0"},
        {"sele 'MiXed Case' .. gap1.length", "MiXed Case5.0"},
        {"select nosuch", "nosuch"},  // nil gives no text: the expression stays
        {"sel error('Stop')", "ZolSelectOpRdgScri.esi:3: Stop"},
    };
    for (const auto& [statement, shown] : cases) {
        const QString typed = QString::fromUtf8(statement);
        EXPECT_TRUE(Execute(typed).contains(QString::fromUtf8(shown))) << statement << " -> " << edit->toPlainText().toStdString();
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(execute->text(), QStringLiteral("重来"));
        // The redo click restores the statement, unlocks the edit and resets RedoState to 0, so
        // every case starts from the same state.
        execute->click();
        EXPECT_EQ(edit->toPlainText(), typed.trimmed()) << statement;
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(execute->text(), QStringLiteral("执行"));
        EXPECT_EQ(page.RedoState(), 0);
    }
    EXPECT_TRUE(seams.boxes.asked.empty());
    QFile script(Escript("ZolSelectOpRdgScri.esi"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    // The generated file wraps the expression in select_op_rdg and also defines a gap1 table.
    EXPECT_TRUE(text.startsWith("\nfunction select_op_rdg() \n\t return error('Stop') \nend  \n")) << text.constData();
    EXPECT_TRUE(text.contains("\ngap1 ={ \n"));
}

TEST_F(QueryPageTest, SelectNeedsItsKeywordAndRefusesDuringARun)
{
    // A statement without the keyword, with a longer word such as selection, or with the keyword
    // alone stays unchanged and raises one box each.
    for (const char* statement : {"gap1.length", "selection", "sel"}) {
        EXPECT_EQ(Execute(QString::fromUtf8(statement)), QString::fromUtf8(statement));
        execute->click();
    }
    EXPECT_EQ(Asked(), std::vector<QString>(3, QStringLiteral("請輸入SELECT關鍵字，簡寫SEL, SELE也可以")));
    EXPECT_EQ(seams.boxes.asked[0].caption, AppName);

    seams.boxes.asked.clear();
    // With runState 2 the select is refused with a box, before any script file is written.
    host.runState = 2;
    EXPECT_EQ(Execute(QStringLiteral("sel gap1.length")), QStringLiteral("sel gap1.length"));
    EXPECT_EQ(Asked(), std::vector<QString>{QStringLiteral("实时检测模式下不能进行计算")});
    EXPECT_FALSE(QFile::exists(Escript("ZolSelectOpRdgScri.esi")));
}

TEST_F(QueryPageTest, AnExpressionThatAddsCodeIsRejectedBeforeTheFileIsWritten)
{
    // This expression closes select_op_rdg and adds code. It must be refused with a message, and
    // the file must never be written.
    const QString shown = Execute(QStringLiteral("sel 1 end os.exit() function select_op_rdg() return 2"));
    EXPECT_NE(shown, QStringLiteral("2"));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(Escript("ZolSelectOpRdgScri.esi")));
    execute->click();
    // Mode -1 runs user functions and must reject a statement that closes its function early, in
    // the same way.
    host.workMode = -1;
    EXPECT_NE(Execute(QStringLiteral("end function user_func() return 2")), QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(Escript("ZolSelectOpRdgScri.esi")));
}

TEST_F(QueryPageTest, OtherModesShowTheModeMessageAndRunNothing)
{
    // Each of these modes shows the same message, leaves the page unlocked and neither writes a
    // script nor redraws.
    for (int mode : {0, -2, -4, -200}) {
        host.workMode = mode;
        EXPECT_EQ(Execute(QStringLiteral("sel gap1.length")), QStringLiteral("sel gap1.length")) << mode;
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(execute->text(), QStringLiteral("执行"));
    }
    EXPECT_EQ(Asked(), std::vector<QString>(4, QStringLiteral("只能在ROI分析， 手工测量，默认模式下使用摄像头查询语言进行分析！")));
    EXPECT_FALSE(QFile::exists(Escript("ZolSelectOpRdgScri.esi")));
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(QueryPageTest, RoiStatementsRunOnTheSightsPicture)
{
    host.workMode = -3;
    struct Case { const char* statement; const char* shown; int refreshes; };
    // In ROI mode results are joined with ", ". A statement with no result redraws the sight once
    // and keeps its own text. Errors show with their prefix and a trailing "?".
    const Case cases[] = {
        {"width(), height(), image.type", "320, 240, 24", 0},
        {"mean(0, 0, 4, 4), max(), min(2, 2, 4, 4)", "200.0, 200, 40", 0},
        {"x = mean(0, 0, 2, 2)", "x = mean(0, 0, 2, 2)", 1},  // a statement redraws and keeps its text
        {"nosuch()", "执行错误:query:1: attempt to call a nil value (global 'nosuch')?", 1},
        {"image.width = 1", "执行错误:query:1: image is read-only?", 1},
        {"(function() end)()", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Execute(QString::fromUtf8(c.statement)), QString::fromUtf8(c.shown)) << c.statement;
        EXPECT_EQ(host.refreshes, c.refreshes) << c.statement;
        execute->click();  // an empty outcome must not keep the page locked
        EXPECT_EQ(edit->toPlainText(), QString::fromUtf8(c.statement));
    }
    // With the budget cut to 100 ms, an endless loop ends with the timeout error and raises no
    // box.
    ScriptBudget::SetDefaultLimit(std::chrono::milliseconds(100));
    EXPECT_EQ(Execute(QStringLiteral("while true do end")), QStringLiteral("执行错误:脚本运行超时，已中止?"));
    execute->click();
    EXPECT_TRUE(seams.boxes.asked.empty());

    // Without scri4m.esi the ROI statement is not run; a system-error box appears instead and the
    // text stays unchanged.
    QFile::remove(Escript("scri4m.esi"));
    EXPECT_EQ(Execute(QStringLiteral("width()")), QStringLiteral("width()"));
    EXPECT_EQ(Asked(), std::vector<QString>{QStringLiteral("系统错误，请重新安装软件进行修复！")});
}

TEST_F(QueryPageTest, UserFunctionsRunWithTheHostFunctions)
{
    host.workMode = -1;
    LogRecorder sink;
    // trace returns nothing here. The result is 255 from h2d('ff'), plus 5.0 + 1, giving 261.0.
    EXPECT_EQ(Execute(QStringLiteral("trace('before') local r = gap1.length + 1 return h2d('ff') + r")),
              QStringLiteral("261.0"));
    EXPECT_TRUE(sink.Lines().empty());  // no receiver yet: the trace line goes nowhere
    execute->click();
    SetScriptTraceReceiver(&sink);
    // With no returned value the statement itself stays in the edit.
    EXPECT_EQ(Execute(QStringLiteral("trace('seen', gap1.length) msgwin('hello')")),
              QStringLiteral("trace('seen', gap1.length) msgwin('hello')"));
    execute->click();
    const std::vector<LogLine> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("trace -> seen"))) << lines[0].text.toStdString();
    ASSERT_EQ(seams.boxes.asked.size(), 1u);  // shown at once on the GUI thread
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("hello"));
    EXPECT_EQ(seams.boxes.asked[0].caption, QStringLiteral("KTR"));

    ScriptBudget::SetDefaultLimit(std::chrono::milliseconds(100));
    // xpcall's handler and finalizers run with hooks off: neither may carry a loop past the budget
    for (const char* endless : {"while true do delay(10) end",
                                "xpcall(function() while true do end end, function() while true do end end)",
                                "while true do pcall(error) end",
                                "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()"}) {
        const auto start = std::chrono::steady_clock::now();
        const QString shown = Execute(QString::fromUtf8(endless));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << endless;
        EXPECT_NE(shown, QString::fromUtf8(endless)) << endless;  // an error took the statement's place
        execute->click();
    }
    EXPECT_TRUE(Execute(QStringLiteral("error('Bad Thing')")).contains(QStringLiteral("Bad Thing")));
}

TEST_F(QueryPageTest, ControlsFollowThePageSize)
{
    page.show();
    page.resize(400, 300);
    auto* view = page.findChild<QPushButton*>(QStringLiteral("view"));
    auto* tutorial = page.findChild<QPushButton*>(QStringLiteral("tutorial"));
    // The edit fills the page apart from a 24-pixel strip (300 - 276). The buttons sit at y 278,
    // two pixels below it. view starts two pixels after execute, and tutorial ends two pixels from
    // the right edge.
    EXPECT_EQ(edit->geometry(), QRect(0, 0, 400, 276));
    EXPECT_EQ(execute->pos(), QPoint(0, 278));
    EXPECT_EQ(view->pos(), QPoint(execute->width() + 2, 278));
    EXPECT_EQ(tutorial->pos(), QPoint(400 - tutorial->width() - 2, 278));

    tutorial->click();
    // Escape is pressed after the tutorial click, before the view menu is opened.
    QTest::keyClick(&page, Qt::Key_Escape);
    view->click();
    ASSERT_TRUE(page.ViewMenu()->isVisible());
    const QList<QAction*> actions = page.ViewMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->data().toInt(), 33388);
    EXPECT_EQ(actions[1]->data().toInt(), 33389);
    // The view menu opens above its button, so its bottom edge is at or above the button's top.
    EXPECT_LE(page.ViewMenu()->geometry().bottom(), view->mapToGlobal(QPoint(0, 0)).y());
    actions[0]->trigger();
    actions[1]->trigger();
    page.ViewMenu()->hide();
    // Triggering both actions raises no box and puts no text in the edit.
    EXPECT_TRUE(seams.boxes.asked.empty());
    EXPECT_EQ(edit->toPlainText(), QString());
}
