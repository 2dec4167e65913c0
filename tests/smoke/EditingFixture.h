// The fixture of the editing tests: the application, its main window and one Mockgrab sight, offscreen.
#pragma once

#include "SampleImages.h"
#include "ProgramGlobalsReset.h"
#include "ModalAnswer.h"
#include "../camera/CameraTestSupport.h"

#include "CCanvasWidget.h"
#include "CChildFrame.h"
#include "CChildView.h"
#include "CMainFrame.h"
#include "CQuelmarkApp.h"
#include "CSightView.h"
#include "CUCEditHelper.h"
#include "SeamDoubles.h"
#include "ViewTransform.h"

#include <QDir>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Command ids of the two work modes the tests switch between most often; SetUp leaves every test
// in kModeInspect.
inline constexpr int kModeInspect = 33139, kModeMeasure = 33140;

class EditingTest : public ::testing::Test {
protected:
    // The order of steps matters. Globals are reset and the sample images copied before the app is
    // fetched. The frame must load and be shown before startup sights are created. Exactly one
    // sight is required, so the index-0 helpers below refer to it. Activating it before SwitchMode
    // lets the mode command act on it, and OnActualSize fixes the zoom so that At() is
    // predictable.
    void SetUp() override
    {
        ResetProgramGlobals();
        ASSERT_TRUE(CopySampleImages(m_folder.Path(QStringLiteral("resource/defacam"))));
        m_app = CQuelmarkApp::Instance();
        ASSERT_TRUE(m_app);
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1024, 768);
        m_frame->show();
        m_frame->CreateStartupCameraSights(0);
        ASSERT_EQ(m_app->GetSightCount(), 1);
        m_frame->MdiArea()->setActiveSubWindow(Sight());
        SwitchMode(kModeInspect);
        View()->OnActualSize();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Sights close while the frame still exists. The frame goes next, and the element
        // clipboards and globals are cleared last, so no state leaks into the next test.
        m_app->CloseAllSights();
        m_frame.reset();
        ClearElementClipboards();
        ResetProgramGlobals();
    }

    // Index i counts sights in the app's order and must stay below GetSightCount(). After a sight
    // is deleted, the later ones shift down.
    CChildFrame* Sight(int i = 0) const { return m_app->GetSight(i); }
    CChildView* View(int i = 0) const { return Sight(i)->GetChildView(); }
    CSightView* Model(int i = 0) const { return Sight(i)->GetSightView(); }
    QWidget* Canvas() const { return View()->GetCanvasWindow(); }

    // A mode command, then the view's part of the switch for every sight the window's step has not reached.
    void SwitchMode(int id)
    {
        // Command states are refreshed before the command runs, so it is judged against the
        // current mode and sight, as the tests do before reading isEnabled.
        m_frame->UpdateCommandUi();
        m_frame->ExecuteCommand(id);
        // Each sight whose view type differs from the global WorkMode gets ApplyWorkMode with the
        // current RulerType. Every sight gets it when WorkMode is -2, and a sight already in the
        // mode is otherwise left alone.
        for (int i = 0; i < m_app->GetSightCount(); ++i)
            if (Model(i)->GetViewType() != WorkMode || WorkMode == -2)
                View(i)->ApplyWorkMode(WorkMode, RulerType);
    }
    // The window point of a canvas point of the active sight.
    QPoint At(double x, double y) const
    {
        // The conversion goes through sight 0's drawing context, so the same canvas point gives a
        // different window point after SetZoom.
        const ZkgContext* dc = Model()->GetDC();
        return {zkgConvertXToWindow(dc, x), zkgConvertYToWindow(dc, y)};
    }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        // Both Canvas() and At() use sight 0, so clicks go to the first sight whichever one is
        // active.
        QTest::mouseClick(Canvas(), button, {}, At(x, y));
    }
    void Drag(QPoint from, QPoint to)
    {
        // Press, a move to the midpoint, a move to the end, then release, so the canvas sees
        // motion between press and release.
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Canvas(), (from + to) / 2);
        QTest::mouseMove(Canvas(), to);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    }
    // Starts from actual size and zooms in one step at a time until the scale reaches the target
    // within 1e-6. A step that overshoots fails the assertion.
    void SetZoom(double scale)
    {
        View()->OnActualSize();
        while (Model()->GetViewScale(0) < scale - 1e-6)
            View()->OnZoomIn();
        ASSERT_NEAR(Model()->GetViewScale(0), scale, 1e-6);
    }

    // Constructed first and destroyed last; tests queue message-box answers in m_seams.boxes and
    // read the questions asked there.
    ScopedSeamDoubles m_seams;
    // Path() gives paths inside the program folder for sample images, DXF output and saved images.
    ProgramFolder m_folder;
    CQuelmarkApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
};
