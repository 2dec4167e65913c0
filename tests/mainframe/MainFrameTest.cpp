// Offscreen smoke tests of the main window: structure, log lines from threads, routing and closing.
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"
#include "AppGlobals.h"
#include "AppLog.h"
#include "CLabelUrl.h"
#include "CMainFrame.h"
#include "CMyToolBar.h"
#include "CPageCalcElem2.h"
#include "CPageOutput.h"
#include "CPaneNavigate.h"
#include "CPaneOutput.h"
#include "CPaneReading.h"
#include "CPaneRecord.h"
#include "CPaneReport.h"
#include "LogLine.h"
#include "LogPageModel.h"
#include "ToolBarIcons.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>

#include "ModalAnswer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// fontconfig keeps its font cache until the process ends; that is not ours to free
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this string as suppressions, one per line.
    return "leak:libfontconfig\n";
}

namespace {

// One application for the whole run, made and destroyed around all tests while Qt is still intact.
class QtEnvironment : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so both live in members for as long as the
    // application exists.
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    // 17 characters plus the terminating NUL.
    char m_name[18] = "test_mainframe_ui";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};
// Registered during static initialisation, before any test runs; gtest takes ownership of the
// environment.
const ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A separator is listed as 0, and any other button as the command id in its data.
std::vector<int> ButtonIds(const QToolBar* bar)
{
    std::vector<int> ids;
    for (const QAction* action : bar->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    return ids;
}

class MainFrameTest : public ::testing::Test {
protected:
    // Each test gets fresh globals and a new frame; processEvents lets events queued during
    // start-up run first.
    void SetUp() override
    {
        ResetProgramGlobals();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        QCoreApplication::processEvents();
    }
    LogPageModel* Log() const { return m_frame->OutputPane()->LogPage()->Lines(); }

    std::unique_ptr<CMainFrame> m_frame;
};

// A sight window that handles one tool command, as a sight frame will.
class FakeSight : public QMdiSubWindow {
    Q_OBJECT
public:
    // Handles only 33062, counting each call; Q_INVOKABLE makes both methods callable by name
    // through Qt's meta-object system.
    Q_INVOKABLE bool OnCmdMsg(int id)
    {
        if (id != 33062)
            return false;
        ++handled;
        return true;
    }
    // 1 for the command this sight handles, -1 for any other.
    Q_INVOKABLE int OnUpdateCmdUi(int id) { return id == 33062 ? 1 : -1; }
    int handled = 0;
};

// A log line that counts its own destruction, to see who frees it.
struct CountedLine : LogLine {
    CountedLine(std::atomic<int>* counter) : LogLine(0, QStringLiteral("counted")), m_counter(counter) {}
    // The counter is atomic because the line may be destroyed in a different thread from the
    // test's.
    ~CountedLine() override { ++*m_counter; }
    std::atomic<int>* m_counter;
};

} // namespace

TEST_F(MainFrameTest, ToolbarsInOrderWithTheirButtonsAndVisibleIcons)
{
    // Expected command ids for each toolbar in order, with 0 marking a separator.
    const std::vector<std::vector<int>> expected = {
        {33113, 33114, 32839, 32840, 33106, 33189, 0, 33276, 33275, 33135, 33137, 0, 33139, 33141, 33183, 33295, 33145},
        {33107, 33327, 33328, 0, 33110, 33109, 33359, 33265, 0, 33220, 33221, 33222, 33223, 0, 33246, 33361, 0, 33248},
        {32834, 32833, 32836, 0, 33293, 32837},
        {33062, 33157, 33158, 33063, 33064, 0, 33065, 33066, 33468, 0, 33067, 33291, 33315, 33316, 0, 33289, 33290},
        {33058, 33059, 33060, 33061, 33439, 0, 33438, 33314, 33367, 33465},
        {33140, 0, 33356, 33146, 33147, 33150, 0, 33148, 0, 33172, 33149, 33151, 0, 33180},
        {33052, 33053, 33054, 33055, 33056, 33057, 33462, 33463},
        {32808, 32807, 32809, 0, 32805, 32810, 32811, 0, 57652, 57651},
    };
    const std::vector<QString> titles = {"通用", "编辑控件", "运行", "检测算子", "定位类算子", "二次元", "标记控件", "视场显示"};
    const auto& bars = m_frame->ToolBars();
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(ButtonIds(bars[i]), expected[i]) << i;
        EXPECT_EQ(bars[i]->windowTitle(), titles[i]);
        for (const QAction* action : bars[i]->actions()) {
            if (action->isSeparator())
                continue;
            // Each icon, rendered at 24 x 24, must have more than 20 pixels with non-zero alpha.
            const QImage image = action->icon().pixmap(24, 24).toImage();
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(inked, 20) << "blank icon for " << action->data().toInt();
            EXPECT_FALSE(action->toolTip().isEmpty());
        }
    }
}

TEST_F(MainFrameTest, FivePanesHiddenCalculatorAndStatusBar)
{
    struct Pane {
        QDockWidget* dock;
        int id;
        const char* title;
        Qt::DockWidgetArea area;
    };
    const Pane panes[] = {
        {m_frame->Navigator(), 318, "视场导航", Qt::LeftDockWidgetArea},
        {m_frame->ReportPane(), 319, "检测结果", Qt::RightDockWidgetArea},
        {m_frame->OutputPane(), 149, "输出", Qt::BottomDockWidgetArea},
        {m_frame->RecordPane(), 324, "检测记录", Qt::RightDockWidgetArea},
        {m_frame->ReadingPane(), 325, "控件读数", Qt::RightDockWidgetArea},
    };
    for (const Pane& p : panes) {
        ASSERT_NE(p.dock, nullptr);
        EXPECT_EQ(p.dock->property("paneId").toInt(), p.id);
        EXPECT_EQ(p.dock->windowTitle(), QString::fromUtf8(p.title));
        EXPECT_EQ(m_frame->dockWidgetArea(p.dock), p.area) << p.title;
    }
    // The reading and record panes share one tabbed area.
    EXPECT_EQ(m_frame->tabifiedDockWidgets(m_frame->ReadingPane()),
              QList<QDockWidget*>{m_frame->RecordPane()});
    const QTabWidget* tabs = m_frame->OutputPane()->Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("调试"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("检测图"));

    ASSERT_NE(m_frame->Calculator(), nullptr);
    EXPECT_TRUE(m_frame->Calculator()->isHidden());
    // 33411 toggles the calculator and checks its action.
    m_frame->ExecuteCommand(33411);
    EXPECT_FALSE(m_frame->Calculator()->isHidden());
    EXPECT_TRUE(m_frame->CommandAction(33411)->isChecked());

    m_frame->show();
    // 1200 is above the 945-pixel minimum, so the status panes get their fixed widths, 85 for pane
    // 1.
    m_frame->resize(1200, 800);
    QCoreApplication::processEvents();
    const auto* pane1 = m_frame->findChild<QLabel*>(QStringLiteral("statusPane1"));
    ASSERT_NE(pane1, nullptr);
    EXPECT_EQ(pane1->width(), 85);
    EXPECT_EQ(pane1->property("paneId").toInt(), 1);
    EXPECT_EQ(m_frame->LinkLabel()->parentWidget()->objectName(), QStringLiteral("statusPane8"));
}

TEST_F(MainFrameTest, LogLinesFromThreadsArriveInPerThreadOrder)
{
    // 4 threads post 50 lines each, 200 in all.
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                PostLog(0, QStringLiteral("%1:%2").arg(t).arg(i));
        });
    for (std::thread& thread : threads)
        thread.join();
    // PostLog only queues the lines, so the test waits until the event loop has delivered all 200.
    ASSERT_TRUE(WaitFor([&] { return Log()->rowCount() == kThreads * kLines; }));

    std::vector<int> next(kThreads, 0);
    const QStringList lines = Log()->Lines();
    // Lines() holds the newest first, so it is walked backwards; each thread's indices must then
    // rise 0, 1, 2, ..., while lines from different threads may interleave.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {  // oldest first
        const int t = it->section(QLatin1Char(':'), 0, 0).toInt();
        EXPECT_EQ(it->section(QLatin1Char(':'), 1).toInt(), next[t]++) << it->toStdString();
    }
}

TEST_F(MainFrameTest, PayloadOfADestroyedReceiverIsFreed)
{
    std::atomic<int> freed{0};
    // The payload belongs to the posted message; destroying the frame before delivery must free it
    // exactly once.
    PostAppMessage(m_frame.get(), MsgLogLine, 0, 0, std::make_unique<CountedLine>(&freed));
    m_frame.reset();  // before the event loop delivers it
    EXPECT_EQ(freed, 1);
    // Once the window is gone there is no receiver, and PostLog reports failure.
    EXPECT_EQ(MainWindowReceiver(), nullptr);
    EXPECT_FALSE(PostLog(0, QStringLiteral("no window")));
}

TEST_F(MainFrameTest, DeliveredPayloadIsFreedByTheHandler)
{
    std::atomic<int> freed{0};
    PostAppMessage(m_frame.get(), MsgLogLine, 0, 0, std::make_unique<CountedLine>(&freed));
    // Delivery through the event loop lets the handler add the line and then free it.
    ASSERT_TRUE(WaitFor([&] { return freed == 1; }));
    EXPECT_EQ(Log()->Lines().first(), QStringLiteral("counted"));
}

TEST_F(MainFrameTest, CommandsRouteAndFollowTheirRules)
{
    {
        // 33351 opens the project parameters dialog modally; rejecting it ends the command.
        ModalAnswer answer([](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("CDlgProjParams"));
            dialog->reject();
        });
        m_frame->ExecuteCommand(33351);
        EXPECT_EQ(answer.Answered(), 1);
    }

    QAction* stop = m_frame->CommandAction(32836);
    QAction* tool = m_frame->CommandAction(33062);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(tool->isEnabled()) << "no sight handles it";

    // RunState 1 is a monitor run; UpdateCommandUi re-evaluates the rules, enabling stop and
    // disabling open.
    RunState = 1;
    m_frame->UpdateCommandUi();
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(m_frame->CommandAction(33113)->isEnabled());
    // Stop sets the run state back to 0.
    m_frame->ExecuteCommand(32836);
    EXPECT_EQ(RunState.load(), 0);

    auto* sight = new FakeSight;
    sight->setWidget(new QWidget);
    m_frame->MdiArea()->addSubWindow(sight);
    sight->show();
    // With the sight active, the tool command is routed to it and becomes enabled.
    m_frame->MdiArea()->setActiveSubWindow(sight);
    m_frame->UpdateCommandUi();
    EXPECT_TRUE(tool->isEnabled());
    tool->trigger();
    EXPECT_EQ(sight->handled, 1);

    // lower layers reach the window by name, without its header
    ASSERT_TRUE(QMetaObject::invokeMethod(MainWindowReceiver(), "SetWorkMode", Q_ARG(int, -1), Q_ARG(int, -1)));
    // SetWorkMode(-1, -1) updates status pane 7 and checks the manual measuring command 33140.
    EXPECT_EQ(m_frame->StatusText(7), QStringLiteral("当前模式: 二次元 "));
    EXPECT_TRUE(m_frame->CommandAction(33140)->isChecked());
}

TEST_F(MainFrameTest, TitleAndClosing)
{
    // The title is built from the AppName and AppVersion globals.
    AppName = QStringLiteral("Velto");
    AppVersion = QStringLiteral("2.1");
    m_frame->UpdateTitle(QStringLiteral("a.ybx"));
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Velto V2.1, 当前文件：a.ybx"));

    // RunState 2 is an inspection run; the close is still accepted, and it stops the run.
    RunState = 2;
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(RunState.load(), 0) << "closing stops the run";
}

TEST_F(MainFrameTest, LinkLabelLengthFontAndBackground)
{
    CLabelUrl* label = m_frame->LinkLabel();
    // Defaults of the status bar's link label.
    EXPECT_EQ(label->TextColor(), QColor(255, 255, 255));
    EXPECT_EQ(label->Alignment(), 0x12);
    EXPECT_EQ(label->FillColor(), QColor(200, 0, 123));
    EXPECT_TRUE(label->Text().isEmpty());

    CLabelUrl own;
    // The maximum length counts characters, so six Chinese characters are cut to four.
    own.SetMaxLength(4);
    own.SetLabel(QStringLiteral("检测结果良好"), QString(), true);
    EXPECT_EQ(own.Text(), QStringLiteral("检测结果"));  // characters, not bytes
    // With 0x201 the font is bold and the fill colour stays; with 1 the fill becomes the palette's
    // button colour.
    own.SetTextFont(QStringLiteral("黑体"), 20, 0x12, 0x201);
    EXPECT_TRUE(own.TextFont().bold());
    EXPECT_EQ(own.FillColor(), QColor(200, 0, 123));
    own.SetTextFont(QStringLiteral("黑体"), 20, 0x12, 1);
    EXPECT_EQ(own.FillColor(), own.palette().color(QPalette::Button));
}

TEST_F(MainFrameTest, IconListsSkipMissingFilesAndFillButtonsInOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("resource")));
    auto writeIcon = [&](const QString& name, QColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder.path() + QStringLiteral("/resource/") + name, "ICO"));
    };
    writeIcon(QStringLiteral("bar1.ico"), Qt::red);
    // bar2.ico is never written, so one of the three files is missing.
    writeIcon(QStringLiteral("bar3.ico"), Qt::blue);  // bar2 is missing
    writeIcon(QStringLiteral("bar_d1.ico"), Qt::gray);
    const QString savedFolder = AppFolder;
    AppFolder = folder.path();

    // Three are asked for and two are found; the missing one is skipped, moving blue to index 1,
    // and each image is scaled to 24 x 24.
    const QList<QPixmap> images = LoadIconImageList(QStringLiteral("bar"), 3);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1].toImage().pixelColor(8, 8), QColor(Qt::blue));  // moved up by one
    EXPECT_EQ(images[0].size(), QSize(24, 24));

    QToolBar bar;
    QAction* first = bar.addAction(QStringLiteral("a"));
    bar.addSeparator();
    QAction* second = bar.addAction(QStringLiteral("b"));
    QAction* third = bar.addAction(QStringLiteral("c"));
    // Buttons take the images in order with separators passed over: the first button gets bar1,
    // the second gets bar3, and the third gets none; bar_d1 supplies the first button's disabled
    // image.
    LoadToolBarIcons(&bar, QStringLiteral("bar"), 3);
    EXPECT_EQ(second->icon().pixmap(24, 24).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(first->icon().pixmap(24, 24, QIcon::Disabled).toImage().pixelColor(8, 8), QColor(Qt::gray));
    EXPECT_TRUE(third->icon().isNull());
    // AppFolder is put back so later tests see the original program folder.
    AppFolder = savedFolder;
}

#include "MainFrameTest.moc"
