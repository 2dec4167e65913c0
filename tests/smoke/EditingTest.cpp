// Editing a sight through the program: creation commands, rulers, mouse edits, shortcuts and the
// element clipboard, on the application, its main window and a Mockgrab sight, offscreen.
#include "EditingFixture.h"

#include "CCanvasWidget.h"
#include "CDlgArrangeNew.h"
#include "CDlgBatchCCP.h"
#include "ChildProcess.h"
#include "DxfExport.h"
#include "LineElements.h"
#include "AngleElements.h"
#include "AreaElements.h"
#include "Marks.h"
#include "SightCommands.h"
#include "VisionToolKindTable.h"
#include "ZkImagePainter.h"
#include "ZkParamInfo.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

#include <cstring>
#include <set>

namespace {

// The top-left corner of the current rectangle in canvas pixels; tests subtract two of these to
// measure a move.
__zk_point_ TopLeft(const CUCObj* element)
{
    const __zk_rect r = element->GetCurRect();
    return {r.left, r.top};
}

}  // namespace

TEST_F(EditingTest, EveryToolCommandCreatesItsKindInInspectionModeAndIsOffInRulerMode)
{
    // The table ends at a row whose id is 0; rows without a tool kind are skipped.
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row) {
        if (!row->toolKind)
            continue;
        SCOPED_TRACE(row->id);
        // Each command starts from measuring mode, so the test shows the tool command itself
        // switches to inspection mode.
        SwitchMode(kModeMeasure);
        ProjectModified = false;
        const std::size_t before = Model()->GetToolList().size();
        m_frame->UpdateCommandUi();
        ASSERT_TRUE(m_frame->CommandAction(row->id)->isEnabled());
        EXPECT_TRUE(m_frame->ExecuteCommand(row->id));
        EXPECT_EQ(WorkMode, -5) << "a tool switches to inspection mode first";
        EXPECT_EQ(Model()->GetViewType(), -5);
        // Exactly one tool per command, appended last, so back() is the new one.
        ASSERT_EQ(Model()->GetToolList().size(), before + 1);
        const CUCObj* tool = Model()->GetToolList().back().get();
        EXPECT_EQ(tool->GetSubclassType(), row->toolKind);
        EXPECT_TRUE(Model()->HasUC(tool)) << "shown on the canvas";
        EXPECT_TRUE(ProjectModified);
        // The action's text must equal the row's menu text, keeping the table and the menu in
        // step.
        EXPECT_EQ(m_frame->CommandAction(row->id)->text(), QString::fromUtf8(row->menuText));
    }
    // In this ruler mode command 33062 must be disabled, and executing it anyway must add no tool.
    SwitchMode(33146);  // the single-line ruler
    m_frame->UpdateCommandUi();
    const std::size_t tools = Model()->GetToolList().size();
    EXPECT_FALSE(m_frame->CommandAction(33062)->isEnabled());
    m_frame->ExecuteCommand(33062);
    EXPECT_EQ(Model()->GetToolList().size(), tools);
}

TEST_F(EditingTest, MarkCommandsAddOnOkAndNothingOnCancel)
{
    const int ids[] = {ID_MARK_POINT, ID_MARK_ARROW, ID_MARK_COMMENT, ID_MARK_SHAPE,
                       ID_MARK_TEXT,  ID_MARK_PICTURE, ID_MARK_REFER_POS, ID_MARK_ZERO_POS};
    {
        // Each of the eight mark commands opens one modal window; rejecting all eight must leave
        // the mark list empty.
        ModalAnswer cancel(ModalAnswer::Reject);
        for (int id : ids)
            EXPECT_TRUE(m_frame->ExecuteCommand(id));
        EXPECT_EQ(cancel.Answered(), 8);
        EXPECT_TRUE(Model()->GetMarkList().empty());
    }
    // With Accept, every command adds one mark in the order of ids, so index 0 comes from
    // ID_MARK_POINT and index 6 from ID_MARK_REFER_POS.
    ModalAnswer ok(ModalAnswer::Accept);
    for (int id : ids)
        m_frame->ExecuteCommand(id);
    ASSERT_EQ(Model()->GetMarkList().size(), 8u);
    EXPECT_EQ(Model()->GetMarkList()[0]->GetName(), "pos1");
    const auto* point = dynamic_cast<const CMark*>(Model()->GetMarkList()[0].get());
    ASSERT_TRUE(point);
    EXPECT_EQ(point->GetInnerStyle(), 2);
    EXPECT_EQ(point->GetOuterStyle(), 0x40000);
    EXPECT_TRUE(point->IsCentered());
    const __zk_rect r = point->GetClientRect();
    EXPECT_EQ(r.right - r.left, 23);
    EXPECT_EQ(point->GetCurPos(), zkgGetCenterPoint(r));
    EXPECT_EQ(Model()->GetMarkList()[6]->GetName(), "rpos1");
    EXPECT_TRUE(IsMarkKind(Model()->GetMarkList()[0]->GetSubclassType()));
    SwitchMode(33183);  // ROI analysis: no marks
    m_frame->UpdateCommandUi();
    EXPECT_FALSE(m_frame->CommandAction(ID_MARK_POINT)->isEnabled());
}

TEST_F(EditingTest, APointElementJoinsTheMeasuringElementsBelowTheViewOrigin)
{
    SwitchMode(kModeMeasure);
    ProjectModified = false;
    // The point element is added through the sight frame rather than a command, and it lands in
    // the measuring list, not the tool list.
    Sight()->AddPointElement();
    ASSERT_EQ(Model()->GetMeasureList().size(), 1u);
    const CUCObj* point = Model()->GetMeasureList().back().get();
    EXPECT_EQ(point->GetSubclassType(), 2317);
    EXPECT_EQ(point->GetName(), "point1");
    EXPECT_TRUE(Model()->HasUC(point));
    EXPECT_TRUE(ProjectModified);
}

TEST_F(EditingTest, EveryRulerMakesItsElementAtTwoZooms)
{
    struct Ruler {
        int command;
        std::vector<__zk_point_> clicks;
        bool rightEnd;
        const char* stem;  // empty: adds nothing
    };
    // Clicks are canvas points. rightEnd adds a right click on the last point to finish the shape.
    // Rows with an empty stem must add nothing, including 33180 from a single click.
    const std::vector<Ruler> rulers = {
        {33146, {{100, 100}, {200, 100}}, false, "line"},
        {33147, {{100, 100}, {200, 100}, {200, 200}}, true, "poly"},
        {33148, {{100, 100}, {200, 100}, {200, 200}}, false, "aany"},
        {33149, {{100, 100}, {200, 100}}, false, "c2"},
        {33150, {{100, 100}, {150, 50}, {200, 100}}, false, "arc"},
        {33151, {{100, 100}, {200, 100}, {150, 200}}, true, "fp"},
        {33172, {{100, 100}, {200, 160}}, false, "rm"},
        {33356, {{120, 120}}, false, "pa"},
        {33180, {{120, 120}}, false, ""},
        {33149, {{100, 100}, {115, 100}}, false, ""},            // 15 apart: a radius of 7 is too small
        {33150, {{100, 100}, {150, 100}, {200, 100}}, false, ""},  // collinear: no arc
        {33172, {{100, 100}, {103, 140}}, false, ""},            // 4 wide: too small
    };
    // Both zooms run the same clicks, so each stem is made twice: its name ends in 1 at zoom 1 and
    // in 2 at zoom 2, for example line1 then line2.
    for (double zoom : {1.0, 2.0}) {
        SetZoom(zoom);
        for (const Ruler& r : rulers) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", command " << r.command);
            SwitchMode(r.command);
            const std::size_t before = Model()->GetMeasureList().size();
            // Click converts canvas to window points, so the same canvas points are hit at either
            // zoom.
            for (const __zk_point_& p : r.clicks)
                Click(p.x, p.y);
            if (r.rightEnd)
                Click(r.clicks.back().x, r.clicks.back().y, Qt::RightButton);
            if (!*r.stem) {
                EXPECT_EQ(Model()->GetMeasureList().size(), before);
                continue;
            }
            ASSERT_EQ(Model()->GetMeasureList().size(), before + 1);
            const CUCObj* element = Model()->GetMeasureList().back().get();
            EXPECT_EQ(element->GetName(), std::string(r.stem) + (zoom == 1.0 ? "1" : "2"));
            const __zk_rect box = element->GetCurRect();
            // Only the left edge is checked, with 12 pixels of slack: 100 for most rulers, and 120
            // for 33356, whose only click is at x 120.
            EXPECT_NEAR(box.left, r.command == 33356 ? 120 : 100, 12) << "placed in canvas pixels";
        }
    }
}

// At zoom 2 a window pixel is half a canvas pixel: the ruler shows what the element it makes reads.
TEST_F(EditingTest, RulerReadingsAreThoseOfTheElementsTheyMakeAndArcsFollowTheMiddlePoint)
{
    SetZoom(2.0);
    // Added to the first click only; at zoom 2 one window pixel is half a canvas pixel, so the
    // start point is fractional.
    const QPoint half(1, 1);
    // Returns the newest measuring element, or null when the clicks added none, after the failure
    // is recorded.
    auto draw = [&](int command, const std::vector<QPoint>& canvasPoints) -> CUCObj* {
        SwitchMode(command);
        const std::size_t before = Model()->GetMeasureList().size();
        for (std::size_t i = 0; i < canvasPoints.size(); ++i) {
            const QPoint& p = canvasPoints[i];
            QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(p.x(), p.y()) + (i == 0 ? half : QPoint()));
        }
        EXPECT_EQ(Model()->GetMeasureList().size(), before + 1);
        return Model()->GetMeasureList().size() > before ? Model()->GetMeasureList().back().get() : nullptr;
    };
    // Fetched once and read after each draw, so it reports the ruler's state for the most recent
    // element.
    CEasyRuler* ruler = Model()->GetRuler();
    struct Case {
        int command;
        std::vector<QPoint> points;
        const char* reading;
        bool area;
    };
    const Case cases[] = {
        {33146, {{101, 103}, {361, 287}}, "length", false},
        {33149, {{101, 103}, {188, 141}}, "area", true},
        {33150, {{100, 100}, {150, 70}, {200, 100}}, "length", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CUCObj* element = draw(c.command, c.points);
        ASSERT_TRUE(element);
        // Area cases read GetArea(0) and the others GetDistance(0, 0); each must equal the
        // element's own result within 1e-9.
        const double shown = c.area ? ruler->GetArea(0) : ruler->GetDistance(0, 0);
        EXPECT_NEAR(shown, element->GetResult()->Number(c.reading), 1e-9);
    }

    // the same arc drawn both ways: one sweep through the middle point, shorter than half a turn
    auto* forward = dynamic_cast<CCurveCal*>(Model()->GetMeasureList().back().get());
    const double forwardShown = ruler->GetDistance(0, 0);
    auto* backward = dynamic_cast<CCurveCal*>(draw(33150, {{200, 100}, {150, 70}, {100, 100}}));
    ASSERT_TRUE(forward && backward);
    EXPECT_NEAR(ruler->GetDistance(0, 0), forwardShown, 1e-9);
    EXPECT_NEAR(backward->GetResult()->Number("length"), forward->GetResult()->Number("length"), 1e-9);
    // Geometry value 2 is compared here as the radius: a length below pi times it means less than
    // half a turn.
    EXPECT_LT(forward->GetResult()->Number("length"), M_PI * forward->GetGeometryAt(2));
    // The first five geometry values must match, so the arc is stored the same way whichever end
    // was clicked first.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(backward->GetGeometryAt(i), forward->GetGeometryAt(i), 1e-9) << i;
    EXPECT_GE(forward->GetGeometryAt(3), 180.0) << "the arc runs over the top: angles grow downwards";
    EXPECT_LT(forward->GetGeometryAt(3), 360.0);

    // the DXF drawing of both holds one arc twice
    const std::string path = m_folder.Path(QStringLiteral("arcs.dxf")).toStdString();
    // Both arcs go into one R2000 drawing. A Python child process reads it back with ezdxf and
    // prints the radius, start angle and end angle of each ARC, one arc per line.
    ASSERT_TRUE(WriteDxfDrawing(path, DxfVersion::R2000, {forward, backward}, 576));
    ChildProcess ezdxf({"/usr/bin/python3", "-c",
                        "import sys, ezdxf\n"
                        "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('ARC'):\n"
                        "    print('%.6f %.6f %.6f' % (e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle))",
                        path});
    const std::string arcs = ezdxf.Output();
    ASSERT_EQ(ezdxf.Wait(), 0) << arcs;
    const std::size_t firstEnd = arcs.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    // The output must be its first line twice, so both arcs export identically.
    EXPECT_EQ(arcs, arcs.substr(0, firstEnd + 1) + arcs.substr(0, firstEnd + 1));
    double radius = 0, start = 0, end = 0;
    ASSERT_EQ(std::sscanf(arcs.c_str(), "%lf %lf %lf", &radius, &start, &end), 3);
    // The sweep is end minus start, wrapped into [0,360). For example, start 340 and end 20 give
    // fmod(40, 360) = 40.
    const double sweep = std::fmod(end - start + 360.0, 360.0);
    // The arc length from the DXF is radius times sweep in radians; the tolerance is 1e-3 because
    // the text carries six decimals.
    EXPECT_NEAR(radius * sweep * M_PI / 180.0, forward->GetResult()->Number("length"), 1e-3);
}

TEST_F(EditingTest, DragsMoveByHalfAtZoomTwoHandlesReshapeDeleteEmptiesAndLockStopsDrags)
{
    ModalAnswer ok(ModalAnswer::Accept);
    struct Family {
        const char* name;
        int modeCommand;
        // Every maker returns an element already on the canvas, so the loop treats tools, marks
        // and measuring elements alike.
        std::function<CUCObj*()> make;
    };
    const Family families[] = {
        {"tool", kModeInspect, [this] { return Model()->CreateTool(358, true); }},
        {"mark", kModeInspect, [this] {
             // The comment mark's window is answered by the Accept made at the top of the test.
             m_frame->ExecuteCommand(ID_MARK_COMMENT);
             return Model()->GetMarkList().back().get();
         }},
        {"line", kModeMeasure, [this] {
             auto* line = new CFreeLine;
             line->Create(Model(), "", -1, -1);
             for (int i = 0; i < 4; ++i)
                 line->SetGeometryAt(i, i % 2 ? 120 : (i ? 260 : 140), i == 3);
             View()->AddMeasureElement(line, "line1", true, true, false);
             return line;
         }},
        {"angle", kModeMeasure, [this] {
             auto* angle = new CAngleAny;
             angle->Create(Model(), "", -1, -1);
             const double g[] = {140, 120, 220, 120, 220, 220};
             for (int i = 0; i < 6; ++i)
                 angle->SetGeometryAt(i, g[i], i == 5);
             View()->AddMeasureElement(angle, "aany1", true, true, false);
             return angle;
         }},
        {"area", kModeMeasure, [this] {
             auto* rect = new CRectMv;
             rect->Create(Model(), "", -1, -1);
             const double g[] = {140, 120, 260, 200};
             for (int i = 0; i < 4; ++i)
                 rect->SetGeometryAt(i, g[i], i == 3);
             View()->AddMeasureElement(rect, "rm1", true, true, false);
             return rect;
         }},
    };
    // At zoom 2 every window delta is half as large in canvas pixels.
    SetZoom(2.0);
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        SwitchMode(f.modeCommand);
        CUCObj* element = f.make();
        ASSERT_TRUE(element);
        ASSERT_TRUE(Model()->HasUC(element));
        ProjectModified = false;

        const __zk_point_ start = TopLeft(element);
        const __zk_rect r = element->GetCurRect();
        // Two canvas pixels inside the top-left corner, so the press lands on the element.
        const QPoint inside = At(r.left + 2, r.top + 2);
        Drag(inside, inside + QPoint(40, 20));
        // A drag of (40,20) window pixels must move the element by (20,10) canvas pixels.
        EXPECT_EQ(TopLeft(element).x - start.x, 20) << "window pixels are half canvas pixels";
        EXPECT_EQ(TopLeft(element).y - start.y, 10);
        EXPECT_TRUE(ProjectModified);

        const __zk_rect before = element->GetCurRect();
        // The last handle is dragged by (30,30); only a change in width or height is required, not
        // a given size.
        const __zk_point_f64_ handle = element->GetHandlePos(element->GetHandleCount() - 1);
        const QPoint h = At(handle.x, handle.y);
        Drag(h, h + QPoint(30, 30));
        const __zk_rect after = element->GetCurRect();
        EXPECT_NE(std::make_pair(after.right - after.left, after.bottom - after.top),
                  std::make_pair(before.right - before.left, before.bottom - before.top))
            << "a handle drag reshapes";

        // ID_EDIT_LOCK toggles: this call locks and the second one below unlocks before the delete
        // step.
        m_frame->ExecuteCommand(ID_EDIT_LOCK);
        const __zk_point_ locked = TopLeft(element);
        Drag(At(element->GetCurRect().left + 2, element->GetCurRect().top + 2), inside + QPoint(-60, -60));
        EXPECT_EQ(TopLeft(element).x, locked.x) << "锁住编辑 stops the mouse";
        m_frame->ExecuteCommand(ID_EDIT_LOCK);

        // The click selects the element; GetUCAt(0, 1) must return it before Delete is pressed.
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(element->GetCurRect().left + 2, element->GetCurRect().top + 2));
        ASSERT_EQ(Model()->GetUCAt(0, 1), element);
        QTest::keyClick(Canvas(), Qt::Key_Delete);
        EXPECT_EQ(Model()->ListOf(element), 0) << "Delete removed it from the sight";
        EXPECT_EQ(Model()->GetUCCount(0), 0);
    }
}

TEST_F(EditingTest, ATunedToolPastedTwiceIntoAnotherSightKeepsPlaceAndSettingsWithUniqueNames)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    ASSERT_TRUE(tool && tool->GetParamCount() > 0);
    ZkParamInfo row;
    ASSERT_TRUE(tool->GetParamInfo(0, &row));
    // A value just past the middle of the range, so a range of 0 to 100 gives 51. The value read
    // back after setting, not the tuned one, is what the copies are compared with.
    const double tuned = row.minimum + (row.maximum - row.minimum) / 2 + 1;
    ASSERT_TRUE(tool->SetParamValue(0, tuned, row.text));
    ASSERT_TRUE(tool->GetParamInfo(0, &row));
    const double stored = row.value;
    tool->Move(13, 7);
    // The rectangle after the move by (13,7) is the place every pasted copy must keep.
    const __zk_rect place = tool->GetCurRect();
    Model()->SelectUC(tool, false);
    // Ctrl+C on the canvas copies the selected tool into ToolClipboard.
    QTest::keyClick(Canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ToolClipboard().GetCount(), 1);

    ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), m_folder.Path(QStringLiteral("resource/defacam"))));
    ASSERT_EQ(m_app->GetSightCount(), 2);
    m_frame->MdiArea()->setActiveSubWindow(Sight(1));
    SwitchMode(kModeInspect);
    // Two pastes into the second sight must give two tools with different names, both at the
    // source's place.
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_EDIT_PASTE_ELEMENT));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_EDIT_PASTE_ELEMENT));
    const SightElementList& pasted = Model(1)->GetToolList();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[0]->GetName(), pasted[1]->GetName());
    for (const auto& copy : pasted) {
        EXPECT_EQ(copy->GetCurRect().left, place.left);
        EXPECT_EQ(copy->GetCurRect().top, place.top);
        ZkParamInfo copied;
        ASSERT_TRUE(copy->GetParamInfo(0, &copied));
        EXPECT_EQ(copied.value, stored);
    }
    EXPECT_EQ(Model(1)->GetUCAt(0, 1), pasted[1].get()) << "the pasted element is selected";

    // cut in the first sight: pasted once; then the first sight goes and the clipboard is empty
    m_frame->MdiArea()->setActiveSubWindow(Sight(0));
    Model(0)->SelectUC(tool, false);
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_EDIT_CUT_ELEMENT));
    EXPECT_TRUE(Model(0)->GetToolList().empty());
    m_frame->ExecuteCommand(ID_EDIT_COPY_ELEMENT);  // nothing selected: the cut content stays
    EXPECT_EQ(ToolClipboard().ContentState(), 1);
    CChildFrame* second = Sight(1);
    // DeleteSight asks a question; the queued Yes answers it.
    m_seams.boxes.answers.push_back(MsgAnswer::Yes);
    m_app->DeleteSight(Sight(0));
    // With the first sight gone the second moves to index 0, so View(0) and Model(0) now refer to
    // it.
    ASSERT_EQ(m_app->GetSight(0), second);
    m_frame->MdiArea()->setActiveSubWindow(second);
    EXPECT_EQ(View(0)->OnPaste(), 1) << "a clone outlives its source sight";
    EXPECT_EQ(View(0)->OnPaste(), 0) << "cut content pastes once";
    // Two earlier pastes plus one from the cut give 3.
    EXPECT_EQ(Model(0)->GetToolList().size(), 3u);
}

TEST_F(EditingTest, APasteThatWouldNeedALongerNameThanAToolCarriesIsRefused)
{
    SwitchMode(kModeInspect);
    CCaliber* tool = Model()->CreateTool(358, true);
    // 255 b's plus 9 is 256 characters; the copy's name, ending in 10, would be 257.
    const std::string full = std::string(255, 'b') + "9";  // its copy would be named "...10"
    ASSERT_TRUE(tool->SetName(full));                        // as a stored project may name it
    Model()->InvalidateNames();
    Model()->SelectUC(tool, false);
    QTest::keyClick(Canvas(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ToolClipboard().GetCount(), 1);
    EXPECT_EQ(View(0)->OnPaste(), 0);
    ASSERT_EQ(Model()->GetToolList().size(), 1u) << "two tools of one name would be one in a script";
    EXPECT_EQ(Model()->GetToolList()[0]->GetName(), full);
}

TEST_F(EditingTest, TheArrayDialogClickedAndConfirmedAddsACircleOfFourLessTheSource)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    Model()->SelectUC(tool, false);
    const __zk_rect source = tool->GetCurRect();
    int answered = 0;
    // The hook drives the dialog. OK before a base point keeps it open. Then it picks mode index 3
    // with 4 copies, clicks 60 canvas pixels below the source's centre, and presses OK.
    ModalAnswer answer([&](QDialog* dialog) {
        auto* array = qobject_cast<CDlgArrangeNew*>(dialog);
        ASSERT_TRUE(array && array->Canvas());
        ++answered;
        array->OnOK();
        EXPECT_TRUE(dialog->isVisible()) << "OK before a click does nothing";
        array->ModeList()->setCurrentIndex(3);
        array->HorizontalCount()->setValue(4);
        // The click point is converted with the dialog editor's own context, since the click goes
        // to the dialog's canvas.
        const ZkgContext* dc = array->Editor()->GetDC();
        const __zk_point_ centre = zkgGetCenterPoint(source);
        const QPoint at(zkgConvertXToWindow(dc, centre.x), zkgConvertYToWindow(dc, centre.y + 60));
        QTest::mouseClick(array->Canvas(), Qt::LeftButton, {}, at);
        // Posted events are delivered so the click's effect reaches the dialog before its state is
        // read.
        QCoreApplication::sendPostedEvents(array);
        EXPECT_TRUE(array->IsBasePointPicked());
        EXPECT_EQ(array->Copies().size(), 4u);
        array->OnOK();
    });
    const std::size_t before = Model()->GetToolList().size();
    ProjectModified = false;
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_EDIT_ARRAY_COPY));
    EXPECT_EQ(answered, 1);
    // Four copies less the source give three new tools.
    ASSERT_EQ(Model()->GetToolList().size(), before + 3);
    EXPECT_TRUE(ProjectModified);
    std::set<std::string> names;
    for (const auto& t : Model()->GetToolList())
        names.insert(t->GetName());
    EXPECT_EQ(names.size(), before + 3) << "every copy named uniquely";
    EXPECT_EQ(tool->GetCurRect().left, source.left) << "the source stays";
}

TEST_F(EditingTest, BatchCopiesArePerSightAndAMoveTakesAMarkAndAToolOfTheSameName)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    {
        ModalAnswer ok(ModalAnswer::Accept);  // the comment mark's options window
        m_frame->ExecuteCommand(ID_MARK_COMMENT);
    }
    CUCObj* mark = Model()->GetMarkList().back().get();
    // Giving the mark the tool's name checks that a move by name takes both kinds.
    mark->SetName(tool->GetName());  // a mark and a tool of the same name
    Model()->InvalidateNames();
    const QString folder = m_folder.Path(QStringLiteral("resource/defacam"));
    // Two more sights make three in all; sight 0 is the source of both batch runs.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_app->CreateCameraSight(1, QStringLiteral("Mockgrab"), folder));
    m_frame->MdiArea()->setActiveSubWindow(Sight(0));

    // The hook reads this when the dialog opens: 1 copies and 0 moves.
    int operation = 1;  // copy first, then move
    ModalAnswer answer([&](QDialog* dialog) {
        if (auto* batch = qobject_cast<CDlgBatchCCP*>(dialog)) {
            EXPECT_EQ(batch->LeftList()->count(), 2);
            batch->OnAddAll();
            operation == 1 ? batch->OnCopyTo() : batch->OnMoveTo();
        } else if (auto* list = qobject_cast<CDlgSightList*>(dialog)) {
            list->OnOK();
            EXPECT_TRUE(list->isVisible()) << "nothing chosen: it stays open";
            list->List()->selectAll();
            list->OnOK();
        }
    });
    m_frame->ExecuteCommand(ID_EDIT_BATCH);
    // After the copy, sights 1 and 2 each hold exactly one tool and one mark.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Model(i)->GetToolList().size(), 1u);
        ASSERT_EQ(Model(i)->GetMarkList().size(), 1u);
        EXPECT_EQ(Model(i)->GetToolList()[0]->GetSubclassType(), 358);
    }
    operation = 0;
    m_frame->ExecuteCommand(ID_EDIT_BATCH);
    EXPECT_TRUE(Model(0)->GetToolList().empty()) << "the tool moved, not only the mark";
    EXPECT_TRUE(Model(0)->GetMarkList().empty());
    // After the move, sight 1 holds its copied tool plus the moved one, with different names.
    EXPECT_EQ(Model(1)->GetToolList().size(), 2u);
    EXPECT_NE(Model(1)->GetToolList()[0]->GetName(), Model(1)->GetToolList()[1]->GetName());
}

namespace {

// The sight painted into an image of its canvas size.
QImage PaintSight(CSightView& view)
{
    // The painter is scoped so that rendering finishes before the pixels are copied out.
    ZkImage target = zkCreateImage(RIT_RGB, view.GetCanvasWidth(), view.GetCanvasHeight());
    {
        ZkImagePainter painter(target);
        view.Render(painter);
    }
    // Rows are copied one at a time because the image's width step can differ from width times 3
    // bytes.
    QImage image(zkiGetWidth(target), zkiGetHeight(target), QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), zkiGetData(target) + static_cast<std::size_t>(y) * zkiGetWidthStep(target),
                    static_cast<std::size_t>(image.width()) * 3);
    // Safe to destroy now, since the QImage holds its own copy of the pixels.
    zkDestroyImage(target);
    return image;
}

// Some pixel of the rectangle (and a 2-pixel margin for the outline) near the colour; lines are smoothed.
bool ColourInside(const QImage& image, const __zk_rect& r, __zk_rgba_ c)
{
    // The rectangle is widened by 2 on each side and clamped to the image.
    for (int y = std::max(r.top - 2, 0); y <= std::min(r.bottom + 2, image.height() - 1); ++y)
        for (int x = std::max(r.left - 2, 0); x <= std::min(r.right + 2, image.width() - 1); ++x) {
            const QColor p = image.pixelColor(x, y);
            // A match is a summed absolute channel difference under 60; for example, (240,20,15)
            // against (250,10,10) gives 10+10+5 = 25.
            if (std::abs(p.red() - c.red) + std::abs(p.green() - c.green) + std::abs(p.blue() - c.blue) < 60)
                return true;
        }
    return false;
}

}  // namespace

TEST_F(EditingTest, ScreenshotOfInspectionAndMeasuringModesShowsEveryFamilyInItsColour)
{
    CCaliber* tool = Model()->CreateTool(358, true);
    // Each family gets a distinct saturated colour, so one colour test tells the families apart.
    tool->SetBorderColor(zkRgba(250, 10, 10));
    auto* mark = new CMark;
    mark->Create(Model(), "", -1, -1);
    mark->SetBodyColor(zkRgba(10, 250, 10));
    mark->SetBorderColor(zkRgba(10, 250, 10));
    View()->AddMark(mark, QStringLiteral("pos"), true);
    mark->Move(200, 0);

    SwitchMode(kModeMeasure);
    // Geometry goes through the curve or the area interface according to the element's type; true
    // is passed only with the last value.
    auto add = [this](CUCObj* element, const std::vector<double>& geometry, __zk_rgba_ colour) {
        element->Create(Model(), "", -1, -1);
        for (std::size_t i = 0; i < geometry.size(); ++i) {
            if (auto* curve = dynamic_cast<CCurveCal*>(element))
                curve->SetGeometryAt(static_cast<int>(i), geometry[i], i + 1 == geometry.size());
            else if (auto* area = dynamic_cast<CAreaCal*>(element))
                area->SetGeometryAt(static_cast<int>(i), geometry[i], i + 1 == geometry.size());
        }
        View()->AddMeasureElement(element, QString(), true, true, false);
        element->SetBorderColor(colour);
        return element;
    };
    CUCObj* line = add(new CFreeLine, {60, 300, 260, 300}, zkRgba(10, 10, 250));
    CUCObj* angle = add(new CAngleAny, {300, 250, 380, 250, 380, 170}, zkRgba(250, 250, 10));
    CUCObj* area = add(new CRectMv, {450, 200, 560, 290}, zkRgba(250, 10, 250));

    // Each painting follows a mode switch, so the same model is rendered once in each mode.
    SwitchMode(kModeInspect);
    const QImage inspect = PaintSight(*Model());
    SwitchMode(kModeMeasure);
    const QImage measure = PaintSight(*Model());
    QImage both(inspect.width() + measure.width(), std::max(inspect.height(), measure.height()), QImage::Format_RGB888);
    QPainter painter(&both);
    painter.drawImage(0, 0, inspect);
    painter.drawImage(inspect.width(), 0, measure);
    painter.end();
    // The side-by-side image is saved in the build directory for viewing; the checks below use the
    // two separate images.
    const QString png = QStringLiteral(QUEL_BUILD_DIR "/editing-modes.png");
    EXPECT_TRUE(both.save(png));

    EXPECT_TRUE(ColourInside(inspect, tool->GetCurRect(), zkRgba(250, 10, 10))) << "tool";
    EXPECT_TRUE(ColourInside(inspect, mark->GetCurRect(), zkRgba(10, 250, 10))) << "mark in -5";
    EXPECT_TRUE(ColourInside(measure, mark->GetCurRect(), zkRgba(10, 250, 10))) << "mark in -1";
    // Tools must not be painted in measuring mode, even though the tool still exists.
    EXPECT_FALSE(ColourInside(measure, tool->GetCurRect(), zkRgba(250, 10, 10))) << "no tools in -1";
    EXPECT_TRUE(ColourInside(measure, line->GetCurRect(), zkRgba(10, 10, 250))) << "line";
    EXPECT_TRUE(ColourInside(measure, angle->GetCurRect(), zkRgba(250, 250, 10))) << "angle";
    EXPECT_TRUE(ColourInside(measure, area->GetCurRect(), zkRgba(250, 10, 250))) << "area";
}
