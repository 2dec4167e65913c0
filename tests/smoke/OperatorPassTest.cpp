// An operator's pass over the program offscreen: every command in every work mode with the sight
// stopped and live, every program message, frames, zoom, scrolling, resizing and deleting the sight.
#include "SampleImages.h"
#include "ProgramGlobalsReset.h"
#include "WaitForEvents.h"
#include "../camera/CameraTestSupport.h"

#include "AppMessages.h"
#include "CCanvasWidget.h"
#include "CChildFrame.h"
#include "CChildView.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "CommandTable.h"
#include "CPageOutput.h"
#include "CPaneOutput.h"
#include "LogPageModel.h"
#include "PdfPrintSystem.h"
#include "SeamDoubles.h"
#include "SightCommands.h"
#include "ToolbarTable.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// fontconfig keeps its font cache until the process ends; that is not ours to free
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

constexpr int kCmdDeleteSight = 33275;
constexpr int kCmdGrabFrame = 32837;
constexpr int kCmdFileClose = 57602;

// MsgNewImageSight is left out: its image is required (the sight-frame tests send a real one)
const AppMessage kMessages[] = {
    MsgSegObjectPicked,   MsgCameraSetupChanged,   MsgRulerNotify,
    MsgMediaNotify,       MsgVideoSourceEnded,  MsgSightElementsChanged, MsgReadingsChanged,
    MsgShowToolOptions,   MsgInspectDone,       MsgFrameGrabbed,         MsgThumbnailPicked,
    MsgPlayResultSound,   MsgToolInspectFailed, MsgElementAdded,         MsgElementsRemoving,
    MsgLogLine,           MsgCursorPixel,       MsgImagePadOpen,         MsgImagePadSelected,
    MsgUndoLastResult,    MsgSlaveDataReceived, MsgMotionCommError,      MsgShowPlotViewer,
    MsgMotionEmergency,   MsgMotionPaused,      MsgArrangeOriginPicked,
};

void Drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void SendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Left clicks with a move between (a two-point ruler, a drag), a double click, a right click and
// the delete key on the sight's canvas.
void OperateCanvas(QWidget* canvas)
{
    const QPointF from(canvas->width() / 4.0, canvas->height() / 4.0), to(canvas->width() / 2.0, canvas->height() / 2.0);
    SendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, (from + to) / 2, Qt::LeftButton, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonDblClick, to, Qt::LeftButton, Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    SendMouse(canvas, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, from, Qt::RightButton, Qt::NoButton);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &key);
    }
}

// Every command an operator can reach: the main window's table, its toolbar buttons, the sight
// frame's and the child view's commands. Deleting the sight is exercised on its own.
std::vector<int> AllCommandIds()
{
    std::set<int> ids;
    for (const CommandEntry& entry : MainFrameCommands())
        ids.insert(entry.id);
    for (const ToolbarSpec& bar : MainFrameToolbars())
        for (const ToolbarButton& button : bar.buttons)
            if (button.commandId != 0)
                ids.insert(button.commandId);
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row)
        ids.insert(row->id);
    ids.insert(kCmdGrabFrame);
    ids.insert(kCmdFileClose);
    ids.erase(kCmdDeleteSight);
    return {ids.begin(), ids.end()};
}

std::vector<const CommandEntry*> WorkModeCommands()
{
    std::vector<const CommandEntry*> modes;
    for (const CommandEntry& entry : MainFrameCommands())
        if (entry.action == CommandAction::SetWorkMode)
            modes.push_back(&entry);
    return modes;
}

class OperatorPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramGlobals();
        // a grab in a monitor run saves to the documents folder: the program folder's, not the user's
        m_configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_folder.Path().toUtf8());
        m_folder.Write(QStringLiteral("user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + m_folder.Path(QStringLiteral("documents")).toUtf8() + "\"\n");
        ASSERT_TRUE(CopySampleImages(m_folder.Path(QStringLiteral("resource/defacam"))));
        // a modal dialog opened by a command is rejected as soon as its own event loop runs
        m_modalCloser.setInterval(0);
        QObject::connect(&m_modalCloser, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else if (modal)
                modal->close();
        });
        m_modalCloser.start();

        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1024, 768);
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        m_frame->ApplyMenuCustomisation();
        m_frame->RestoreToolWindowState();
        Drain();
    }
    void TearDown() override
    {
        m_app->CloseAllSights();
        m_frame.reset();
        m_modalCloser.stop();
        if (m_configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_configHome);
        RunState = 0;
    }

    CChildFrame* Sight() const { return m_app->GetSightCount() ? m_app->GetSight(0) : nullptr; }

    // Runs every command once through the window's routing, as menus and toolbars do.
    void RunEveryCommand(const char* when)
    {
        for (int id : AllCommandIds()) {
            if (id == 32790)
                continue;  // closing the project closes every sight: the project tests cover it
            SCOPED_TRACE(testing::Message() << when << ", command " << id);
            m_frame->UpdateCommandUi();
            const QStringList& log = m_frame->OutputPane()->LogPage()->Lines()->Lines();
            const int linesBefore = log.size();
            const bool handled = m_frame->ExecuteCommand(id);
            if (FindMainFrameCommand(id)) {
                EXPECT_TRUE(handled) << "a command of the window's own table";
            }
            Drain();
            if (FindSightCommand(id)) {  // a sight command is no placeholder (messages it causes may be)
                const QString placeholder = QStringLiteral("(%1): not built yet").arg(id);
                for (int i = 0; i < log.size() - linesBefore && i < log.size(); ++i)
                    EXPECT_FALSE(log[i].contains(placeholder)) << log[i].toStdString();
            }
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }

    // The run state is set again for each mode, as the stop command clears it.
    void RunInEveryWorkMode(const char* when, int runState)
    {
        for (const CommandEntry* mode : WorkModeCommands()) {
            SCOPED_TRACE(testing::Message() << "work mode command " << mode->id);
            RunState = runState;
            m_frame->ExecuteCommand(mode->id);
            if (m_frame->CommandAction(mode->id)->isEnabled()) {
                EXPECT_EQ(WorkMode, mode->mode);
            }
            if (CChildFrame* sight = Sight()) {
                // the mode reaches the view as a new sight takes it: the window's switch comes later
                sight->GetSightView()->ApplyWorkMode(WorkMode, RulerType);
                OperateCanvas(sight->GetChildView()->GetCanvasWindow());
            }
            RunEveryCommand(when);
        }
    }

    // Posts every message with empty parameters to the main window, and to the sight and its view.
    void PostEveryMessage()
    {
        const int sights = m_app->GetSightCount();
        CChildFrame* sight = Sight();
        QObject* const receivers[] = {m_frame.get(), sight, sight ? sight->GetChildView() : nullptr};
        for (QObject* receiver : receivers)
            for (AppMessage message : kMessages)
                PostAppMessage(receiver, message, 0, 0);
        Drain();
        EXPECT_EQ(m_app->GetSightCount(), sights) << "no message with empty parameters opens or closes a sight";
    }

    ScopedSeamDoubles m_seams;
    PdfPrintSystem m_printers{QDir::temp().filePath(QStringLiteral("operator-pass.pdf"))};  // print commands find a printer
    ProgramFolder m_folder;
    QByteArray m_configHome;
    QTimer m_modalCloser;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(OperatorPassTest, EveryCommandInEveryWorkModeStoppedAndLive)
{
    CChildFrame* sight = Sight();
    ASSERT_TRUE(sight) << "start-up opens the sample-image sight";
    m_frame->MdiArea()->setActiveSubWindow(sight);
    RunInEveryWorkMode("stopped", 0);
    ASSERT_EQ(Sight(), sight) << "no command closes the sight";

    for (int runMode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "camera started for run " << runMode);
        sight->StopCamera(true);
        ASSERT_NE(sight->StartCamera(runMode), 0);
        RunInEveryWorkMode("live", runMode);
        sight->StopCamera(true);
        if (runMode == 1) {
            // the pass's stop command really stops the camera, and the grab comes after it: grab live once more
            ASSERT_NE(sight->StartCamera(1), 0);
            RunState = 1;
            EXPECT_TRUE(m_frame->ExecuteCommand(kCmdGrabFrame));
            sight->StopCamera(true);
        }
    }
    RunState = 0;
    EXPECT_TRUE(m_seams.boxes.asked.empty()) << (m_seams.boxes.asked.empty() ? std::string() : m_seams.boxes.asked.front().text.toStdString());
    EXPECT_FALSE(QDir(m_folder.Path(QStringLiteral("documents"))).isEmpty()) << "the monitor run's grab was saved";

    // the operator closes the program while the sight is live
    ASSERT_NE(sight->StartCamera(1), 0);
    EXPECT_TRUE(m_frame->close());
    m_frame.reset();
    EXPECT_EQ(m_app->GetSightCount(), 0) << "the sight left the application with its window";
}

TEST_F(OperatorPassTest, DisplayCommandsReachTheActiveSightThroughTheWindow)
{
    CChildFrame* sight = Sight();
    ASSERT_TRUE(sight);
    m_frame->MdiArea()->setActiveSubWindow(sight);
    CChildView* view = sight->GetChildView();
    const int zoom = view->ZoomIndex();
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_VIEW_ZOOM_IN));
    EXPECT_NE(view->ZoomIndex(), zoom);
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_VIEW_TOGGLE_LOGO));
    EXPECT_TRUE(view->IsLogoShown());
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_VIEW_CENTER));
    EXPECT_EQ(view->DisplayMode(), 1);
    m_frame->UpdateCommandUi();
    for (const SightCommandRow* row = SightCommandTable; IsDisplayCommand(row->id); ++row) {
        if (QAction* action = m_frame->CommandAction(row->id)) {
            EXPECT_TRUE(action->isEnabled()) << row->id;
        }
    }
    if (QAction* action = m_frame->CommandAction(ID_VIEW_CENTER)) {
        EXPECT_TRUE(action->isChecked());
    }
}

TEST_F(OperatorPassTest, MessagesFramesZoomScrollResizeThenDeleteTheSight)
{
    QPointer<CChildFrame> sight = Sight();
    ASSERT_TRUE(sight);
    m_frame->MdiArea()->setActiveSubWindow(sight);
    PostEveryMessage();

    // frames from the sample images while the operator zooms, scrolls and resizes
    zcbSetParam(sight->GetCamera(), "framerate", 100);
    ASSERT_NE(sight->StartCamera(1), 0);
    CSightView* model = sight->GetSightView();
    EXPECT_TRUE(WaitFor([&] {
        model->LockFrame(0);
        const ZkImage frame = model->GetCurFrame();
        const bool sample = frame && zkiGetWidth(frame) > 16;
        model->UnlockFrame(0);
        return sample;
    })) << "a sample image reaches the view";
    PostEveryMessage();
    CChildView* view = sight->GetChildView();
    for (int step = 0; step < 40; ++step)
        view->OnZoomIn();
    for (int code = 0; code <= 7; ++code) {
        view->OnHScroll(code, 5);
        view->OnVScroll(code, 5);
    }
    view->OnHScroll(5, 1 << 20);
    view->OnVScroll(4, -100);
    for (int step = 0; step < 80; ++step)
        view->OnZoomOut();
    // every arrangement, which each resize of the window applies again
    for (int arrangement : {57650, 57651, 57652, 33371}) {
        EXPECT_TRUE(m_frame->ExecuteCommand(arrangement));
        for (const QSize size : {QSize(1, 1), QSize(3000, 2000), QSize(200, 150), QSize(1024, 768)}) {
            m_frame->resize(size);
            sight->resize(size / 2);
            Drain();
        }
    }

    // the sight is deleted live, with a grab saved and messages for it and its view still queued
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdGrabFrame));
    for (AppMessage message : kMessages) {
        PostAppMessage(sight, message, 0, 0);
        PostAppMessage(view, message, 0, 0);
    }
    m_seams.boxes.answers = {MsgAnswer::Yes};
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdDeleteSight));
    EXPECT_FALSE(sight) << "the sight is gone after the answer Yes";
    ASSERT_EQ(m_app->GetSightCount(), 0);

    RunEveryCommand("no sight");
    EXPECT_TRUE(m_frame->ExecuteCommand(kCmdDeleteSight));
    PostEveryMessage();
    m_frame->resize(640, 480);
    Drain();
    EXPECT_EQ(m_seams.boxes.asked.size(), 1u) << "only the delete question";
}

}  // namespace
