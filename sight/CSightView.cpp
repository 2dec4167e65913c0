// The sight model: element lists, naming, the display list per view type, placement and z-order.
#include "CSightView.h"

#include "AppGlobals.h"
#include "AppMessages.h"
#include "CCaliber.h"
#include "CUCObj.h"
#include "ElementFactory.h"
#include "MeasureCalc.h"
#include "ObjectEvents.h"
#include "ToolAccess.h"
#include "UniqueName.h"
#include "VisionToolKindTable.h"

#include <QObject>

#include <algorithm>
#include <cassert>

namespace {

// `PlaceInView` adds this to both coordinates of the view's visible origin before moving a new
// element.
constexpr int kPlaceOffset = 66;
// The gap `KeepInCanvas` leaves between a returned element and the canvas edge it crossed.
constexpr int kCanvasMargin = 10;

// An asserted precondition: aborts a debug build, and lets the caller return safely in release.
bool Require(bool condition, const char* what)
{
    // `what` is always a non-null literal, so it adds nothing to the test and only labels the
    // assertion message.
    assert(condition && what);
    (void)what;
    return condition;
}

std::string ToStd(const QString& text) { return text.toStdString(); }

}  // namespace

CSightView::CSightView()
{
    // a pick box let go asks the main window for its analysis window (which decides whether to open one)
    SetPickBoxNotify([this](CPickBox* box) {
        // Here the box travels in wParam and the sight in lParam, the reverse of the other
        // messages this view sends, which carry the view in wParam.
        SendAppMessage(GetNotifyWnd(), MsgShowPlotViewer, reinterpret_cast<std::intptr_t>(box),
                       reinterpret_cast<std::intptr_t>(this));
    });
}

CSightView::~CSightView()
{
    // The display list is emptied before any element is destroyed, so it holds none of them while
    // they go.
    RemoveAll(nullptr);
    // Each element gets `Destroy(0)` first; the clear then deletes it through its `unique_ptr`.
    for (SightElementList* list : {&m_measures, &m_marks, &m_tools, &m_spare}) {
        for (auto& element : *list)
            element->Destroy(0);
        list->clear();
    }
}

SightElementList* CSightView::ListFor(int listBit)
{
    // Only a single list bit matches; a combined mask such as 3 gives null.
    switch (listBit) {
    case SL_MEASURE: return &m_measures;
    case SL_MARK: return &m_marks;
    case SL_TOOL: return &m_tools;
    case SL_SPARE: return &m_spare;
    default: return nullptr;
    }
}

const SightElementList* CSightView::ListFor(int listBit) const
{
    // The cast only drops const from `this` to reuse the switch; the list comes back as const.
    return const_cast<CSightView*>(this)->ListFor(listBit);
}

int CSightView::ListOf(const CUCObj* element) const
{
    // An element lives in at most one list, so the first list that holds it answers.
    for (int bit : {SL_MEASURE, SL_MARK, SL_TOOL, SL_SPARE}) {
        const SightElementList& list = *ListFor(bit);
        if (std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == element; }))
            return bit;
    }
    return 0;
}

UniqueNameIndex* CSightView::NameIndexFor(int listBit) const
{
    const SightElementList* list = ListFor(listBit);
    // The spare list and unknown bits get no index; `MakeUniqueName` then falls back to a linear
    // scan.
    if (!list || listBit == SL_SPARE)
        return nullptr;
    // Slots 0, 1 and 2 are measuring, marks and tools, the same mapping `NoteNamed` uses.
    const std::size_t slot = listBit == SL_MEASURE ? 0 : listBit == SL_MARK ? 1 : 2;
    UniqueNameIndex& index = m_nameIndex[slot];
    // an index that lost step with its list (a removal, a rename, an add elsewhere) is rebuilt
    if (!m_nameIndexValid[slot] || index.Count() != static_cast<int>(list->size())) {
        index.Clear();
        for (const auto& element : *list)
            index.Add(QString::fromStdString(element->GetName()));
        // When the list holds repeated names, the index stays invalid and is rebuilt on every
        // call, and naming uses the linear scan.
        m_nameIndexValid[slot] = index.Count() == static_cast<int>(list->size());  // duplicates: no index
    }
    return m_nameIndexValid[slot] ? &index : nullptr;
}

void CSightView::InvalidateNames() const { m_nameIndexValid.fill(false); }

QString CSightView::MakeUniqueName(int listBit, const QString& wanted) const
{
    if (UniqueNameIndex* index = NameIndexFor(listBit))
        return index->MakeUnique(wanted);
    const SightElementList* list = ListFor(listBit);
    // Each candidate name is checked by scanning the list; with a null list (unknown bit) every
    // candidate is accepted, so `wanted` comes back as it stands.
    return ::MakeUniqueName(wanted, [list](const QString& name) { return list && FindInList(*list, name); });
}

void CSightView::NoteNamed(int listBit, const CUCObj* element) const
{
    const std::size_t slot = listBit == SL_MEASURE ? 0 : listBit == SL_MARK ? 1 : 2;
    // An invalid index is left alone, because the next `NameIndexFor` rebuilds it from the list,
    // which then already holds the element.
    if (listBit == SL_SPARE || !m_nameIndexValid[slot])
        return;
    m_nameIndex[slot].Add(QString::fromStdString(element->GetName()));
}

CUCObj* CSightView::FindInList(const SightElementList& list, const QString& name)
{
    // Names compare as exact bytes: no case folding and no trimming.
    const std::string wanted = ToStd(name);
    for (const auto& element : list) {
        if (element->GetName() == wanted)
            return element.get();
    }
    return nullptr;
}

CUCObj* CSightView::FindElement(int listBit, const QString& name) const
{
    // Bit 8 and any other value search the three named lists but never the spare list.
    if (listBit == SL_MEASURE || listBit == SL_MARK || listBit == SL_TOOL)
        return FindInList(*ListFor(listBit), name);
    for (int bit : {SL_MEASURE, SL_MARK, SL_TOOL}) {
        if (CUCObj* found = FindInList(*ListFor(bit), name))
            return found;
    }
    return nullptr;
}

// From here on the list owns the element and deletes it on erase or clear.
void CSightView::Adopt(SightElementList& list, CUCObj* element) { list.emplace_back(element); }

void CSightView::PlaceInView(CUCObj* element)
{
    // The element is moved by the view's visible origin plus 66 on each axis.
    const __zk_point_ view = zkgGetViewPos(GetDC());
    element->Move(view.x + kPlaceOffset, view.y + kPlaceOffset);
}

void CSightView::BindUnitAndCalculate(CUCObj* element) { RecalcMeasureElement(element, GetUE()); }

void CSightView::SendElementAdded(CUCObj* element)
{
    SendAppMessage(GetNotifyWnd(), MsgElementAdded, reinterpret_cast<std::intptr_t>(this),
                   reinterpret_cast<std::intptr_t>(element));
}

void CSightView::PostToNotify(int message, std::intptr_t lParam)
{
    PostAppMessage(GetNotifyWnd(), message, reinterpret_cast<std::intptr_t>(this), lParam);
}

bool CSightView::RefuseUnnamed(CUCObj* element, const QString& unique)
{
    // a name the canvas cannot hold would leave the element with a name its list already has
    PostLogLine(-1, QStringLiteral("名称过长，无法添加: %1").arg(unique.left(64) + QStringLiteral("...")));
    // The element is destroyed and deleted here, so after a false return the caller must not touch
    // it.
    element->Destroy(0);
    delete element;
    return false;
}

bool CSightView::AddMeasureElement(CUCObj* element, const QString& name, bool place)
{
    if (!Require(element, "measuring element"))
        return false;
    const MeasureFamily family = MeasureFamilyOf(element->GetSubclassType());
    QString wanted = name;
    if (wanted.isEmpty() && family != MeasureFamily::None)
        wanted = family == MeasureFamily::Line ? "ml1" : family == MeasureFamily::Angle ? "la1" : "ma1";
    const QString unique = MakeUniqueName(SL_MEASURE, wanted);
    if (!element->SetName(ToStd(unique)))
        return RefuseUnnamed(element, unique);
    // The name is set before the element goes on the display list, and the unit is bound only
    // after that.
    AddUC(element, 0);
    if (family != MeasureFamily::None)
        BindUnitAndCalculate(element);
    element->BindDelegate(this);
    if (family != MeasureFamily::None)
        element->SetCaption(ToStd(unique));
    // `MsgElementAdded` goes out before the element joins `m_measures` and the index, so during
    // that message `ListOf` still answers 0 for it.
    SendElementAdded(element);
    if (place)
        PlaceInView(element);
    Adopt(m_measures, element);
    NoteNamed(SL_MEASURE, element);
    return true;
}

bool CSightView::AddMark(CUCObj* mark, const QString& name, bool place)
{
    if (!Require(mark, "mark"))
        return false;
    if (!Require(!name.isEmpty(), "mark name")) {
        // Unlike the over-long name case, no `Destroy(0)` runs here; the mark is only deleted.
        delete mark;  // handed over with the call; an unnamed mark must not leak
        return false;
    }
    const QString unique = MakeUniqueName(SL_MARK, name);
    if (!mark->SetName(ToStd(unique)))
        return RefuseUnnamed(mark, unique);
    AddUC(mark, 0);
    mark->BindDelegate(this);
    SendElementAdded(mark);
    if (place)
        PlaceInView(mark);
    Adopt(m_marks, mark);
    NoteNamed(SL_MARK, mark);
    return true;
}

bool CSightView::AddTool(CUCObj* tool, const QString& name, bool refresh, bool place)
{
    if (!Require(tool, "tool"))
        return false;
    if (!Require(!name.isEmpty(), "tool name")) {
        delete tool;
        return false;
    }
    const QString unique = MakeUniqueName(SL_TOOL, name);
    if (!tool->SetName(ToStd(unique)))
        return RefuseUnnamed(tool, unique);
    tool->BindDelegate(this);
    tool->SetCaption(ToStd(unique));
    if (place)
        PlaceInView(tool);
    Adopt(m_tools, tool);
    NoteNamed(SL_TOOL, tool);
    // In any other view type the tool stays off the display list until a rebuild for -5 puts it
    // there.
    if (GetViewType() == -5)
        AddUC(tool, 0);
    SendElementAdded(tool);
    if (refresh)
        Refresh(ZRF_FULL);
    return true;
}

CCaliber* CSightView::CreateTool(int kind, bool refresh)
{
    QString prefix;
    // `CreateVisionTool` fills `prefix`; the `unique_ptr` deletes the tool if anything returns
    // early.
    std::unique_ptr<CCaliber> tool(CreateVisionTool(kind, prefix));
    if (!Require(tool != nullptr, "vision-tool kind"))
        return nullptr;
    const std::string name = ToStd(MakeUniqueName(SL_TOOL, prefix));
    tool->Create(this, name.c_str(), -1, -1);
    const __zk_rect rect = tool->GetClientRect();
    const _zk_dim_ size = zkGetRectSize(rect, 0);
    // For a default size of 100×80, kind 1126 becomes 200×80, kind 1382 becomes 150×40 and kind
    // 1386 becomes 100×40; other kinds keep their size.
    if (kind == 1126)
        tool->SetClientRect(rect.left, rect.top, size.width * 2, size.height);
    else if (kind == 1382)
        tool->SetClientRect(rect.left, rect.top, static_cast<int>(size.width * 1.5), size.height / 2);
    else if (kind == 1386)
        tool->SetClientRect(rect.left, rect.top, size.width, size.height / 2);
    // Caption and name are both the unique prefix-based name found before `Create`.
    tool->SetCaption(name);
    tool->SetName(name);
    PlaceInView(tool.get());
    CCaliber* created = tool.get();
    // Ownership moves into the list before the tool is announced, so no path here deletes a raw
    // pointer.
    m_tools.push_back(std::move(tool));
    NoteNamed(SL_TOOL, created);
    if (GetViewType() == -5)
        AddUC(created, 0);
    SendElementAdded(created);
    if (refresh)
        Refresh(ZRF_FULL);
    return created;
}

bool CSightView::DestroyFromList(SightElementList& list, CUCObj* element)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == element; });
    if (it == list.end())
        return false;
    // The compensation record drops the element before it is destroyed, so it keeps no pointer to
    // it.
    m_compensation.Forget(element);
    (*it)->Destroy(0);
    list.erase(it);
    // All three indexes are marked stale, since a removal shortens one list.
    InvalidateNames();
    return true;
}

void CSightView::RemoveElement(CUCObj* element, int listBit)
{
    if (!Require(element, "element"))
        return;
    // The element leaves the display list first, so it is taken off even when the list bit is
    // wrong or the element is not in that list.
    RemoveUC(element, nullptr);
    SightElementList* list = ListFor(listBit);
    if (!Require(list, "list bit"))
        return;
    // In a release build a miss is ignored and the element stays wherever it was.
    Require(DestroyFromList(*list, element), "element in its list");
}

void CSightView::DeleteElement(CUCObj* element)
{
    if (!Require(element, "element"))
        return;
    RemoveUC(element, nullptr);
    for (int bit : {SL_MEASURE, SL_MARK, SL_TOOL, SL_SPARE}) {
        // The first list that holds the element destroys it; an element absent from all four lists
        // only leaves the display list.
        if (DestroyFromList(*ListFor(bit), element))
            return;
    }
    Require(false, "element in a list");
}

void CSightView::ClearLists(int listBits)
{
    for (int bit : {SL_MEASURE, SL_MARK, SL_TOOL, SL_SPARE}) {
        if (!(listBits & bit))
            continue;
        for (auto& element : *ListFor(bit)) {
            m_compensation.Forget(element.get());
            // Every element is forgotten by compensation and taken off the display list before it
            // is destroyed, in the same order as `DestroyFromList`.
            RemoveUC(element.get(), nullptr);
            element->Destroy(0);
        }
        ListFor(bit)->clear();
    }
    InvalidateNames();
}

void CSightView::ApplyWorkMode(int mode, int rulerType)
{
    if (mode == -2)
        GetRuler()->SetRulerType(rulerType >= 0 ? rulerType : 0);
    SetViewType(mode, 0);
    RebuildDisplayList(true);
}

void CSightView::RebuildDisplayList(bool refresh)
{
    RemoveAll(nullptr);
    // Any other view type leaves the display list empty.
    const SightElementList* others = GetViewType() == -5 ? &m_tools : GetViewType() == -1 ? &m_measures : nullptr;
    if (others) {
        auto addAll = [this](const SightElementList& list) {
            for (const auto& element : list)
                AddUC(element.get(), 0);
        };
        // Later entries draw on top, so marks go first normally and last while marks-on-top is
        // set.
        if (!m_marksOnTop)
            addAll(m_marks);
        addAll(*others);
        if (m_marksOnTop)
            addAll(m_marks);
    }
    // The change is posted even when no refresh is asked for.
    PostToNotify(MsgSightElementsChanged);
    if (refresh)
        Refresh(ZRF_FULL);
}

void CSightView::SetMarksOnTop(bool onTop)
{
    m_marksOnTop = onTop;
    RebuildDisplayList(true);
}

void CSightView::HideMarks(bool hide)
{
    m_marksHidden = hide;
    // Hiding only changes visibility, so the marks stay on the display list and in their order.
    for (auto& mark : m_marks)
        mark->SetVisible(!hide);
    Refresh(ZRF_FULL);
}

void CSightView::KeepInCanvas(int listBits, bool refresh)
{
    // `right` and `bottom` are the last pixel inside the canvas, not its width and height.
    const int right = GetCanvasWidth() - 1, bottom = GetCanvasHeight() - 1;
    const __zk_rect canvas{0, 0, right, bottom};
    for (int bit : {SL_MEASURE, SL_MARK, SL_TOOL, SL_SPARE}) {
        if (!(listBits & bit))
            continue;
        for (auto& element : *ListFor(bit)) {
            const __zk_rect r = KeepInCanvasRect(element.get());
            if (zkgIsSubRect(canvas, r))
                continue;
            const __zk_point_ centre = zkgGetCenterPoint(r);
            // Both axes are reset, so an element that only crossed the bottom also gets its left
            // edge at 10 unless its centre lies past the right margin.
            int x = kCanvasMargin, y = kCanvasMargin;
            if (centre.x > right - kCanvasMargin)
                x = right - kCanvasMargin - (r.right - r.left);
            if (centre.y > bottom - kCanvasMargin)
                y = bottom - kCanvasMargin - (r.bottom - r.top);
            // `Move` gets a shift: on a canvas 640 wide (right 639), an element spanning x
            // 600..700 has centre 650 > 629, so x = 629 − 100 = 529 and it shifts by −71.
            element->Move(x - r.left, y - r.top);
        }
    }
    if (refresh)
        Refresh(ZRF_FULL);
}

void CSightView::ChangeZOrder(int how)
{
    // Only the first selected object moves; with no selection nothing changes.
    CUCObj* selected = GetUCAt(0, 1);
    if (!selected)
        return;
    // The list is chosen by the object's kind, not by searching; if that list does not hold the
    // object, nothing happens.
    SightElementList* list = ListFor(ListBitOf(selected->GetSubclassType()));
    if (!list)
        return;
    const auto it = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e.get() == selected; });
    if (it == list->end())
        return;
    const std::size_t index = static_cast<std::size_t>(it - list->begin()), last = list->size() - 1;
    std::size_t other = index;
    switch (how) {
    // Steps swap rather than rotate: in [A,B,C,D] with B selected, case 0 gives [A,D,C,B].
    case 0: other = last; break;
    case 1: other = index < last ? index + 1 : index; break;
    case 2: other = index > 0 ? index - 1 : index; break;
    case 3: other = 0; break;
    default: break;
    }
    std::swap((*list)[index], (*list)[other]);
    RebuildDisplayList(true);
}

int CSightView::GetUnit() const { return const_cast<CSightView*>(this)->GetUE()->GetUnit(); }

void CSightView::SetUnit(int unit)
{
    // Setting the same unit again neither recalculates nor refreshes.
    if (unit == GetUnit())
        return;
    GetUE()->SetUnit(unit);
    RecalcMeasureElements();
    Refresh(ZRF_FULL);
}

void CSightView::RecalcMeasureElements()
{
    for (auto& element : m_measures)
        RecalcMeasureElement(element.get(), GetUE());
    PostToNotify(MsgReadingsChanged);
}

void CSightView::Reset()
{
    RemoveAll(nullptr);
    // The unit and the compensation record are reset after the lists are cleared; the marks-on-top
    // flag is kept.
    ClearLists(SL_MEASURE | SL_MARK | SL_TOOL | SL_SPARE);
    GetUE()->Reset();
    m_compensation.Reset();
    m_marksHidden = false;
}

int CSightView::EventProc(CUCObj* object, int code, std::intptr_t, std::intptr_t)
{
    if (!object)
        return 0;
    // The element's kind decides which notice goes out: a measuring kind rereads on a move or
    // change, and only a vision tool opens options, and only when a frame is fed and a canvas
    // window is bound.
    const int kind = object->GetSubclassType();
    if (code == ZOE_MOVED || code == ZOE_CHANGED)
        ProjectModified = true;  // a dragged or reshaped element is a stored edit
    // a moved area reports a new centre, so every measuring element rereads on a move too
    if ((code == ZOE_CHANGED || code == ZOE_MOVED) && MeasureFamilyOf(kind) != MeasureFamily::None)
        PostToNotify(MsgReadingsChanged);
    else if (code == ZOE_OPTIONS && IsFrameFeeded() && IsVisionToolKind(kind) && GetBindWnd())
        PostAppMessage(GetBindWnd()->parent(), MsgShowToolOptions, reinterpret_cast<std::intptr_t>(this),
                       reinterpret_cast<std::intptr_t>(object));
    // The result is 0 whatever the code.
    return 0;
}
