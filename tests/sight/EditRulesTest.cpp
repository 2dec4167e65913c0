// The editing commands' enable rules and the element clipboard's states.
#include "CUCEditHelper.h"
#include "SightCommandRules.h"
#include "SightTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Work mode and view type are both set to mode; every other field keeps its default, so each case
// sets only what it tests.
SightEditState Idle(int mode)
{
    SightEditState s;
    s.workMode = mode;
    s.viewType = mode;
    return s;
}

}  // namespace

// Each row gives a mode, a run state, a lock, a selection count and whether the sight is running,
// on a canvas holding one element. For example, a tool command is on in -5 and -1 but off in -2,
// when locked, or while the sight runs; lock is off in a monitor run in -5 but on in -2.
TEST(SightCommandRules, EnableByModeRunStateLockSelectionAndRunningSight)
{
    constexpr int kTool = 33062, kMark = ID_MARK_POINT;
    struct Case {
        const char* what;
        int id;
        int mode;
        int runState;
        bool locked;
        int selected;
        bool sightRunning;
        bool enabled;
    };
    const Case cases[] = {
        {"tool in inspection", kTool, -5, 0, false, 0, false, true},
        {"tool in manual measuring switches mode", kTool, -1, 0, false, 0, false, true},
        {"tool in ruler mode", kTool, -2, 0, false, 0, false, false},
        {"tool while locked", kTool, -5, 0, true, 0, false, false},
        {"tool while the sight runs", kTool, -5, 1, false, 0, true, false},
        {"mark in manual measuring", kMark, -1, 0, false, 0, false, true},
        {"mark in ROI analysis", kMark, -3, 0, false, 0, false, false},
        {"delete needs a selection", ID_EDIT_DELETE_CURRENT, -5, 0, false, 0, false, false},
        {"delete with a selection", ID_EDIT_DELETE_CURRENT, -5, 0, false, 1, false, true},
        {"copy during a run", ID_EDIT_COPY_ELEMENT, -5, 1, false, 1, false, false},
        {"z-order idle", ID_EDIT_MOVE_UP, -5, 0, false, 1, false, true},
        {"clear all in ROI analysis", ID_EDIT_CLEAR_ALL, -3, 0, false, 1, false, false},
        {"clear all while locked", ID_EDIT_CLEAR_ALL, -5, 0, true, 1, false, false},
        {"clear all idle", ID_EDIT_CLEAR_ALL, -1, 0, false, 0, false, true},
        {"lock during a monitor run in inspection", ID_EDIT_LOCK, -5, 1, false, 0, true, false},
        {"lock during a monitor run in ruler mode", ID_EDIT_LOCK, -2, 1, false, 0, true, true},
        {"lock during an inspection run in manual measuring", ID_EDIT_LOCK, -1, 2, false, 0, true, false},
        {"centre scale in a monitor run", ID_CENTER_SCALE_BOTH, -5, 1, false, 0, true, true},
        {"centre scale in an inspection run", ID_CENTER_SCALE_BOTH, -5, 2, false, 0, true, false},
        {"units in inspection", ID_UNIT_MILLIMETRE, -5, 0, false, 0, false, false},
        {"units in ruler mode", ID_UNIT_MILLIMETRE, -2, 0, false, 0, false, true},
        {"marks to bottom always", ID_EDIT_MARKS_TO_BOTTOM, -3, 2, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SightEditState s = Idle(c.mode);
        s.runState = c.runState;
        s.editLocked = c.locked;
        s.selectedCount = c.selected;
        // Every row sets a canvas count of one, so clear-all is never switched off merely because
        // the canvas is empty.
        s.canvasCount = 1;
        s.sightRunning = c.sightRunning;
        const SightCommandState state = EvaluateSightCommand(c.id, s);
        EXPECT_TRUE(state.handled);
        EXPECT_EQ(state.enabled, c.enabled);
    }
    // Command 33139 is not handled here, and the table test below finds no row for it either.
    EXPECT_FALSE(EvaluateSightCommand(33139, Idle(-5)).handled) << "a work-mode command is the main window's";
    // Unlike the rows above, this state leaves the canvas count at Idle's default.
    SightEditState empty = Idle(-5);
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_CLEAR_ALL, empty).enabled) << "nothing on the canvas";
}

// Paste needs the clipboard that belongs to the current mode plus an idle run. A filled measuring
// clipboard counts only in -1 and stops counting once a run starts; a filled mark clipboard alone
// does not enable paste in -3.
TEST(SightCommandRules, PasteByModeAndClipboardAndCheckMarks)
{
    SightEditState s = Idle(-5);
    // Neither clipboard flag has been cleared yet, so paste starts out disabled.
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, s).enabled);
    s.measureClipboardEmpty = false;
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, s).enabled) << "measuring elements paste in -1";
    s.workMode = -1;
    EXPECT_TRUE(EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, s).enabled);
    s.runState = 1;
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, s).enabled);
    s = Idle(-3);
    s.markClipboardEmpty = false;
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_PASTE_ELEMENT, s).enabled);

    // These flags only set checkmarks: unit 4 checks the other unit rather than millimetres,
    // cursor type 5 checks vertical centre scaling, and marks not on top checks marks-to-bottom.
    s = Idle(-1);
    s.unit = 4;
    s.userCursorType = 5;
    s.marksOnTop = false;
    EXPECT_TRUE(EvaluateSightCommand(ID_UNIT_OTHER, s).checked);
    EXPECT_FALSE(EvaluateSightCommand(ID_UNIT_MILLIMETRE, s).checked);
    EXPECT_TRUE(EvaluateSightCommand(ID_CENTER_SCALE_VERTICAL, s).checked);
    EXPECT_TRUE(EvaluateSightCommand(ID_EDIT_MARKS_TO_BOTTOM, s).checked);
    EXPECT_FALSE(EvaluateSightCommand(ID_EDIT_HIDE_MARKS, s).checked);
}

TEST(SightCommandTable, EveryCreationIdHasItsKindAndTheItemTextIsNotTheTooltip)
{
    int tools = 0;
    // The table ends at the first row whose id is 0, and every row before it must have menu text.
    for (const SightCommandRow* row = SightCommandTable; row->id; ++row) {
        ASSERT_NE(row->menuText, nullptr) << row->id;
        // Each row with a nonzero tool kind adds 1; the table must hold 23 such rows.
        tools += row->toolKind != 0;
    }
    EXPECT_EQ(tools, 23);
    EXPECT_STREQ(FindSightCommand(33062)->menuText, "常规");
    EXPECT_STREQ(FindSightCommand(33062)->tooltip, "物体提取算子");
    // Command 33062 has menu text and a tooltip that differ, and it creates kind 358.
    EXPECT_EQ(FindSightCommand(33062)->toolKind, 358);
    EXPECT_EQ(FindSightCommand(33139), nullptr);
}

TEST(ElementClipboard, CopyPastesAgainCutPastesOnce)
{
    CUCEditHelper clipboard;
    TestGauge element;
    element.SetName("line1");
    clipboard.AddClone(&element);
    // AddClone outside BeginOperation/EndOperation stores nothing.
    EXPECT_TRUE(clipboard.IsEmpty()) << "no copy or cut in progress";

    struct Step {
        int op;
        bool add;
        int content;
        int count;
    };
    // Each step gives the operation, whether to add the element, and the expected content state
    // and count: a copy keeps its content through repeated pastes, a cut is emptied by its first
    // paste, and a copy with nothing added holds nothing.
    const Step steps[] = {
        {0, true, 0, 1},    // copy
        {2, false, 0, 1},   // paste keeps copied content
        {2, false, 0, 1},
        {1, true, 1, 1},    // cut
        {2, false, -1, 0},  // the first paste empties it
        {2, false, -1, 0},
        {0, false, 0, 0},   // a copy of nothing of this category
    };
    for (const Step& step : steps) {
        clipboard.BeginOperation(step.op);
        if (step.add)
            clipboard.AddClone(&element);
        if (step.op == 2 && clipboard.GetCount() > 0) {
            // The test owns what GetCloneAt returns; after a copy the count stays 1 across pastes,
            // so the stored clone is kept.
            std::unique_ptr<CUCObj> pasted(clipboard.GetCloneAt(0));
            ASSERT_TRUE(pasted);
            EXPECT_EQ(pasted->GetName(), "line1");
            EXPECT_EQ(pasted->GetSelectState(), 0) << "stored deselected";
        }
        clipboard.EndOperation();
        EXPECT_EQ(clipboard.ContentState(), step.content);
        EXPECT_EQ(clipboard.GetCount(), step.count);
    }
    // After the final empty copy, both a negative index and index 0 return null.
    EXPECT_EQ(clipboard.GetCloneAt(-1), nullptr);
    EXPECT_EQ(clipboard.GetCloneAt(0), nullptr);
}

// The returned pointers are compared with the accessors' own, so every kind of one category shares
// a single clipboard object; a kind outside every category (5000) gets none.
TEST(ElementClipboard, KindsChooseTheirClipboard)
{
    EXPECT_EQ(ClipboardForKind(358), &ToolClipboard());
    EXPECT_EQ(ClipboardForKind(1894), &ToolClipboard()) << "a tool inside the area range";
    EXPECT_EQ(ClipboardForKind(-4095), &MarkClipboard());
    EXPECT_EQ(ClipboardForKind(2306), &MeasureClipboard());
    EXPECT_EQ(ClipboardForKind(5000), nullptr);
}
