// The main window's layout kept over restarts, the [SHOWMENU] customisation, the chooser, the menus
// of the program's own commands and the key table (offscreen, a temporary program folder).
#include "AppGlobals.h"
#include "CDlgShowBars.h"
#include "CMainFrame.h"
#include "ModalAnswer.h"
#include "ProgramGlobalsReset.h"
#include "SeamDoubles.h"
#include "../app/TestFolder.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Program globals are reset before each test; ProjectFilePath is cleared afterwards because one
// test sets it.
class FrameLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramGlobals(); }
    void TearDown() override { ProjectFilePath.clear(); }

    std::unique_ptr<CMainFrame> NewFrame()
    {
        auto frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(frame->LoadFrame());
        return frame;
    }
    // plorin.ini is split on CRLF with empty lines dropped, so a test can look for whole key=value
    // lines.
    QStringList Lines() const { return QString::fromUtf8(m_folder.Read("plorin.ini")).split("\r\n", Qt::SkipEmptyParts); }

    // A temporary program folder that holds plorin.ini; m_seams records the requests the frame
    // makes, such as the file dialogs counted in files.asked.
    TestFolder m_folder;
    ScopedSeamDoubles m_seams;
};

QStringList MenuTitles(const CMainFrame& frame)
{
    QStringList titles;
    for (const QAction* menu : frame.menuBar()->actions())
        titles << menu->text();
    return titles;
}

// One entry per item of the menu at position: 0 for a separator, -1 for a submenu, otherwise the
// command id stored in the action's data.
std::vector<int> MenuIds(const CMainFrame& frame, int position)
{
    std::vector<int> ids;
    for (const QAction* item : frame.menuBar()->actions()[position]->menu()->actions())
        ids.push_back(item->isSeparator() ? 0 : item->menu() ? -1 : item->data().toInt());
    return ids;
}

}  // namespace

TEST_F(FrameLayoutTest, StatusBarHiddenByTheChooserStaysHiddenAtTheNextStart)
{
    {
        auto frame = NewFrame();
        frame->RestoreToolWindowState();  // as start-up does: only a restored state is saved
        // The chooser's list has 11 entries with the status bar at row 3; button1034 confirms the
        // dialog once that row is unticked.
        ModalAnswer untickStatusBar([](QDialog* dialog) {
            auto* chooser = qobject_cast<CDlgShowBars*>(dialog);
            ASSERT_NE(chooser, nullptr);
            QListWidget* list = chooser->List();
            ASSERT_EQ(list->count(), 11);
            EXPECT_EQ(list->item(3)->text(), QStringLiteral("状态栏"));
            list->item(3)->setCheckState(Qt::Unchecked);
            chooser->findChild<QPushButton*>("button1034")->click();
        });
        // 32893 is the toolbar chooser command, which opens the dialog answered above.
        frame->ExecuteCommand(32893);
        EXPECT_EQ(untickStatusBar.Answered(), 1);
        EXPECT_TRUE(frame->statusBar()->isHidden());
        frame->ExecuteCommand(57652);  // side by side
        frame->SetWorkMode(-5, 0);
        InspectTaskType = 2;
        frame->close();
    }
    // Closing the frame wrote these lines; side by side is saved as tile type 2.
    const QStringList saved = Lines();
    for (const char* line : {"app_status_bar_visible=0", "sight_navigator_visible=1", "easy_gauge_bar_visible=1",
                             "previous_work_mode=-5", "sub_work_mode=0", "inspect_task_type=2", "sight_win_tile_type=2"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(line))) << line;
    // All twelve visibility keys are written, not only the one that changed.
    EXPECT_EQ(saved.filter(QRegularExpression("_visible=")).size(), 12);

    // without save_log_wins_pos the bars come back as built, the rest as saved
    InspectTaskType = 0;
    // -200 is overwritten by the restore, which must load the saved -5.
    WorkMode = -200;
    auto plain = NewFrame();
    plain->RestoreToolWindowState();
    EXPECT_FALSE(plain->statusBar()->isHidden());
    EXPECT_EQ(WorkMode, -5);
    EXPECT_EQ(plain->TileType(), 2);
    EXPECT_EQ(InspectTaskType.load(), 2);
    plain.reset();

    // With save_log_wins_pos=1 in [COMMON], the bars come back as saved as well, so the status bar
    // stays hidden.
    QByteArray text = m_folder.Read("plorin.ini").replace("[COMMON]\r\n", "[COMMON]\r\nsave_log_wins_pos=1\r\n");
    m_folder.Write("plorin.ini", text);
    ProjectFilePath = QStringLiteral("/somewhere/line.ybx");  // a project from the command line
    InspectTaskType = 4;
    auto restored = NewFrame();
    restored->RestoreToolWindowState();
    EXPECT_TRUE(restored->statusBar()->isHidden());
    EXPECT_EQ(InspectTaskType.load(), 4) << "the project keeps its own task type";
}

TEST_F(FrameLayoutTest, TheStateIsSavedOnlyOnceRestoredAndOnlyWithAValidWorkMode)
{
    // A frame closed before RestoreToolWindowState must leave this file unchanged, byte for byte.
    const QByteArray kept = "[COMMON]\r\nsave_log_wins_pos=1\r\nprevious_work_mode=-5\r\ninspect_task_type=2\r\n"
                            "sight_win_tile_type=2\r\n[TOOLWIN]\r\noutput_panel_visible=0\r\n";
    m_folder.Write("plorin.ini", kept);
    NewFrame()->close();  // closed during start-up, before the restore
    EXPECT_EQ(m_folder.Read("plorin.ini"), kept);

    struct Case { const char* stored; int restored; };
    // Out-of-range or unreadable stored modes (-200, 4, x) restore as -1; 7, 3 and -4 are kept as
    // they are.
    for (const Case& c : {Case{"-200", -1}, Case{"4", -1}, Case{"x", -1}, Case{"7", 7}, Case{"3", 3}, Case{"-4", -4}}) {
        SCOPED_TRACE(c.stored);
        m_folder.Write("plorin.ini", QByteArray("[COMMON]\r\nprevious_work_mode=") + c.stored + "\r\n");
        WorkMode = -200;
        auto frame = NewFrame();
        frame->RestoreToolWindowState();
        EXPECT_EQ(WorkMode, c.restored);
        frame->close();
        // Closing writes the mode that was restored, so -200 becomes previous_work_mode=-1 in the
        // file.
        EXPECT_TRUE(Lines().contains(QStringLiteral("previous_work_mode=%1").arg(c.restored)));
    }

    m_folder.Write("plorin.ini", "[COMMON]\r\nprevious_work_mode=-2\r\n");
    auto frame = NewFrame();
    frame->RestoreToolWindowState();
    WorkMode = -200;  // no mode a sight can be in
    frame->close();
    // With the invalid -200 in WorkMode at close, the -2 restored earlier is what gets saved.
    EXPECT_TRUE(Lines().contains(QStringLiteral("previous_work_mode=-2"))) << Lines().join(' ').toStdString();
}

TEST_F(FrameLayoutTest, ShowMenuRemovesMenusAndItemsAndTheKeysStay)
{
    // The forms used: "~" removes a whole menu (help goes, leaving 9 titles); "0 , 1 ," removes
    // items with spaces allowed; a position without a trailing comma, as in mode=2:0, removes
    // nothing.
    m_folder.Write("plorin.ini", "[SHOWMENU]\r\nhelp=9:~\r\nwindow= 8 : 0 , 1 ,\r\nassistant=7:#\r\n"
                                 "file=12:0,\r\nmode=2:0\r\n");
    auto frame = NewFrame();
    // Taken before the customisation, so the expected list can be derived from it.
    const std::vector<int> windowBefore = MenuIds(*frame, 8);
    frame->ApplyMenuCustomisation();
    const QStringList titles = MenuTitles(*frame);
    ASSERT_EQ(titles.size(), 9);
    EXPECT_FALSE(titles.contains(QStringLiteral("帮助(&H)")));
    std::vector<int> windowAfter(windowBefore.begin(), windowBefore.end());
    windowAfter.erase(windowAfter.begin());      // 0
    windowAfter.erase(windowAfter.begin() + 1);  // then 1 of what is left: the old 2
    EXPECT_EQ(MenuIds(*frame, 8), windowAfter);
    EXPECT_EQ(MenuIds(*frame, 2).front(), 33139) << "a position without its comma removes nothing";

    // Ctrl+O still opens the project dialog, through the window's own key
    frame->show();
    // The window has to be active for the shortcut to reach it.
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    // Exactly one file dialog was asked for by the key press.
    EXPECT_EQ(m_seams.files.asked.size(), 1u);
}

// The file menu holds the new-sight item (shown while no sight exists) and the new-project item
// (shown once one does): '0:0,' removes whichever of them the operator sees.
TEST_F(FrameLayoutTest, ShowMenuPositionsCountTheItemsShown)
{
    // Item position 0 of the file menu, counted among the items the operator sees.
    m_folder.Write("plorin.ini", "[SHOWMENU]\r\nfile=0:0,\r\n");
    struct Case {
        bool sightOpen;
        int removed;
    };
    // With no sight, 57600 is the shown item at position 0; with a sight, 33309 is.
    for (const Case c : {Case{false, 57600}, Case{true, 33309}}) {
        auto frame = NewFrame();
        // An added MDI subwindow counts as an open sight.
        if (c.sightOpen)
            frame->MdiArea()->addSubWindow(new QWidget);
        const std::vector<int> before = MenuIds(*frame, 0);
        frame->ApplyMenuCustomisation();
        std::vector<int> after = before;
        after.erase(std::find(after.begin(), after.end(), c.removed));
        EXPECT_EQ(MenuIds(*frame, 0), after) << c.sightOpen;
        EXPECT_EQ(MenuIds(*frame, 0)[1], 33113) << "打开 stays";
    }
}

TEST_F(FrameLayoutTest, TheProgramsOwnMenusAndTheirPlaces)
{
    auto frame = NewFrame();
    // Every top-level menu is enabled, whatever its items' rules are.
    for (const QAction* menu : frame->menuBar()->actions())
        EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
    EXPECT_EQ(MenuIds(*frame, 0).back(), 32842) << "退出 goes last";
    EXPECT_EQ(MenuIds(*frame, 2).back(), 32841);
    // Menu 9 in full, with 0 marking the separator.
    EXPECT_EQ(MenuIds(*frame, 9), (std::vector<int>{57664, 33353, 33340, 33434, 33433, 0, 33442, 33443, 33444, 33445}));
    const std::vector<int> calibration = MenuIds(*frame, 5);
    EXPECT_EQ(std::vector<int>(calibration.begin(), calibration.begin() + 6),
              (std::vector<int>{32829, 33086, 33087, 33300, 33369, 33470}));
    EXPECT_FALSE(frame->CommandAction(32829)->isEnabled()) << "nothing handles it yet";
    EXPECT_EQ(frame->CommandAction(33113)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(frame->CommandAction(33309)->shortcut().isEmpty());
    EXPECT_TRUE(frame->CommandAction(32790)->shortcut().isEmpty());
    // 57634 is among the window's own actions.
    EXPECT_TRUE(frame->actions().contains(frame->CommandAction(57634)));
}
