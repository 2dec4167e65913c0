// The calculator's evaluation against the real engine, the shipped math.esi and a real sight with real elements.
#include "AppGlobals.h"
#include "AppLog.h"
#include "CLineGauge.h"
#include "CSightView.h"
#include "ElementExpression.h"
#include "ElementFactory.h"
#include "../script/LogRecorder.h"
#include "ProgramGlobalsReset.h"
#include "ScriptBudget.h"
#include "SeamDoubles.h"
#include "SightScriptObjects.h"
#include "ToolScenes.h"
#include "ZkReadings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

// The main window's side, over one real sight view.
class ViewHost : public ScriptPageHost {
public:
    // The evaluation's refusal check reads workMode and runState; -5 with run state 2 is the only
    // pair the tests see refused.
    int WorkMode() const override { return workMode; }
    int RunState() const override { return runState; }
    bool HasActiveSight() const override { return view != nullptr; }
    std::vector<ScriptCanvasObject> ActiveSightObjects() const override
    {
        return view ? SightScriptObjects(*view) : std::vector<ScriptCanvasObject>{};
    }
    ScriptImage ActiveSightImage() const override { return view ? SightQueryImage(*view) : nullptr; }
    void RefreshActiveSight() override {}
    // Picking a reading always declines and leaves an empty text.
    bool PickReading(QString& reading) override
    {
        reading.clear();
        return false;
    }
    CSightView* view = nullptr;
    int workMode = -1;
    int runState = 0;
};

class CalculatorTest : public testing::Test {
protected:
    CalculatorTest() : frame(cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(40)))
    {
        // Globals are reset before AppFolder is pointed at the temporary folder. The evaluation
        // writes escript/zolelem2scri.esi there, beside the copied math.esi that supplies the
        // keypad functions.
        ResetProgramGlobals();
        AppFolder = programFolder.path();
        QDir().mkpath(AppFolder + QStringLiteral("/escript"));
        QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/escript/math.esi"), AppFolder + QStringLiteral("/escript/math.esi"));
        // The recorder collects the log lines the tests read; the destructor detaches it before
        // the members, and so the recorder, are destroyed.
        SetMainWindowReceiver(&log);
        view.SetName(QStringLiteral("sight1"));
        view.FeedFrame(frame.image, 0);
        view.SetViewType(-1, 0);
        line = static_cast<CLineGauge*>(CreateLineElement(2306));
        line->Create(&view, "", -1, -1);
        // The line runs from (10, 20) to (13, 24): sides of 3 and 4 give a length of 5.
        const double geometry[] = {10, 20, 13, 24};  // 5 pixels long
        for (int i = 0; i < 4; ++i)
            line->SetGeometryAt(i, geometry[i], i == 3);
        view.AddMeasureElement(line, QStringLiteral("gap"), false);  // named gap1
        // SightScriptObjects follows the display list, so the list is rebuilt after gap1 is added;
        // the inspection test sees the gauge drop off the list after a rebuild in that mode.
        view.RebuildDisplayList(false);
        host.view = &view;
    }
    ~CalculatorTest() override
    {
        SetMainWindowReceiver(nullptr);
        // Restores the 5000 ms default that the endless-loop test lowers to 200 ms.
        ScriptBudget::SetDefaultLimit(std::chrono::milliseconds(5000));
        ResetProgramGlobals();
    }
    // The result text, or "refused" when the evaluation gave false.
    QString Evaluate(const QString& expression, const ScriptPageHost* with)
    {
        // The result text is read only when the evaluation returns true, so whatever a failed
        // evaluation leaves in it is never compared.
        QString result = QStringLiteral("unchanged");
        return EvaluateElementExpression(with, expression, result) ? result : QStringLiteral("refused");
    }
    QString Evaluate(const QString& expression) { return Evaluate(expression, &host); }

    // Declared first, the temporary folder is created before every other member and removed after
    // all of them.
    QTemporaryDir programFolder;
    // seams.boxes.asked collects the message boxes the tests check.
    ScopedSeamDoubles seams;
    LogRecorder log;
    OwnedImage frame;
    CSightView view;
    CLineGauge* line = nullptr;
    ViewHost host;
};

}  // namespace

TEST_F(CalculatorTest, NumbersReadingsAndKeypadFunctions)
{
    // A float reading prints as 5.0, where integer arithmetic prints 3. sin(30) giving 0.500 means
    // the keypad's sin takes degrees. h2d turns hex 'ff' into 255, and d2b turns 5 into binary
    // 101.
    const std::pair<const char*, const char*> cases[] = {
        {"1+2", "3"},
        {"gap1.length", "5.0"},
        {"gap1.length * 2 + 1", "11.0"},
        {"h2d(\"ff\")", "255"},
        {"d2b(5)", "101"},
        {"string.format('%.3f', sin(30))", "0.500"},
        {"'中文' .. 1", "中文1"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Evaluate(QString::fromUtf8(expression)), QString::fromUtf8(expected)) << expression;
    // A successful evaluation shows no message box.
    EXPECT_TRUE(seams.boxes.asked.empty());
    const QByteArray script = [this] {
        QFile file(AppFolder + QStringLiteral("/escript/zolelem2scri.esi"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The last expression is wrapped as calc_elem2 at the head of the written script, followed by
    // math.esi, and each element becomes a table such as gap1.
    EXPECT_TRUE(script.startsWith("\nfunction calc_elem2() \n\t return '中文' .. 1 \nend  \n-- math.esi"));
    EXPECT_TRUE(script.contains("\ngap1 ={ \n")) << script.constData();
}

TEST_F(CalculatorTest, VisionToolsCountInInspectionMode)
{
    view.SetViewType(-5, 0);
    CCaliber* tool = view.CreateTool(358, false);
    ASSERT_NE(tool, nullptr);
    view.RebuildDisplayList(false);
    const std::vector<ScriptCanvasObject> objects = SightScriptObjects(view);
    ASSERT_EQ(objects.size(), 1u);  // the line gauge is off the inspection display list
    EXPECT_TRUE(objects[0].visionTool);
    // The tool is reachable as a table under its own name, while gap1 is now nil.
    EXPECT_EQ(Evaluate(QString::fromStdString("type(" + tool->GetName() + ")")), QStringLiteral("table"));
    EXPECT_EQ(Evaluate(QStringLiteral("gap1")), QStringLiteral("refused"));  // nil gives no text
}

TEST_F(CalculatorTest, NoActiveSightLeavesNumbersAndLibraryOnly)
{
    host.view = nullptr;
    EXPECT_EQ(Evaluate(QStringLiteral("1+2")), QStringLiteral("3"));
    EXPECT_EQ(Evaluate(QStringLiteral("b2h('1010')")), QStringLiteral("A"));
    EXPECT_EQ(Evaluate(QStringLiteral("gap1.length")), QStringLiteral("refused"));
    // A null host still evaluates plain arithmetic.
    EXPECT_EQ(Evaluate(QStringLiteral("1+2"), nullptr), QStringLiteral("3"));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, -1);  // indexing the missing element is a script error
}

TEST_F(CalculatorTest, RefusedDuringAnInspectionRunOnly)
{
    host.workMode = -5;
    host.runState = 2;
    // Removing the file first shows that the refusal comes before any script is written; either
    // condition alone is then accepted.
    QFile::remove(AppFolder + QStringLiteral("/escript/zolelem2scri.esi"));
    EXPECT_EQ(Evaluate(QStringLiteral("1+2")), QStringLiteral("refused"));
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("实时检测模式下不能进行计算"));
    EXPECT_FALSE(QFile::exists(AppFolder + QStringLiteral("/escript/zolelem2scri.esi")));
    for (auto [mode, state] : {std::pair{-5, 1}, std::pair{-1, 2}}) {
        host.workMode = mode;
        host.runState = state;
        EXPECT_EQ(Evaluate(QStringLiteral("1+2")), QStringLiteral("3")) << mode << " " << state;
    }
}

TEST_F(CalculatorTest, FailuresKeepTheResultAndSayWhy)
{
    // An expression that would close calc_elem2 and open its own is refused and leaves no script
    // file behind.
    EXPECT_EQ(Evaluate(QStringLiteral("1 end os.exit() function calc_elem2() return 2")), QStringLiteral("refused"));
    EXPECT_FALSE(QFile::exists(AppFolder + QStringLiteral("/escript/zolelem2scri.esi")));
    EXPECT_EQ(Evaluate(QStringLiteral("error('boom')")), QStringLiteral("refused"));
    EXPECT_EQ(Evaluate(QStringLiteral("nil")), QStringLiteral("refused"));
    // There are three refusals but only two log lines, and the second holds the error's text, so
    // the bare nil is refused with neither a log line nor a box.
    const std::vector<LogLine>& lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, -1);
    EXPECT_EQ(lines[1].level, -1);
    EXPECT_TRUE(lines[1].text.contains(QStringLiteral("boom"))) << lines[1].text.toStdString();
    EXPECT_TRUE(seams.boxes.asked.empty());

    QDir(AppFolder + QStringLiteral("/escript")).removeRecursively();  // nowhere to write the file
    EXPECT_EQ(Evaluate(QStringLiteral("1+2")), QStringLiteral("refused"));
    // The write failure is the only refusal in this test that shows a message box.
    ASSERT_EQ(seams.boxes.asked.size(), 1u);
    EXPECT_EQ(seams.boxes.asked[0].text, QStringLiteral("文件操作错误，系统无法正常运行"));
}

TEST_F(CalculatorTest, EndlessLoopsEndWithinTheBudget)
{
    // Each of three loops must stop within 3 seconds of a 200 ms budget and log the expiry text.
    // The first is a bare loop, the second keeps calling pcall on an inner endless loop, and the
    // third keeps building strings into a table.
    ScriptBudget::SetDefaultLimit(std::chrono::milliseconds(200));
    for (const char* expression : {"(function() while true do end end)()",
                                   "(function() while true do pcall(function() while true do end end) end end)()",
                                   "(function() local t = {} while true do t[#t % 8 + 1] = tostring(#t) end end)()"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Evaluate(QString::fromUtf8(expression)), QStringLiteral("refused")) << expression;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << expression;
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_TRUE(log.Lines().back().text.contains(QString::fromUtf8(ScriptBudget::kExpiredMessage)))
            << log.Lines().back().text.toStdString();
    }
    EXPECT_EQ(Evaluate(QStringLiteral("1+2")), QStringLiteral("3"));  // each evaluation gets its own budget
}

TEST_F(CalculatorTest, QueryPictureIsTheRoiBoxWhileItIsShown)
{
    ScriptImage whole = host.ActiveSightImage();
    ASSERT_NE(whole, nullptr);
    // With view type -1 as set by the fixture, the query image is the whole 320 by 240 frame.
    EXPECT_EQ(zkiGetWidth(whole.get()), 320);
    EXPECT_EQ(zkiGetHeight(whole.get()), 240);
    view.SetViewType(-3, 0);  // ROI analysis shows the box
    const __zk_rect box = view.GetPickBox(1)->GetSeledRect();
    ScriptImage picked = host.ActiveSightImage();
    ASSERT_NE(picked, nullptr);
    // The box's edges are inclusive, hence the + 1 on each side.
    EXPECT_EQ(zkiGetWidth(picked.get()), box.right - box.left + 1);
    EXPECT_EQ(zkiGetHeight(picked.get()), box.bottom - box.top + 1);
    CSightView empty;
    // A sight that was never fed gives no image.
    EXPECT_EQ(SightQueryImage(empty), nullptr);
}
