// The child view in a plain window: zoom steps, alignment, scrolling, appearance and a painting smoke test.
#include "AppGlobals.h"
#include "CCanvasWidget.h"
#include "CChildView.h"
#include "CDlgToolOptions.h"
#include "CDualDetect.h"
#include "CMatchCal.h"
#include "CSightView.h"
#include "ElementFactory.h"
#include "LineElements.h"
#include "Marks.h"
#include "ProfileKeys.h"
#include "Settings.h"
#include "SightCommands.h"
#include "ToolScenes.h"
#include "ZoomSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ChildViewTest : public testing::Test {
protected:
    ChildViewTest()
    {
        // AppFolder is saved here and restored in the destructor, so each test reads and writes
        // its own settings file in the temporary folder.
        m_savedFolder = AppFolder;
        AppFolder = m_folder.path();  // an empty settings file: every reader's default
        window.resize(400, 300);
        // Parented to the window, the child is deleted with it; the window is shown so that widget
        // sizes and grabs are real.
        child = new CChildView(&window);
        child->setGeometry(0, 0, 400, 300);
        window.show();
    }
    ~ChildViewTest() override { AppFolder = m_savedFolder; }

    // Every byte is filled, so each channel of every pixel equals grey. The view is then laid out
    // again for the new frame size.
    void Feed(int width, int height, int grey = 128)
    {
        ZkImage frame = zkCreateImage(RIT_RGB, width, height);
        std::fill(zkiGetData(frame), zkiGetData(frame) + zkiGetSize(frame), static_cast<std::uint8_t>(grey));
        ASSERT_TRUE(child->GetSightView()->FeedFrame(frame, 0));
        zkDestroyImage(frame);
        child->SetDisplaySize(child->width(), child->height());
    }
    CSightView& View() { return *child->GetSightView(); }
    double Scale() { return View().GetViewScale(0); }

    QTemporaryDir m_folder;
    QString m_savedFolder;
    QWidget window;
    CChildView* child = nullptr;
};

// Pixels whose strong channels are those of `colour`; tolerant of antialiasing over the grey frame.
int CountColour(const QImage& image, QRgb colour)
{
    // A channel is wanted when the target's value is above 127. A pixel counts when its spread is
    // at least 60 and exactly its wanted channels are more than 60 above its lowest. Antialiased
    // red over grey, (200, 90, 90), has lo 90 and only red above 150, so it counts as red; magenta
    // (255, 0, 255) wants red and blue.
    const bool wantR = qRed(colour) > 127, wantG = qGreen(colour) > 127, wantB = qBlue(colour) > 127;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int lo = std::min({qRed(p), qGreen(p), qBlue(p)}), hi = std::max({qRed(p), qGreen(p), qBlue(p)});
            if (hi - lo < 60)
                continue;  // grey: the frame
            const bool r = qRed(p) > lo + 60, g = qGreen(p) > lo + 60, b = qBlue(p) > lo + 60;
            n += r == wantR && g == wantG && b == wantB;
        }
    }
    return n;
}

}  // namespace

TEST_F(ChildViewTest, NewViewStartsAtActualSizeWithoutLogo)
{
    ASSERT_TRUE(child->IsCanvasCreated());
    EXPECT_EQ(child->ZoomIndex(), kZoomActualSizeIndex);
    EXPECT_DOUBLE_EQ(Scale(), 1.0);
    EXPECT_EQ(child->DisplayMode(), 0);
    EXPECT_FALSE(child->IsLogoShown());
    // The logo command's text offers the opposite of the current state. Two toggles leave the logo
    // hidden again, and auto refresh starts on at 25.
    EXPECT_EQ(child->LogoCommandText(), QString::fromUtf8("显示ZIK标识"));
    child->OnToggleLogo();
    EXPECT_EQ(child->LogoCommandText(), QString::fromUtf8("隐藏ZIK标识"));
    child->OnToggleLogo();
    EXPECT_FALSE(View().IsZikLogoVisible());
    EXPECT_TRUE(View().IsAutoRefreshOn());
    EXPECT_EQ(View().GetAutoRefreshInterval(), 25);
}

// Ten steps in from actual size reach index 20, so actual size is index 10. The table runs from
// index 0 at 0.05 to index 21 at 4.0, and a step past either end leaves the index as it is.
TEST_F(ChildViewTest, ZoomStopsAtBothEndsOfTheTable)
{
    for (int i = 0; i < 10; ++i)
        child->OnZoomIn();
    EXPECT_EQ(child->ZoomIndex(), 20);
    child->OnZoomIn();
    EXPECT_EQ(child->ZoomIndex(), 21);
    EXPECT_DOUBLE_EQ(Scale(), 4.0);
    child->OnZoomIn();
    EXPECT_EQ(child->ZoomIndex(), 21);
    for (int i = 0; i < 20; ++i)
        child->OnZoomOut();
    EXPECT_EQ(child->ZoomIndex(), 1);
    child->OnZoomOut();
    EXPECT_NEAR(Scale(), 0.05, 1e-6);
    child->OnZoomOut();
    EXPECT_EQ(child->ZoomIndex(), 0);
    child->OnActualSize();
    EXPECT_EQ(child->ZoomIndex(), kZoomActualSizeIndex);
    EXPECT_DOUBLE_EQ(Scale(), 1.0);
}

TEST_F(ChildViewTest, ZoomLeavesFillWindowButKeepsCentred)
{
    // Fill window is mode 3. Zooming in from it returns to mode 0 and steps from index 10 to 11,
    // so filling the window leaves the zoom index alone.
    child->OnFillWindow();
    EXPECT_EQ(child->DisplayMode(), 3);
    child->OnZoomIn();
    EXPECT_EQ(child->DisplayMode(), 0);
    EXPECT_EQ(child->ZoomIndex(), 11);

    // Centring, mode 1, survives a zoom step and a return to actual size.
    child->OnCenterView();
    child->OnZoomOut();
    child->OnActualSize();
    EXPECT_EQ(child->DisplayMode(), 1);

    // Twelve steps from index 10 stop at 21.
    for (int i = 0; i < 12; ++i)
        child->OnZoomIn();
    child->OnFillWindow();
    child->OnZoomIn();  // at the last step: only the mode changes
    EXPECT_EQ(child->DisplayMode(), 0);
    EXPECT_EQ(child->ZoomIndex(), 21);
}

TEST_F(ChildViewTest, ScrollBarsFollowTheCanvasAndStayInRange)
{
    // An 800 by 600 frame in a 400 by 300 window needs both bars.
    Feed(800, 600);
    child->OnDefaultView();
    EXPECT_TRUE(child->IsHorizontalBarShown());
    EXPECT_TRUE(child->IsVerticalBarShown());
    EXPECT_LT(child->GetCanvasWindow()->width(), 400);  // the bars take their room from the canvas

    int rangeX = 0, rangeY = 0;
    View().GetScrollBarRange(&rangeX, &rangeY);
    ASSERT_GT(rangeX, 1);
    // From 0, code 1 moves one step forward, and two code-0 steps end at 0, never below. Code 7
    // goes to the end, code 3 at the end leaves the position there, and code 2 leaves the vertical
    // bar at 0.
    child->OnHScroll(1, 0);
    EXPECT_EQ(View().GetScrollBarPos(0), 1);
    child->OnHScroll(0, 0);
    child->OnHScroll(0, 0);
    EXPECT_EQ(View().GetScrollBarPos(0), 0);
    child->OnHScroll(5, 37);  // thumb tracking moves at once
    EXPECT_EQ(View().GetScrollBarPos(0), 37);
    child->OnHScroll(7, 0);
    EXPECT_EQ(View().GetScrollBarPos(0), rangeX);
    child->OnHScroll(3, 0);
    EXPECT_EQ(View().GetScrollBarPos(0), rangeX);
    child->OnVScroll(2, 0);
    EXPECT_EQ(View().GetScrollBarPos(1), 0);

    child->OnHScroll(7, 0);
    child->OnZoomOut();  // a smaller range: the bar follows wherever the view put its position
    int smallerX = 0, smallerY = 0;
    View().GetScrollBarRange(&smallerX, &smallerY);
    ASSERT_LT(smallerX, rangeX);
    const int kept = View().GetScrollBarPos(0);
    EXPECT_LE(kept, smallerX);
    child->OnHScroll(0, 0);
    // Stepping back lands one below the kept position, so the bar took the view's position rather
    // than keeping its own.
    EXPECT_EQ(View().GetScrollBarPos(0), kept - 1);
    child->OnHScroll(7, 0);
    EXPECT_EQ(View().GetScrollBarPos(0), smallerX);

    child->OnFillWindow();
    EXPECT_FALSE(child->IsHorizontalBarShown());
    EXPECT_FALSE(child->IsVerticalBarShown());
    // A 300 by 200 frame fits the window at the default view and needs no horizontal bar.
    Feed(300, 200);
    child->OnDefaultView();
    EXPECT_FALSE(child->IsHorizontalBarShown());
}

TEST_F(ChildViewTest, WheelOverTheImageScrollsItWithinTheBars)
{
    // A 1600 by 1200 frame leaves more than 200 of range on each bar, so a start at (100, 100) can
    // move both ways.
    Feed(1600, 1200);
    child->OnDefaultView();
    int rangeX = 0, rangeY = 0;
    View().GetScrollBarRange(&rangeX, &rangeY);
    ASSERT_GT(rangeX, 200);
    ASSERT_GT(rangeY, 200);
    // notch is how far one wheel notch scrolls, given the system's wheel-lines setting.
    const int notch = WheelScrollPixels(kWheelNotch, QApplication::wheelScrollLines());
    ASSERT_GT(notch, 1);

    // the window system gives the wheel to the canvas under the mouse; the canvas leaves it to
    // its parent, the view (Qt passes on only events that come from the window system)
    auto wheel = [&](QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Each turn goes first to the canvas, which must leave it unaccepted, and then to the
        // child view, which must accept it.
        for (QWidget* target : {static_cast<QWidget*>(child->GetCanvasWindow()), static_cast<QWidget*>(child)}) {
            const QPointF at(50, 50);
            QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            EXPECT_EQ(event.isAccepted(), target == child);
        }
    };
    struct Case {
        QPoint angle, pixels;
        Qt::KeyboardModifiers modifiers;
        int x, y;  // the scroll position after the turn, from (100, 100)
    };
    // A negative angle scrolls down or right, and Shift turns the vertical wheel horizontal. A
    // pixel delta is used instead of notches when one is given, and large turns stop at 0 and at
    // the end of the range.
    const Case cases[] = {
        {{0, -kWheelNotch}, {}, Qt::NoModifier, 100, 100 + notch},  // towards the user: down
        {{0, kWheelNotch}, {}, Qt::NoModifier, 100, 100 - notch},
        {{0, -2 * kWheelNotch}, {}, Qt::ShiftModifier, 100 + 2 * notch, 100},
        {{-kWheelNotch, 0}, {}, Qt::NoModifier, 100 + notch, 100},  // a horizontal wheel
        {{0, -kWheelNotch}, {0, -7}, Qt::NoModifier, 100, 107},     // a touchpad's exact pixels
        {{0, 100 * kWheelNotch}, {}, Qt::NoModifier, 100, 0},       // never past the top
        {{0, -100 * kWheelNotch}, {}, Qt::ShiftModifier, rangeX, 100},
    };
    for (const Case& c : cases) {
        // Every case starts from (100, 100).
        child->OnHScroll(SC_ThumbPosition, 100);
        child->OnVScroll(SC_ThumbPosition, 100);
        wheel(c.angle, c.pixels, c.modifiers);
        EXPECT_EQ(View().GetScrollBarPos(0), c.x) << c.angle.y() << " shift " << (c.modifiers != Qt::NoModifier);
        EXPECT_EQ(View().GetScrollBarPos(1), c.y) << c.angle.y() << " shift " << (c.modifiers != Qt::NoModifier);
    }

    child->OnFillWindow();  // no bars: the wheel moves nothing
    wheel({0, -kWheelNotch});
    EXPECT_EQ(View().GetScrollBarPos(1), 0);
}

TEST_F(ChildViewTest, EmptySizesAreIgnored)
{
    Feed(800, 600);
    child->OnDefaultView();
    const __zk_rect before = View().GetDisplayRect();
    // A resize to zero width or zero height leaves the display rectangle as it was.
    child->resize(0, 300);
    child->resize(400, 0);
    EXPECT_EQ(View().GetDisplayRect(), before);
}

TEST_F(ChildViewTest, AppearanceTextSizeAndColourRows)
{
    struct Case {
        const char* size;  // null: key missing
        int expected;
    };
    // The missing-key row must come first, because later rows write the key and the settings file
    // keeps it. A missing key gives 16, values below 8 become 8, and 8 and 9 stay as written.
    const Case cases[] = {{nullptr, 16}, {"5", 8}, {"8", 8}, {"9", 9}, {"-3", 8}};
    for (const Case& c : cases) {
        if (c.size)
            ProfileWriteText("APPEARANCE", "elem2_text_size", c.size);
        child->LoadAppearance();
        EXPECT_EQ(View().GetRuler()->GetFontSize(), c.expected) << (c.size ? c.size : "missing");
    }
    ProfileWriteInt("APPEARANCE", "grid_line_color", 6);
    child->LoadAppearance();
    EXPECT_EQ(View().GetGrid()->GetBodyColor(), zkRgba(255, 0, 0));
    // After index 6 has made the grid red, indices 15, -1 and 99 all leave it red.
    for (int index : {15, -1, 99}) {
        ProfileWriteInt("APPEARANCE", "grid_line_color", index);
        child->LoadAppearance();
        EXPECT_EQ(View().GetGrid()->GetBodyColor(), zkRgba(255, 0, 0)) << index;
    }
    // Rows and columns are taken as written.
    ProfileWriteInt("APPEARANCE", "grid_line_rows", 18);
    ProfileWriteInt("APPEARANCE", "grid_line_cols", 24);
    child->LoadAppearance();
    EXPECT_EQ(View().GetGrid()->GetRows(), 18);
    EXPECT_EQ(View().GetGrid()->GetCols(), 24);
}

TEST_F(ChildViewTest, MeasureElementsTakeTheAppearanceStyle)
{
    // Index 6 colours the border red and border type 1 becomes line type 1; the fill type is read
    // anew for each area below.
    ProfileWriteInt("APPEARANCE", "line_gauge_color", 6);
    ProfileWriteInt("APPEARANCE", "line_gauge_border_type", 1);
    ProfileWriteInt("APPEARANCE", "area_gauge_fill_type", 3);
    auto* line = new CFreeLine();
    child->AddMeasureElement(line, "line1", true, false, true);
    EXPECT_EQ(line->GetBorderColor(), zkRgba(255, 0, 0));
    EXPECT_EQ(line->GetLineType(), 1);
    EXPECT_EQ(line->GetAppearanceStyle() & ZGS_SHOW_VALUE, 0);  // show_elem2_text 0 clears the text
    EXPECT_EQ(line->GetName(), "line1");
    struct Case {
        int fillType, style;
    };
    // Fill types 0 and -2 give display style 9, types 1 and 2 map to themselves, and type 3 maps
    // to 4.
    for (const Case& c : {Case{0, 9}, Case{-2, 9}, Case{1, 1}, Case{2, 2}, Case{3, 4}}) {
        ProfileWriteInt("APPEARANCE", "area_gauge_fill_type", c.fillType);
        auto* area = static_cast<CAreaCal*>(CreateAreaElement(1852));
        child->AddMeasureElement(area, "c2", true, false, true);
        EXPECT_EQ(area->GetDisplayStyle(), c.style) << c.fillType;
    }
}

TEST_F(ChildViewTest, ToolOptionsNeedAFrameAndUnlockedEditing)
{
    // The refusals come in turn: no frame yet, edition state 1, a running query that answers true,
    // a null tool, and a tool made outside this sight. Setting the state back to 0 and clearing
    // the query undo the second and third.
    CCaliber* tool = View().CreateTool(358, false);
    EXPECT_FALSE(child->OnShowToolOptions(&View(), tool));  // no frame yet: no dialog at all
    Feed(320, 240);
    View().SetEditionState(1);
    EXPECT_FALSE(child->OnShowToolOptions(&View(), tool));
    View().SetEditionState(0);
    child->SetRunningQuery([] { return true; });
    EXPECT_FALSE(child->OnShowToolOptions(&View(), tool));
    child->SetRunningQuery(nullptr);
    EXPECT_FALSE(child->OnShowToolOptions(&View(), nullptr));
    QString prefix;
    std::unique_ptr<CCaliber> stray(CreateVisionTool(358, prefix));
    EXPECT_FALSE(child->OnShowToolOptions(&View(), stray.get()));  // not a tool of this sight
}

TEST(ToolOptionsDialog, EditsEveryRowWithinItsRange)
{
    QString prefix;
    std::unique_ptr<CCaliber> tool(CreateVisionTool(358, prefix));
    // Editors are found by their parameter keys, and there is one edited row per parameter.
    CDlgToolOptions dialog(tool.get());
    auto* threshold = dialog.findChild<QSpinBox*>("threshold");
    auto* polarity = dialog.findChild<QComboBox*>("polarity");
    ASSERT_NE(threshold, nullptr);
    ASSERT_NE(polarity, nullptr);
    EXPECT_EQ(threshold->maximum(), 255);
    EXPECT_EQ(static_cast<int>(dialog.EditedRows().size()), tool->GetParamCount());
    threshold->setValue(999);  // the editor already refuses values out of range
    polarity->setCurrentIndex(1);
    // ApplyToTool returns how many parameters it wrote, here all of them; the loop then reads each
    // one back until GetParamInfo gives false.
    EXPECT_EQ(dialog.ApplyToTool(), tool->GetParamCount());
    ZkParamInfo info;
    for (int i = 0; tool->GetParamInfo(i, &info); ++i) {
        if (info.key == "threshold") {
            EXPECT_EQ(info.value, 255);
        } else if (info.key == "polarity") {
            EXPECT_EQ(info.value, 1);
        }
    }
}

TEST(ToolOptionsDialog, LearnButtonsTeachTheEditedStateWhileTheSettingsWaitForOk)
{
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, {200, 200});
    OwnedImage frame(scene);
    CSightView view;
    ASSERT_TRUE(view.FeedFrame(frame.image, 0));
    auto* tool = dynamic_cast<CDualDetect*>(view.CreateTool(614, false));
    ASSERT_TRUE(tool);
    tool->SetClientRect(72, 72, 256, 256);
    CDlgToolOptions dialog(tool);
    auto* learn = dialog.findChild<QPushButton*>("action0");
    auto* clear = dialog.findChild<QPushButton*>("action1");
    auto* test = dialog.findChild<QPushButton*>("action2");
    auto* result = dialog.findChild<QLabel*>("actionResult");
    ASSERT_TRUE(learn && clear && test && result);
    EXPECT_EQ(learn->text(), QString::fromUtf8("学习"));
    EXPECT_EQ(clear->text(), QString::fromUtf8("清除样本"));
    EXPECT_EQ(test->text(), QString::fromUtf8("测试"));
    EXPECT_EQ(result->text(), QString::fromUtf8("未学习"));

    // Learning uses the state chosen in the combo box, here index 1, yet the tool's teach_state
    // parameter stays 0 until ApplyToTool. The test then reports state=1, the same zero-based
    // index.
    dialog.findChild<QComboBox*>("teach_state")->setCurrentIndex(1);  // 状态2
    learn->click();
    EXPECT_EQ(result->text(), QString::fromUtf8("学习成功"));
    ASSERT_EQ(tool->Model().images.size(), 2u);
    EXPECT_TRUE(tool->Model().images[0].empty());
    EXPECT_FALSE(tool->Model().images[1].empty()) << "the state chosen in the dialog was taught";
    EXPECT_EQ(tool->ParamInt("teach_state"), 0) << "the setting itself waits for OK";
    EXPECT_TRUE(dialog.ActionChangedTool());
    test->click();
    EXPECT_TRUE(result->text().startsWith(QString::fromUtf8("测试通过"))) << result->text().toStdString();
    EXPECT_TRUE(result->text().contains(QStringLiteral("state=1"))) << result->text().toStdString();
    // Clearing the samples leaves the tool unlearned, and only applying the dialog writes
    // teach_state 1.
    clear->click();
    EXPECT_FALSE(tool->IsLearned());
    EXPECT_EQ(dialog.ApplyToTool(), tool->GetParamCount());
    EXPECT_EQ(tool->ParamInt("teach_state"), 1);

    // Tool kind 358 gets no action buttons; findChildren gives an empty list here, where findChild
    // would give a null pointer.
    CDlgToolOptions blobs(view.CreateTool(358, false));
    EXPECT_TRUE(blobs.findChildren<QPushButton*>(QStringLiteral("action0")).isEmpty()) << "a kind that learns nothing";
}

TEST(ToolOptionsDialog, TitleFitsAndEveryEditorKeepsItsHeightAfterATest)
{
    cv::Mat scene(480, 640, CV_8UC3, cv::Scalar::all(70));
    DrawTexturedPart(scene, {200, 200});
    OwnedImage frame(scene);
    CSightView view;
    ASSERT_TRUE(view.FeedFrame(frame.image, 0));
    auto* tool = view.CreateTool(616, false);
    ASSERT_TRUE(tool);
    tool->SetClientRect(72, 72, 256, 256);
    // A long name tests the dialog's width against its window title.
    tool->SetName("locator_of_the_left_connector_housing");
    CDlgToolOptions dialog(tool);
    dialog.show();
    QCoreApplication::processEvents();
    // the title bar's buttons take about three bars' heights beside the text
    const int bar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 3 * bar;
    EXPECT_GT(dialog.width(), titleWidth) << dialog.windowTitle().toStdString();
    // Learning and then testing changes the result text, which must not squeeze any editor below
    // its size hint.
    dialog.findChild<QPushButton*>("action0")->click();
    dialog.findChild<QPushButton*>("action2")->click();
    QCoreApplication::processEvents();
    for (QWidget* editor : dialog.findChildren<QWidget*>()) {
        // Only named, visible, direct children other than labels are checked here. The result
        // label is checked on its own, against the height its wrapped text needs at its width.
        if (editor->objectName().isEmpty() || !editor->isVisible() || editor->parentWidget() != &dialog ||
            qobject_cast<QLabel*>(editor))
            continue;
        EXPECT_GE(editor->height(), editor->sizeHint().height()) << editor->objectName().toStdString();
    }
    const auto* result = dialog.findChild<QLabel*>("actionResult");
    EXPECT_GE(result->height(), result->heightForWidth(result->width())) << "the whole result shows";
}

TEST_F(ChildViewTest, PaintsFrameToolElementAndMarkInTheirColours)
{
    ProfileWriteInt("APPEARANCE", "line_gauge_color", 6);   // red
    ProfileWriteInt("APPEARANCE", "area_gauge_color", 9);   // yellow
    Feed(400, 300, 128);
    child->OnDefaultView();
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    // Before anything is added, the canvas shows only the grey frame. Masking drops the alpha
    // byte, and none of the four colours appears.
    QImage empty = child->GetCanvasWindow()->grab().toImage();
    EXPECT_EQ(empty.pixel(200, 150) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);  // the frame itself
    for (QRgb c : {red, yellow, green, blue})
        EXPECT_EQ(CountColour(empty, c), 0);

    View().SetViewType(-5, 0);
    CCaliber* tool = View().CreateTool(358, false);
    tool->SetBorderColor(zkRgba(0, 255, 0));
    CCaliber* locator = View().CreateTool(616, false);  // its search area draws in its own colour
    locator->Move(150, 100);
    dynamic_cast<CMatchCal*>(locator)->GetArea()->SetBorderColor(zkRgba(255, 0, 255));
    auto* line = static_cast<CFreeLine*>(CreateLineElement(2306));
    child->AddMeasureElement(line, "line1", false, false, true);
    auto* circle = CreateAreaElement(1852);
    child->AddMeasureElement(circle, "c2", false, false, true);
    auto* mark = new CMark();
    mark->SetBodyColor(zkRgba(0, 0, 255));
    mark->SetBorderColor(zkRgba(0, 0, 255));
    child->AddMark(mark, "mark", false);
    // repaint paints at once, so the grab below sees every item.
    child->GetCanvasWindow()->repaint();

    const QImage painted = child->GetCanvasWindow()->grab().toImage();
    EXPECT_GT(CountColour(painted, green), 20) << "tool";
    EXPECT_GT(CountColour(painted, red), 20) << "line";
    EXPECT_GT(CountColour(painted, yellow), 20) << "area";
    EXPECT_GT(CountColour(painted, blue), 5) << "mark";
    EXPECT_GT(CountColour(painted, qRgb(255, 0, 255)), 20) << "search area";
}

TEST_F(ChildViewTest, FedImageIsShownAtTheZoomAndScrollPosition)
{
    // A grey 800 by 600 frame carries a white square from 100 to 149 on both axes; rows are
    // addressed by their width step.
    ZkImage frame = zkCreateImage(RIT_GRAY, 800, 600);
    for (int y = 100; y < 150; ++y)
        std::fill(zkiGetData(frame) + y * zkiGetWidthStep(frame) + 100, zkiGetData(frame) + y * zkiGetWidthStep(frame) + 150,
                  std::uint8_t(255));
    ASSERT_TRUE(View().FeedFrame(frame, 0));
    zkDestroyImage(frame);
    auto whiteAt = [&](int x, int y) {
        const QImage shown = child->GetCanvasWindow()->grab().toImage();
        return qGray(shown.pixel(x, y)) > 200;
    };
    // At the default view and scale 1.0 the square sits at its image position, so 125 is inside
    // and 175 outside.
    child->OnDefaultView();
    EXPECT_TRUE(whiteAt(125, 125));
    EXPECT_FALSE(whiteAt(175, 125));
    for (int i = 0; i < 10; ++i)
        child->OnZoomIn();  // 2.0: the square covers 200..299
    EXPECT_TRUE(whiteAt(250, 250));
    EXPECT_FALSE(whiteAt(125, 125));
    child->OnHScroll(5, 100);  // the canvas moves left by 100 window pixels
    // The square moves from 200..299 to 100..199, so 150 is inside and 310 outside.
    EXPECT_TRUE(whiteAt(150, 250));
    EXPECT_FALSE(whiteAt(250 + 60, 250));
    child->OnFillWindow();  // 800x600 into the window: about half size
    EXPECT_NEAR(View().GetLayout().scaleX, child->GetCanvasWindow()->width() / 800.0, 0.01);
    // An image point maps to the window as point times scale plus origin.
    const int x = static_cast<int>(125 * View().GetLayout().scaleX + View().GetLayout().originX);
    const int y = static_cast<int>(125 * View().GetLayout().scaleY + View().GetLayout().originY);
    EXPECT_TRUE(whiteAt(x, y));
}

TEST_F(ChildViewTest, CommandsRouteByIdAndShowTheirState)
{
    struct Case {
        int id;
        bool defaultChecked, centreChecked, fillChecked;
    };
    // The rows run in order, each starting from the state the previous row left. After actual
    // size, centring stays checked, and actual size itself is never shown checked.
    const Case cases[] = {
        {ID_VIEW_FILL_WINDOW, false, false, true},
        {ID_VIEW_ZOOM_IN, true, false, false},  // zooming from fill window moves the mark to default
        {ID_VIEW_CENTER, false, true, false},
        {ID_VIEW_ACTUAL_SIZE, false, true, false},
        {ID_VIEW_DEFAULT, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(child->OnCommand(c.id));
        EXPECT_EQ(child->CommandState(ID_VIEW_DEFAULT).checked, c.defaultChecked);
        EXPECT_EQ(child->CommandState(ID_VIEW_CENTER).checked, c.centreChecked);
        EXPECT_EQ(child->CommandState(ID_VIEW_FILL_WINDOW).checked, c.fillChecked);
        EXPECT_FALSE(child->CommandState(ID_VIEW_ACTUAL_SIZE).checked);
    }
    // The loop stops at the first row that isn't a display command, so it covers only the display
    // commands at the head of the table.
    for (const SightCommandRow* row = SightCommandTable; IsDisplayCommand(row->id); ++row) {
        EXPECT_TRUE(child->CommandState(row->id).handled) << row->id;
        EXPECT_TRUE(child->CommandState(row->id).enabled) << row->id;
    }
    EXPECT_FALSE(child->OnCommand(ID_MARK_POINT));  // the sight frame's command
    EXPECT_FALSE(child->CommandState(ID_MARK_POINT).handled);
    // The logo command's text follows the toggle, as in the first test.
    EXPECT_STREQ(child->CommandState(ID_VIEW_TOGGLE_LOGO).text, "显示ZIK标识");
    child->OnCommand(ID_VIEW_TOGGLE_LOGO);
    EXPECT_STREQ(child->CommandState(ID_VIEW_TOGGLE_LOGO).text, "隐藏ZIK标识");
}
