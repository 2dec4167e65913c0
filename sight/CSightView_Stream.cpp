// The sight body stream: the whole sight for the project file, and the template of a process file.
#include "CSightView.h"

#include "CCaliber.h"
#include "CDiskHelper.h"
#include "CUCObj.h"
#include "ElementFactory.h"
#include "MeasureCalc.h"
#include "SightNames.h"
#include "StreamLimits.h"

#include <cmath>
#include <memory>

namespace {

// Save and SaveTemplate both open and close their output with this tag, so the tag alone does not
// tell a full body from a template; the caller must choose Load or LoadTemplate to match what was
// written.
constexpr unsigned kBodyTag = 609;
constexpr int kDecodeType = 24;  // the decoded image takes the stored type and size
// Only the shape the empty image is created with before decoding; LoadTemplate compares the
// decoded image's own width, height and type with the canvas, not these numbers.
constexpr int kDecodeWidth = 120;
constexpr int kDecodeHeight = 80;

// Fails on a read error and also on a NaN or infinite value, so a damaged scale or reference value
// rejects the load before it reaches the unit exchange.
bool ReadFinite(ZkStream* s, double* v) { return CDiskHelper::Read(s, v) && std::isfinite(*v); }

// A new element of the kind a tag names, for the list being read; null fails the load.
CUCObj* CreateForList(int listBit, int kind)
{
    switch (listBit) {
    // The measure list takes two kind ranges: kind 2386 is in the line range and CreateLineElement
    // makes an angle element for it, while 1805 is in the area range but CreateAreaElement has no
    // case for it, so the null fails the load.
    case SL_MEASURE:
        if (kind >= 2306 && kind <= 2433)
            return CreateLineElement(kind);
        if (kind >= 1801 && kind <= 1929)
            return CreateAreaElement(kind);
        return nullptr;
    case SL_MARK: return CreateMarkElement(kind);
    // The braces scope the prefix local to this case; the prefix the factory fills in is not used.
    case SL_TOOL: {
        QString prefix;
        return CreateVisionTool(kind, prefix);
    }
    // Every other list bit goes here, the spare list's among them.
    default: return CreateSpareElement(kind);
    }
}

// Destroys and deletes what a failed import read.
void DropAll(SightElementList& list)
{
    // Each element is destroyed first; clear then deletes the objects through the list's owning
    // pointers.
    for (auto& element : list)
        element->Destroy(0);
    list.clear();
}

// Rebuilds the display list when a read ends, whatever its outcome.
struct RebuildOnExit {
    CSightView* view;
    // Load builds one of these right after Reset, so the display list is rebuilt on every return,
    // including the early failures.
    ~RebuildOnExit() { view->RebuildDisplayList(false); }
};

}  // namespace

int CSightView::SaveElementList(const SightElementList& list, ZkStream* stream)
{
    // The count goes first so LoadList knows how many tagged elements follow; Save and Load must
    // keep the same order of lists.
    if (!CDiskHelper::Write(stream, static_cast<int>(list.size())))
        return 0;
    for (const auto& element : list)
        if (!element->Serialize(stream, 0))
            return 0;
    return 1;
}

int CSightView::WriteFrame(ZkStream* stream)
{
    // The frame stays locked while it is read and encoded; a null frame gives 0 and the unlock
    // still runs.
    LockFrame(0);
    const ZkImage frame = GetCurFrame();
    const int ok = frame && CDiskHelper::EncodeImage(stream, frame, 13);
    UnlockFrame(0);
    return ok;
}

int CSightView::Save(ZkStream* stream, int /*major*/, int /*minor*/)
{
    if (!stream)
        return 0;
    CUnitExchange* ue = GetUE();
    // Taken once, so the flag that is written and the decision to write the frame cannot disagree.
    const int frameFlag = IsFrameFeeded() ? 1 : 0;
    // The field order must match Load exactly: tag, name, unit, reference area, reference length,
    // both scales, robot map, marks-hidden flag, frame flag, then the optional frame, four lists,
    // compensation and end tag.
    if (!CDiskHelper::BEGIN_OBJ_OUT(stream, kBodyTag) ||
        !CDiskHelper::Write(stream, m_name.toStdString(), kMaxSightNameBytes) ||
        !CDiskHelper::Write(stream, ue->GetUnit()) || !CDiskHelper::Write(stream, ue->GetReferArea()) ||
        !CDiskHelper::Write(stream, ue->GetReferLength()) || !CDiskHelper::Write(stream, ue->GetScale(0)) ||
        !CDiskHelper::Write(stream, ue->GetScale(1)) || !m_robotMap.Serialze(stream, 0) ||
        !CDiskHelper::Write(stream, m_marksHidden ? 1 : 0) || !CDiskHelper::Write(stream, frameFlag))
        return 0;
    if (frameFlag && !WriteFrame(stream))
        return 0;
    // The first failing write stops the chain and returns 0; whatever was already written stays in
    // the stream.
    return SaveElementList(m_measures, stream) && SaveElementList(m_marks, stream) &&
           SaveElementList(m_tools, stream) && SaveElementList(m_spare, stream) && m_compensation.Write(stream) &&
           CDiskHelper::END_OBJ_OUT(stream, kBodyTag);
}

int CSightView::LoadList(ZkStream* stream, int listBit, SightElementList* into)
{
    int count = 0;
    // A negative count fails the load; a count of 0 leaves the list as it is and returns 1.
    if (!CDiskHelper::Read(stream, &count) || count < 0)
        return 0;
    for (int i = 0; i < count; ++i) {  // no reserve: the count is only the file's word
        unsigned tag = 0;
        if (!CDiskHelper::PICK_OBJ_TAG(stream, &tag))
            return 0;
        // The smart pointer owns the new element until it is pushed, so each early return deletes
        // it.
        std::unique_ptr<CUCObj> element(CreateForList(listBit, static_cast<int>(tag)));
        if (!element)
            return 0;
        // names become Lua identifiers and file names: a name that is none fails the load
        if (!element->Serialize(stream, 1) || !IsValidIdentifier(QString::fromStdString(element->GetName()))) {
            // Destroyed before the smart pointer deletes it, as DropAll does for listed elements.
            element->Destroy(0);
            return 0;
        }
        // The delegate is bound only after a successful read and name check.
        element->BindDelegate(this);
        // Load has already set the unit exchange before any list is read, so BindUnitAndCalculate
        // sees the loaded unit and scales.
        if (listBit == SL_MEASURE)
            BindUnitAndCalculate(element.get());
        // Elements keep their stored order. When a later element fails, those already pushed stay
        // in `into`; callers that read into a separate list drop them with DropAll.
        into->push_back(std::move(element));
    }
    return 1;
}

int CSightView::LoadMeasureElements(ZkStream* stream) { return LoadList(stream, SL_MEASURE, &m_measures); }

int CSightView::LoadMarks(ZkStream* stream, bool rename) { return LoadInto(stream, SL_MARK, rename); }

int CSightView::LoadTools(ZkStream* stream, bool rename) { return LoadInto(stream, SL_TOOL, rename); }

int CSightView::LoadInto(ZkStream* stream, int listBit, bool rename)
{
    // Without renaming, the elements go straight into the view's own list, as Load does after
    // Reset.
    if (!rename)
        return LoadList(stream, listBit, ListFor(listBit));
    // With renaming, the elements are read into a separate list, so a failed read adds nothing to
    // the sight.
    SightElementList read;
    if (!LoadList(stream, listBit, &read)) {
        DropAll(read);
        return 0;
    }
    AdoptRenamed(listBit, read);
    return 1;
}

void CSightView::AdoptRenamed(int listBit, SightElementList& read)
{
    SightElementList& list = *ListFor(listBit);
    for (auto& element : read) {
        // Names are made unique one element at a time, after the previous element is already in
        // the list.
        const QString unique = MakeUniqueName(listBit, QString::fromStdString(element->GetName()));
        if (!element->SetName(unique.toStdString())) {
            RefuseUnnamed(element.release(), unique);  // it would share a name with one already listed
            continue;
        }
        list.push_back(std::move(element));  // the caption stays as read
        NoteNamed(listBit, list.back().get());
    }
    // The loop left only moved-from or released pointers, so clearing deletes nothing.
    read.clear();
}

int CSightView::ReadSightName(ZkStream* stream, const QStringList& otherSightNames)
{
    std::string name;
    // The name is read with the same byte limit that Save writes it with.
    if (!CDiskHelper::Read(stream, &name, kMaxSightNameBytes))
        return 0;
    const QString read = QString::fromStdString(name);
    // the name becomes a file name and a Lua identifier: what cannot be one is renamed, as a clash is
    m_name = IsValidIdentifier(read) && IsSightNameFree(otherSightNames, read) ? read
                                                                              : MakeUniqueSightName(otherSightNames);
    return 1;
}

int CSightView::ReadFrame(ZkStream* stream, ZkImage* frameOut)
{
    // DecodeImage fills this image; when creation or decoding fails, the image is destroyed and 0
    // is returned.
    ZkImage image = zkCreateImage(kDecodeType, kDecodeWidth, kDecodeHeight);
    if (!image || !CDiskHelper::DecodeImage(stream, image)) {
        zkDestroyImage(image);
        return 0;
    }
    // The caller gets its own clone and owns it; a failed Load destroys it again.
    if (frameOut)
        *frameOut = zkCloneImage(image);
    AdoptFrame(image, 0);  // the view keeps the decoded frame itself: a 5 MP frame is not copied again
    return 1;
}

int CSightView::Load(ZkStream* stream, int /*major*/, int /*minor*/, ZkImage* frameOut,
                     const QStringList& otherSightNames)
{
    // Cleared first so that every failure path leaves the caller with no image.
    if (frameOut)
        *frameOut = nullptr;
    if (!stream)
        return 0;
    // Reset empties the view first, so the direct list loads below add to empty lists.
    Reset();
    RebuildOnExit rebuild{this};
    int unit = 0, marksHidden = 0, frameFlag = 0;
    // The unit exchange is changed only after all five header values have been read and checked.
    double referArea = 1.0, referLength = 1.0, scaleX = 1.0, scaleY = 1.0;
    if (!CDiskHelper::BEGIN_OBJ_IN(stream, kBodyTag) || !ReadSightName(stream, otherSightNames) ||
        !CDiskHelper::Read(stream, &unit) || unit < -1 || unit > 7 || !ReadFinite(stream, &referArea) ||
        !ReadFinite(stream, &referLength) || !ReadFinite(stream, &scaleX) || !ReadFinite(stream, &scaleY))
        return 0;
    CUnitExchange* ue = GetUE();
    ue->SetUnit(unit);
    ue->SetReferArea(referArea);
    ue->SetReferLength(referLength);
    ue->SetScaleEx(scaleX, scaleY);
    if (!m_robotMap.Serialze(stream, 1) || !CDiskHelper::Read(stream, &marksHidden) ||
        !CDiskHelper::Read(stream, &frameFlag))
        return 0;
    m_marksHidden = marksHidden != 0;  // each mark brings its own visibility
    if (frameFlag && !ReadFrame(stream, frameOut))
        return 0;
    // The spare list is read into a local list only to move the stream past it; the view keeps
    // none of it.
    SightElementList spare;
    const int ok = LoadMeasureElements(stream) && LoadMarks(stream, false) && LoadTools(stream, false) &&
                   LoadList(stream, SL_SPARE, &spare) && m_compensation.Read(stream) &&
                   CDiskHelper::END_OBJ_IN(stream, kBodyTag);
    if (!ok && frameOut && *frameOut) {
        zkDestroyImage(*frameOut);  // a failed load hands out nothing
        *frameOut = nullptr;
    }
    return ok;
}

int CSightView::SaveTemplate(ZkStream* stream)
{
    // A template always carries a frame, so it cannot be written without a fed frame.
    if (!stream || !IsFrameFeeded())
        return 0;
    CUnitExchange* ue = GetUE();
    // The template order is tag, both scales, robot map, canvas width and height, frame, tools,
    // marks, end tag; here tools come before marks, unlike Save.
    return CDiskHelper::BEGIN_OBJ_OUT(stream, kBodyTag) && CDiskHelper::Write(stream, ue->GetScale(0)) &&
           CDiskHelper::Write(stream, ue->GetScale(1)) && m_robotMap.Serialze(stream, 0) &&
           CDiskHelper::Write(stream, GetCanvasWidth()) && CDiskHelper::Write(stream, GetCanvasHeight()) &&
           WriteFrame(stream) && SaveElementList(m_tools, stream) && SaveElementList(m_marks, stream) &&
           CDiskHelper::END_OBJ_OUT(stream, kBodyTag);
}

int CSightView::LoadTemplate(ZkStream* stream)
{
    if (!stream)
        return 0;
    // everything is read aside first: an import that fails part way adds nothing
    double scaleX = 0.0, scaleY = 0.0;
    int width = 0, height = 0;
    CRobotSpaceMap map;
    // The scales are read only to move past them; the width and height must both be positive.
    if (!CDiskHelper::BEGIN_OBJ_IN(stream, kBodyTag) || !ReadFinite(stream, &scaleX) ||
        !ReadFinite(stream, &scaleY) || !map.Serialze(stream, 1) || !CDiskHelper::Read(stream, &width) ||
        !CDiskHelper::Read(stream, &height) || width <= 0 || height <= 0)
        return 0;
    // zkDestroyImage is the deleter, so the decoded image is released on every return, including
    // after FeedFrame.
    std::unique_ptr<std::remove_pointer_t<ZkImage>, void (*)(ZkImage)> frame(
        zkCreateImage(kDecodeType, kDecodeWidth, kDecodeHeight), zkDestroyImage);
    if (!frame || !CDiskHelper::DecodeImage(stream, frame.get()))
        return 0;
    SightElementList tools, marks;
    // Tools are read before marks, in the order SaveTemplate writes them.
    if (!LoadList(stream, SL_TOOL, &tools) || !LoadList(stream, SL_MARK, &marks) ||
        !CDiskHelper::END_OBJ_IN(stream, kBodyTag)) {
        DropAll(tools);
        DropAll(marks);
        return 0;
    }
    m_robotMap = map;  // the scales stay the sight's own
    // The frame is fed only when the canvas, the decoded image and the stored size all agree and
    // the type matches; for example, a 640×480 template on a 1280×960 canvas keeps the current
    // frame but still adds its tools and marks.
    if (GetCanvasWidth() == width && GetCanvasHeight() == height && zkiGetWidth(frame.get()) == width &&
        zkiGetHeight(frame.get()) == height && zkiGetImageType(frame.get()) == GetCanvasFormat())
        FeedFrame(frame.get(), 0);
    // The imported tools and marks are renamed against the sight's existing lists.
    AdoptRenamed(SL_TOOL, tools);
    AdoptRenamed(SL_MARK, marks);
    // LoadTemplate has no RebuildOnExit guard, so the display list is rebuilt explicitly, and only
    // on success.
    RebuildDisplayList(false);
    return 1;
}
