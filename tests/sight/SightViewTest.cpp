// The sight model: naming per list, display list per view type, placement, z-order and notifications.
#include "AppGlobals.h"
#include "CAreaCal.h"
#include "CBarcodeScanner.h"
#include "CDiskHelper.h"
#include "Marks.h"
#include "ZkStream.h"
#include "CMatchCal.h"
#include "CSightView.h"
#include "SightReadingSink.h"
#include "ZkReadings.h"
#include "SightTestSupport.h"
#include "VisionToolKindTable.h"

#include "AreaElements.h"
#include "ZkImage.h"
#include "ZkImagePainter.h"
#include "ZkInputEvent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Names = std::vector<std::string>;

// One view whose notifications go to a MessageRecorder. Tests read recorder.Count, which first
// delivers the events posted so far.
class SightViewTest : public testing::Test {
protected:
    SightViewTest() { view.SetNotifyWnd(&recorder); }

    // Names in display-list order, read through GetUCCount and GetUCAt with 0. The view type and
    // RebuildDisplayList decide what this list holds.
    std::vector<std::string> DisplayNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view.GetUCCount(0); ++i)
            names.push_back(view.GetUCAt(i, 0)->GetName());
        return names;
    }
    std::vector<std::string> NamesOf(const SightElementList& list) const
    {
        std::vector<std::string> names;
        for (const auto& e : list)
            names.push_back(e->GetName());
        return names;
    }
    // Each helper passes a requested name. The view may number it, so "t" is stored as "t1", and
    // tests compare the stored names.
    CUCObj* AddTool(const char* name) { auto* t = new TestGauge(358); view.AddTool(t, name, false, false); return t; }
    CUCObj* AddMark(const char* name) { auto* m = new TestMark; view.AddMark(m, name, false); return m; }
    CUCObj* AddGauge(const char* name, int kind = 2306)
    {
        auto* g = new TestGauge(kind);
        view.AddMeasureElement(g, name, false);
        return g;
    }

    MessageRecorder recorder;
    CSightView view;
};

}  // namespace

TEST_F(SightViewTest, NamesAreUniquePerListOnly)
{
    AddTool("blob1");
    AddTool("blob2");
    // A name already in the tool list gets the next free number, here blob3 after blob1 and blob2.
    // The mark list keeps its own names, so a mark may be blob1 too.
    AddTool("blob1");
    AddMark("blob1");
    EXPECT_EQ(NamesOf(view.GetToolList()), (Names{"blob1", "blob2", "blob3"}));
    EXPECT_EQ(NamesOf(view.GetMarkList()), (Names{"blob1"}));
    EXPECT_EQ(view.GetToolList().back()->GetCaption(), "blob3");
    // One MsgElementAdded per add: three tools and one mark.
    EXPECT_EQ(recorder.Count(MsgElementAdded), 4);
}

// A stored list of one mark whose name is `name`, which may be longer than a mark can carry.
std::vector<std::uint8_t> StoredMarkNamed(const std::string& name)
{
    // Saves a list holding one mark named by a placeholder. It then splices `name` into the saved
    // bytes and rewrites the length in front of it, so the loader sees a name that SetName was
    // never given.
    const std::string placeholder = "placeholder";
    SightElementList list;
    list.emplace_back(new CMark);
    list.back()->SetName(placeholder);
    ZkMemoryStream out;
    EXPECT_TRUE(CSightView::SaveElementList(list, &out));
    std::vector<std::uint8_t> bytes = out.Bytes();
    // The placeholder is found by byte search, and the four bytes just before it are its
    // little-endian length.
    const auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
    EXPECT_NE(at, bytes.end());
    // The two high bytes are written as zero, so only lengths below 65536 fit. For example, 300
    // becomes 44, 1, 0, 0.
    const std::uint8_t length[4] = {static_cast<std::uint8_t>(name.size()), static_cast<std::uint8_t>(name.size() >> 8),
                                    0, 0};
    std::copy(std::begin(length), std::end(length), at - 4);  // the string's length, low byte first
    // The placeholder bytes are removed and `name` is inserted at the same offset.
    bytes.erase(at, at + static_cast<std::ptrdiff_t>(placeholder.size()));
    bytes.insert(bytes.begin() + (at - bytes.begin()), name.begin(), name.end());
    return bytes;
}

TEST_F(SightViewTest, NamesLongerThanAnElementCarriesAreRefused)
{
    ZkMemoryStream tooLong(StoredMarkNamed(std::string(300, 'm')));
    // A 300-byte name makes LoadMarks fail and leaves no mark behind.
    EXPECT_FALSE(view.LoadMarks(&tooLong, false));
    EXPECT_TRUE(view.GetMarkList().empty());

    // a full-length name as a file keeps it: its copy would need "...10", one byte more
    const std::string full = std::string(255, 'm') + "9";
    ZkMemoryStream stored(StoredMarkNamed(full));
    ASSERT_TRUE(view.LoadMarks(&stored, false));
    ASSERT_EQ(NamesOf(view.GetMarkList()), (Names{full}));
    // Adding the full name again as a mark is refused. In the tool and measure lists the name is
    // new, so the first add succeeds and the second, which would need the copy's longer name, is
    // refused.
    EXPECT_FALSE(view.AddMark(view.GetMarkList()[0]->Clone(nullptr), QString::fromStdString(full), false));
    EXPECT_TRUE(view.AddTool(new TestGauge(358), QString::fromStdString(full), false, false));
    EXPECT_FALSE(view.AddTool(new TestGauge(358), QString::fromStdString(full), false, false));
    EXPECT_TRUE(view.AddMeasureElement(new TestGauge(2306), QString::fromStdString(full), false));
    EXPECT_FALSE(view.AddMeasureElement(new TestGauge(2306), QString::fromStdString(full), false));
    EXPECT_EQ(NamesOf(view.GetMarkList()), (Names{full}));
    EXPECT_EQ(NamesOf(view.GetToolList()), (Names{full}));
    EXPECT_EQ(NamesOf(view.GetMeasureList()), (Names{full}));
    for (int i = 0; i < view.GetUCCount(0); ++i)
        EXPECT_NE(view.ListOf(view.GetUCAt(i, 0)), 0) << "a refused element never joins the display list";
    // Only the accepted tool and measure are counted as added; loading marks adds to this count
    // nothing. The log count is 3.
    EXPECT_EQ(recorder.Count(MsgElementAdded), 2);
    EXPECT_EQ(recorder.Count(MsgLogLine), 3);
}

TEST_F(SightViewTest, EmptyMeasureNamesFollowTheFamily)
{
    // An empty name takes a stem from the element's kind, numbered within that stem: the two
    // elements of kind 2306 become ml1 and ml2.
    AddGauge("", 2306);
    AddGauge("", 2386);
    AddGauge("", 1852);
    AddGauge("", 2306);
    EXPECT_EQ(NamesOf(view.GetMeasureList()), (Names{"ml1", "la1", "ma1", "ml2"}));
    EXPECT_EQ(view.GetMeasureList()[0]->GetCaption(), "ml1");
}

TEST_F(SightViewTest, MeasureElementJoinsTheDisplayListInAnyViewType)
{
    view.SetViewType(-5, 0);
    AddGauge("");
    // In view type -5 an added measure shows at once, but a rebuild drops it, since -5 lists only
    // tools and marks. Across the add and the rebuild, one MsgSightElementsChanged is counted.
    EXPECT_EQ(DisplayNames(), (Names{"ml1"}));
    view.RebuildDisplayList(false);
    EXPECT_TRUE(DisplayNames().empty());
    EXPECT_EQ(recorder.Count(MsgSightElementsChanged), 1);
}

TEST_F(SightViewTest, ToolsJoinTheDisplayListOnlyInInspection)
{
    // In view type -1 an added tool is not shown. In -5 it is, and the second "t" is stored as t2
    // because t1 exists.
    view.SetViewType(-1, 0);
    AddTool("t");
    EXPECT_TRUE(DisplayNames().empty());
    view.SetViewType(-5, 0);
    AddTool("t");
    EXPECT_EQ(DisplayNames(), (Names{"t2"}));
}

TEST_F(SightViewTest, RebuildOrderPerViewTypeAndMarksFlag)
{
    AddTool("t");
    AddGauge("g");
    AddMark("m");
    struct Case {
        int viewType;
        bool marksOnTop;
        Names expected;
    };
    // Type -5 shows tools and marks, type -1 measures and marks, and the other types show nothing.
    // With marksOnTop the marks come last. The display list is read right after the two setters,
    // without a rebuild call.
    const Case cases[] = {
        {-5, true, {"t1", "m1"}}, {-5, false, {"m1", "t1"}}, {-1, true, {"g1", "m1"}},
        {-1, false, {"m1", "g1"}}, {-2, true, {}},           {-3, true, {}},
        {-4, true, {}},           {3, true, {}},             {7, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewType);
        view.SetViewType(c.viewType, 0);
        view.SetMarksOnTop(c.marksOnTop);
        EXPECT_EQ(DisplayNames(), c.expected);
    }
}

TEST_F(SightViewTest, ChangeZOrderSwapsWithinTheSelectedList)
{
    view.SetViewType(-5, 0);
    CUCObj* a = AddTool("a");
    CUCObj* b = AddTool("b");
    CUCObj* c = AddTool("c");
    struct Case {
        CUCObj* selected;
        int how;
        Names expected;
    };
    // The cases run in sequence, each starting from the last result. 0 exchanges with the tail and
    // 3 with the head. 1 exchanges with the next element and 2 with the one before. From a,b,c,
    // case 1 swaps a with c, and case 3 swaps them back.
    const Case cases[] = {
        {a, 0, {"c1", "b1", "a1"}},  // to the top: exchanged with the tail
        {a, 0, {"c1", "b1", "a1"}},  // already the tail
        {a, 3, {"a1", "b1", "c1"}},  // to the bottom: exchanged with the head
        {a, 3, {"a1", "b1", "c1"}},  // already the head
        {a, 2, {"a1", "b1", "c1"}},  // first cannot go down
        {a, 1, {"b1", "a1", "c1"}},
        {c, 1, {"b1", "a1", "c1"}},  // last cannot go up
        {c, 2, {"b1", "c1", "a1"}},
    };
    for (const Case& cs : cases) {
        view.SelectUC(cs.selected, false);
        const int before = recorder.Count(MsgSightElementsChanged);
        view.ChangeZOrder(cs.how);
        EXPECT_EQ(NamesOf(view.GetToolList()), cs.expected);
        EXPECT_EQ(DisplayNames(), cs.expected);
        EXPECT_EQ(recorder.Count(MsgSightElementsChanged), before + 1);  // rebuilds even without a swap
    }
    (void)b;
}

TEST_F(SightViewTest, ChangeZOrderOfAColourToolUsesTheToolList)
{
    view.SetViewType(-5, 0);
    // The tool of kind 1894 is named ecol1. Moving it to the tail changes only the tool list, and
    // the measure list stays empty.
    CCaliber* colour = view.CreateTool(1894, false);
    AddTool("t");
    view.SelectUC(colour, false);
    view.ChangeZOrder(0);
    EXPECT_EQ(NamesOf(view.GetToolList()), (Names{"t1", "ecol1"}));
    EXPECT_TRUE(view.GetMeasureList().empty());
}

TEST_F(SightViewTest, KeepInCanvasMovesStraysToTheMargin)
{
    // Canvas 0..719 by 0..575, with a 10-pixel margin. A centre past the bottom gives bottom 565
    // (575-10) and left 10. A centre past the right gives right 709 (719-10) and top 10. A centre
    // before both margins, or a rectangle that only sticks out, goes to 10,10.
    view.SetSightFormat(RIT_RGB, 720, 576);  // canvas rectangle 0..719 x 0..575
    struct Case {
        int x, y, w, h;
        __zk_rect expected;
    };
    const Case cases[] = {
        {50, 60, 100, 80, {50, 60, 150, 140}},      // inside: stays
        {300, 540, 100, 80, {10, 485, 110, 565}},   // centre below the bottom margin
        {300, 500, 100, 80, {10, 10, 110, 90}},     // only sticks out: centre above the line
        {680, 100, 100, 80, {609, 10, 709, 90}},    // centre beyond the right margin
        {-90, -70, 100, 80, {10, 10, 110, 90}},     // centre before both margins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto* mark = Placed(new TestMark, c.x, c.y, c.w, c.h);
        view.AddMark(mark, "m", false);
        view.KeepInCanvas(SL_MARK, false);
        EXPECT_EQ(mark->GetCurRect(), c.expected);
        // Deleting the mark after each case means the next case starts with an empty mark list.
        view.DeleteElement(mark);
    }
}

TEST_F(SightViewTest, KeepInCanvasOfAMatchToolFollowsItsSearchArea)
{
    view.SetSightFormat(RIT_RGB, 720, 576);
    CCaliber* tool = view.CreateTool(616, false);
    // The tool is first moved so that its left edge is at 700. After the keep, its right edge
    // lands on the same 709 margin that marks get, and its top on 10.
    tool->Move(700 - tool->GetCurRect().left, 0);
    view.KeepInCanvas(SL_TOOL, false);
    const __zk_rect r = tool->GetCurRect();
    EXPECT_EQ(r.right, 709);
    EXPECT_EQ(r.top, 10);
}

TEST_F(SightViewTest, CreateToolNamesAndSizesByKind)
{
    view.SetViewType(-5, 0);
    // Names follow the kind: 1127 gives bc2d1, and 1126 gives bc1 and then bc2. Sizes are measured
    // against a kind-358 tool: 1126 is twice as wide, 1382 is 1.5 times as wide and half as high,
    // and 1386 has the same width at half the height.
    view.CreateTool(1127, false);
    CCaliber* first = view.CreateTool(1126, false);
    CCaliber* second = view.CreateTool(1126, false);
    EXPECT_EQ(NamesOf(view.GetToolList()), (Names{"bc2d1", "bc1", "bc2"}));
    EXPECT_EQ(zkGetRectSize(second->GetClientRect(), 0).width, 2 * zkGetRectSize(view.CreateTool(358, false)->GetClientRect(), 0).width);
    EXPECT_EQ(first->GetCaption(), "bc1");
    const _zk_dim_ base = zkGetRectSize(view.CreateTool(358, false)->GetClientRect(), 0);
    const _zk_dim_ edge = zkGetRectSize(view.CreateTool(1382, false)->GetClientRect(), 0);
    const _zk_dim_ line = zkGetRectSize(view.CreateTool(1386, false)->GetClientRect(), 0);
    EXPECT_EQ(edge.width, static_cast<int>(base.width * 1.5));
    EXPECT_EQ(edge.height, base.height / 2);
    EXPECT_EQ(line.width, base.width);
    EXPECT_EQ(line.height, base.height / 2);
    view.CreateTool(620, false);
    view.CreateTool(620, false);
    EXPECT_NE(view.FindElement(SL_TOOL, "plex2"), nullptr);
    // Nine tools are created here, counting the ones made inside the EXPECT lines, so nine
    // MsgElementAdded messages are posted.
    EXPECT_EQ(recorder.Count(MsgElementAdded), 9);
}

TEST_F(SightViewTest, CreatedToolIsPlacedBelowTheViewOrigin)
{
    // On a view never given Create, a new tool's client rectangle starts at 66,66.
    CCaliber* tool = view.CreateTool(358, false);
    EXPECT_EQ(tool->GetClientRect().left, 66);
    EXPECT_EQ(tool->GetClientRect().top, 66);
}

TEST_F(SightViewTest, FindAndRemoveByList)
{
    CUCObj* tool = AddTool("x");
    CUCObj* mark = AddMark("x");
    EXPECT_EQ(view.FindElement(SL_TOOL, "x1"), tool);
    EXPECT_EQ(view.FindElement(SL_MARK, "x1"), mark);
    // With list 0, marks are searched before tools. After RemoveElement takes the tool off the
    // tool list, the same search still finds the mark.
    EXPECT_EQ(view.FindElement(0, "x1"), mark);  // marks are searched before tools
    EXPECT_EQ(view.FindElement(SL_MEASURE, "x1"), nullptr);
    view.RemoveElement(tool, SL_TOOL);
    EXPECT_EQ(view.FindElement(0, "x1"), mark);
    EXPECT_TRUE(view.GetToolList().empty());
    view.DeleteElement(mark);
    EXPECT_TRUE(view.GetMarkList().empty());
}

#ifdef NDEBUG
// These calls break preconditions, so the test is only built with NDEBUG. In that build the lists
// must stay as they were: a mark with an empty name is not added, and kinds -4095 and 1805 create
// no tool.
TEST_F(SightViewTest, BrokenPreconditionsAreHarmlessInRelease)
{
    CUCObj* mark = AddMark("m");
    view.RemoveElement(mark, SL_TOOL);  // wrong list: only off the display list
    EXPECT_EQ(view.GetMarkList().size(), 1u);
    view.RemoveElement(mark, 16);
    view.RemoveElement(nullptr, SL_MARK);
    view.AddTool(nullptr, "t", false, false);
    view.AddMark(new TestMark, "", false);
    EXPECT_EQ(view.GetMarkList().size(), 1u);
    EXPECT_EQ(view.CreateTool(-4095, false), nullptr);
    EXPECT_EQ(view.CreateTool(1805, false), nullptr);
}
#endif

TEST_F(SightViewTest, SetUnitRecalculatesOnlyOnChange)
{
    AddGauge("g");
    // The unit is already 0, so no reading change is posted; changing it to 1 posts exactly one.
    view.SetUnit(0);
    EXPECT_EQ(recorder.Count(MsgReadingsChanged), 0);
    view.SetUnit(1);
    EXPECT_EQ(view.GetUnit(), 1);
    EXPECT_EQ(recorder.Count(MsgReadingsChanged), 1);
}

TEST_F(SightViewTest, EventsNotifyByKindAndCode)
{
    CUCObj* line = AddGauge("l", 2306);
    CUCObj* point = AddGauge("p", 2317);
    CUCObj* tool = AddTool("t");
    CCaliber* colour = view.CreateTool(1894, false);  // a tool kind inside the area range
    struct Case {
        CUCObj* object;
        int code;
        int readings;
        bool modified;  // a drag or a reshape is a stored edit; a selection or options request is not
    };
    // Codes 38 and 37 change readings only on measures, but they mark the project modified on
    // tools too. Codes 33 and 64 do neither. ProjectModified is cleared before each case, so each
    // case's flag is its own.
    const Case cases[] = {{line, 38, 1, true},  {line, 37, 1, true}, {point, 37, 1, true},
                          {tool, 38, 0, true},  {tool, 37, 0, true}, {tool, 33, 0, false},
                          {line, 64, 0, false}, {colour, 38, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ProjectModified = false;
        const int before = recorder.Count(MsgReadingsChanged);
        EXPECT_EQ(view.EventProc(c.object, c.code, 0, 0), 0);
        EXPECT_EQ(recorder.Count(MsgReadingsChanged) - before, c.readings);
        EXPECT_EQ(ProjectModified, c.modified);
    }
    ProjectModified = false;
    // A null object is accepted and returns 0.
    EXPECT_EQ(view.EventProc(nullptr, 38, 0, 0), 0);
}

TEST_F(SightViewTest, OptionsEventGoesToTheCanvasParentOnlyWithAFrame)
{
    MessageRecorder childView;
    QObject canvasWindow(&childView);
    view.Create(&canvasWindow, nullptr, "camera_pro_sight", 720, 576, {0, 0, 720, 576});
    CUCObj* tool = view.CreateTool(616, false);
    // Without a frame, code 33 posts nothing. Once a frame is fed, the request goes to the canvas
    // window's parent with the tool pointer as lParam.
    view.EventProc(tool, 33, 0, 0);
    EXPECT_EQ(childView.Count(MsgShowToolOptions), 0);
    ZkImage frame = zkCreateImage(RIT_GRAY, 64, 48);
    ASSERT_TRUE(view.FeedFrame(frame, 0));
    zkDestroyImage(frame);
    view.EventProc(tool, 33, 0, 0);
    ASSERT_EQ(childView.Count(MsgShowToolOptions), 1);
    EXPECT_EQ(childView.entries.back().lParam, reinterpret_cast<std::intptr_t>(tool));
    view.Destroy();
}

TEST_F(SightViewTest, HideMarksAndResetKeepTheRightState)
{
    AddMark("m");
    AddTool("t");
    view.SetMarksOnTop(false);
    view.HideMarks(true);
    EXPECT_FALSE(view.GetMarkList()[0]->IsVisible());
    view.SetName("sight1");
    view.GetUE()->SetScaleEx(2.0, 3.0);
    view.SetUnit(2);
    // Reset empties the lists and the display list, restores unit 0 and scale 1, and clears the
    // hidden and on-top flags, but keeps the sight's name.
    view.Reset();
    EXPECT_TRUE(view.GetMarkList().empty());
    EXPECT_TRUE(view.GetToolList().empty());
    EXPECT_EQ(view.GetUCCount(0), 0);
    EXPECT_EQ(view.GetUnit(), 0);
    EXPECT_DOUBLE_EQ(view.GetUE()->GetScale(0), 1.0);
    EXPECT_FALSE(view.IsMarksHidden());
    EXPECT_FALSE(view.IsMarksOnTop());
    EXPECT_EQ(view.GetName(), "sight1");
}

TEST_F(SightViewTest, InspectFrameReportsFailuresAndPublishesEveryTool)
{
    struct Sink : SightReadingSink {
        void SetReadingBank(const QString& sight, const QString& tool, const ZkReadings* r) override
        {
            names.push_back((sight + "." + tool).toStdString());
            ASSERT_NE(r, nullptr);
            passes.push_back(int(r->Number("pass", -1)));
        }
        std::vector<std::string> names;
        std::vector<int> passes;
    } sink;
    view.SetName("s");
    view.SetReadingSink(&sink);
    view.CreateTool(358, false);
    view.CreateTool(616, false);
    ZkImage image = zkCreateImage(RIT_GRAY, 320, 240);
    view.SetViewType(-1, 0);
    // In view type -1 InspectFrame publishes nothing. In -5 each tool publishes under "sight.tool"
    // in creation order. One MsgToolInspectFailed is counted, and the last entry's lParam is -3.
    view.InspectFrame(image);
    EXPECT_TRUE(sink.names.empty());
    view.SetViewType(-5, 0);
    view.InspectFrame(image);
    zkDestroyImage(image);
    EXPECT_EQ(sink.names, (Names{"s.blob1", "s.ploc1"}));
    EXPECT_EQ(sink.passes, (std::vector<int>{1, 0})) << "a dark frame is one dark object; the locator learned nothing";
    EXPECT_EQ(recorder.Count(MsgToolInspectFailed), 1);
    EXPECT_EQ(recorder.entries.back().lParam, -3);
}

TEST_F(SightViewTest, RunModeSetsDisplayStylesAndReportsAScannerPort)
{
    auto* blob = dynamic_cast<CAreaCal*>(view.CreateTool(358, false));
    auto* code = dynamic_cast<CAreaCal*>(view.CreateTool(1126, false));
    auto* locate = dynamic_cast<CMatchCal*>(view.CreateTool(616, false));
    auto* ocr = dynamic_cast<CAreaCal*>(view.CreateTool(870, false));
    view.CreateTool(1128, false);  // its port setting names no device here
    ASSERT_TRUE(blob && code && locate && ocr);
    const int ocrStyle = ocr->GetDisplayStyle();
    struct Case {
        bool running;
        int blob, code, locate;
    };
    // Running gives the three tools styles 12, 1 and 5; stopped gives 0, 0 and 3. The kind-870
    // tool keeps its own style throughout.
    for (const Case& c : {Case{true, 12, 1, 5}, Case{false, 0, 0, 3}}) {
        view.SetRunMode(c.running);
        EXPECT_EQ(blob->GetDisplayStyle(), c.blob);
        EXPECT_EQ(code->GetDisplayStyle(), c.code);
        EXPECT_EQ(locate->GetDisplayStyle(), c.locate);
        EXPECT_EQ(ocr->GetDisplayStyle(), ocrStyle);
    }
    // /dev/ttyS0 may exist on a build machine; only a failed open may be reported
    auto* scanner = dynamic_cast<CBarcodeScanner*>(view.GetToolList().back().get());
    scanner->SetParamValue(0, 0, "/dev/no-such-scanner");
    view.SetRunMode(true);
    EXPECT_FALSE(scanner->IsOpen());
    EXPECT_GE(recorder.Count(MsgLogLine), 1);
}

TEST_F(SightViewTest, RunningCodeToolsLeaveTheirCodeInSightWhileSolidAreasStaySolid)
{
    auto* linear = dynamic_cast<CAreaCal*>(view.CreateTool(1126, false));
    auto* matrix = dynamic_cast<CAreaCal*>(view.CreateTool(1127, false));
    auto area = std::make_unique<CRectMv>();
    area->Create(&view, "", -1, -1);
    ASSERT_TRUE(linear && matrix);
    view.SetRunMode(true);
    area->SetDisplayStyle(1);  // the operator's solid fill
    for (CAreaCal* element : {linear, matrix, static_cast<CAreaCal*>(area.get())}) {
        SCOPED_TRACE(element->GetSubclassType());
        element->SetClientRect(10, 10, 40, 30);
        element->SetBodyColor(zkRgba(0, 0, 255));
        ZkImage canvas = zkCreateImage(RIT_RGB, 64, 48);
        std::fill(zkiGetData(canvas), zkiGetData(canvas) + zkiGetSize(canvas), std::uint8_t(255));
        ZkImagePainter painter(canvas);
        element->Show(&painter, 0);
        // Pixel (30, 25) lies inside the 10..50 by 10..40 rectangle, at 3 bytes a pixel, and byte
        // 2 is red. The canvas starts white with a pure blue body colour: a solid fill drives red
        // to 0, while a code tool keeps it between 180 and 254.
        const std::uint8_t* inside = zkiGetData(canvas) + 25 * zkiGetWidthStep(canvas) + 30 * 3;  // B, G, R
        if (element == area.get()) {
            EXPECT_EQ(inside[2], 0) << "an area element's solid fill hides what lies below";
        } else {
            EXPECT_GE(inside[2], 180) << "a code tool at most tints its code";
            EXPECT_LT(inside[2], 255) << "but shows that it runs";
        }
        zkDestroyImage(canvas);
    }
}

TEST_F(SightViewTest, ToolImagesAndFrameCopies)
{
    ZkImage target = zkCreateImage(RIT_GRAY, 8, 8);
    // Copying fails before any frame is fed and with a null target. After a feed, the 8x8 grey
    // target takes on the frame's width, type and data.
    EXPECT_FALSE(view.CopyCurrentFrame(target));  // nothing fed yet
    EXPECT_FALSE(view.CopyCurrentFrame(nullptr));
    ZkImage frame = zkCreateImage(RIT_RGB, 400, 300);
    zkiGetData(frame)[0] = 77;
    ASSERT_TRUE(view.FeedFrame(frame, 0));
    ASSERT_TRUE(view.CopyCurrentFrame(target));
    EXPECT_EQ(zkiGetWidth(target), 400);
    EXPECT_EQ(zkiGetImageType(target), RIT_RGB);
    EXPECT_EQ(zkiGetData(target)[0], 77);

    CCaliber* blob = view.CreateTool(358, false);
    CCaliber* locate = view.CreateTool(616, false);
    CCaliber* edge = view.CreateTool(1382, false);
    // GetToolImage is null before a shot. After one, the locator hands out its area's image, while
    // the edge tool and a null tool give null.
    EXPECT_EQ(view.GetToolImage(blob), nullptr);  // before a shot
    for (CCaliber* tool : {blob, locate, edge})
        tool->Shot(frame);
    EXPECT_NE(view.GetToolImage(blob), nullptr);
    EXPECT_EQ(view.GetToolImage(locate), dynamic_cast<CMatchCal*>(locate)->GetArea()->GetImage());
    EXPECT_NE(view.GetToolImage(locate), nullptr);
    EXPECT_EQ(view.GetToolImage(edge), nullptr);  // the edge-distance tool hands out no image
    EXPECT_EQ(view.GetToolImage(nullptr), nullptr);
    zkDestroyImage(frame);
    zkDestroyImage(target);
}

TEST(SightViewPickBox, LettingGoOfTheRoiBoxAsksTheMainWindowAtOnce)
{
    CSightView view;
    MessageRecorder recorder;
    view.SetNotifyWnd(&recorder);
    view.Create(nullptr, nullptr, "t", 720, 576, {0, 0, 720, 576});
    // In view type -3, a press and a move send nothing. The release sends MsgShowPlotViewer at
    // once: the entry exists without Count delivering posted events, with wParam pick box 1 and
    // lParam the view.
    view.SetViewType(-3, 0);
    const auto mouse = [&](ZkInputType type, int x, int y) {
        ZkInputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.button = ZBTN_LEFT;
        view.MsgProc(e, nullptr);
    };
    mouse(ZkInputType::MousePress, 100, 100);
    mouse(ZkInputType::MouseMove, 110, 105);
    EXPECT_TRUE(recorder.entries.empty());
    mouse(ZkInputType::MouseRelease, 110, 105);
    ASSERT_EQ(recorder.entries.size(), 1u) << "sent, not posted: the box and view are the caller's";
    EXPECT_EQ(recorder.entries[0].message, MsgShowPlotViewer);
    EXPECT_EQ(recorder.entries[0].wParam, reinterpret_cast<std::intptr_t>(view.GetPickBox(1)));
    EXPECT_EQ(recorder.entries[0].lParam, reinterpret_cast<std::intptr_t>(&view));
}
