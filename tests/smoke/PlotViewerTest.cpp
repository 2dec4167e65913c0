// The analysis window of a region drawn in ROI analysis: opened only for the ROI box of a sight
// that asks for it, one window per sight, holding the frame under the box (offscreen).
#include "EditingFixture.h"

#include "AppMessages.h"
#include "CPickBox.h"

#include <QApplication>
#include <QLabel>

namespace {

constexpr int kModeRoiAnalysis = 33183;

// Looks for a visible top-level QLabel whose object name is "plotViewer:" followed by `name`, and
// returns null when there is none.
QLabel* PlotWindow(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->objectName() == QStringLiteral("plotViewer:") + name && label->isVisible())
            return label;
    }
    return nullptr;
}

int PlotWindowCount()
{
    int count = 0;
    // Counts visible top-level widgets of any type with the prefix; each bool adds 0 or 1.
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->objectName().startsWith(QStringLiteral("plotViewer:")) && widget->isVisible();
    return count;
}

}  // namespace

TEST_F(EditingTest, TheRoiBoxOpensTheSightsAnalysisWindowOnlyWhenAskedFor)
{
    SwitchMode(kModeRoiAnalysis);
    CSightView* view = Model();
    CPickBox* roi = view->GetPickBox(1);
    const QString name = view->GetName() + QStringLiteral("_raw");
    // Sends MsgShowPlotViewer straight to the main window, with the box and the sight view packed
    // as integer parameters, so each window exists on return.
    const auto ask = [&](CPickBox* box, CSightView* from) {
        SendAppMessage(m_frame.get(), MsgShowPlotViewer, reinterpret_cast<std::intptr_t>(box),
                       reinterpret_cast<std::intptr_t>(from));
    };

    // With the sight's flag at 0, even the ROI box opens nothing.
    view->m_openAnalysis = 0;
    ask(roi, view);
    EXPECT_EQ(PlotWindowCount(), 0) << "the sight does not create analysis windows";
    view->m_openAnalysis = 1;
    // Pick box 0, a null box and a null view are each ignored once the flag is 1.
    ask(view->GetPickBox(0), view);
    ask(nullptr, view);
    ask(roi, nullptr);
    EXPECT_EQ(PlotWindowCount(), 0) << "the sub-window box and missing arguments open nothing";

    ask(roi, view);
    QLabel* window = PlotWindow(name);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), name);
    const __zk_rect r = roi->GetSeledRect();
    // The pixmap is exactly the box's selected rectangle in size.
    EXPECT_EQ(window->pixmap().size(), QSize(zkgGetRectWidth(r), zkgGetRectHeight(r)));
    ask(roi, view);
    EXPECT_EQ(PlotWindowCount(), 1) << "the sight's window is reused";
    window->close();
    // Runs pending deferred deletions so that a window deleted on close is gone before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PlotWindowCount(), 0);
}
