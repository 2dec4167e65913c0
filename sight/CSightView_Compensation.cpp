// The sight model's position compensation: resolving the marks, locating the part, moving tools or the image.
#include "CSightView.h"

#include "AppMessages.h"
#include "CBlobExtractor.h"
#include "CColorBlob.h"
#include "CPatternLocater.h"
#include "CPixelMatch.h"
#include "LogLine.h"
#include "ZkImageOps.h"

#include <cmath>
#include <memory>

namespace {

// True for subclass kinds 614 through 622 inclusive; ApplyCompensation never moves a tool of these
// kinds.
bool IsMatchingKind(int kind) { return kind >= 614 && kind <= 622; }

// Wraps an angle into (-half, half] for a period of 2 * half degrees.
double Wrap(double angle, double half)
{
    const double period = 2.0 * half;
    // std::fmod keeps the sign of the angle, so one correction at most brings it into range: with
    // half 180, 190 becomes -170 and -180 becomes 180.
    angle = std::fmod(angle, period);
    if (angle <= -half)
        angle += period;
    if (angle > half)
        angle -= period;
    return angle;
}

bool FitsAsMark(const CCaliber* mark, int mode)
{
    if (!mark)
        return false;
    const int kind = mark->GetSubclassType();
    // Mode 1 accepts only kind 616; every other mode also accepts 358, 359 and 615.
    return mode == 1 ? kind == 616 : (kind == 358 || kind == 359 || kind == 615 || kind == 616);
}

}  // namespace

void CSightView::PostLogLine(int level, const QString& text)
{
    if (GetNotifyWnd())
        PostAppMessage(GetNotifyWnd(), MsgLogLine, 0, 0, std::make_unique<LogLine>(level, text));
}

// Resolves mark1, mark2 and the tools to move from their names into m_compensation.
// ApplyCompensation needs this to have run, since it fails while mark1 is unresolved. Mode 0
// succeeds with nothing resolved, and every refusal logs and leaves the resolved state cleared.
bool CSightView::PrepareCompensation()
{
    CCompensate2dParams& c = m_compensation;
    c.ClearResolved();
    if (c.mode == 0)
        return true;
    // The loop does not stop at a match, so when names repeat the last matching tool wins; a match
    // that is not a CCaliber resolves to null.
    for (auto& tool : m_tools) {
        const QString name = QString::fromStdString(tool->GetName());
        if (name == c.mark1Name)
            c.mark1 = dynamic_cast<CCaliber*>(tool.get());
        if (name == c.mark2Name)
            c.mark2 = dynamic_cast<CCaliber*>(tool.get());
    }
    // a mark of a kind that cannot locate counts as missing
    if (!FitsAsMark(c.mark1, c.mode))
        c.mark1 = nullptr;
    // mark2 is always checked with mode 1, so it must be kind 616 whatever the mode.
    if (!FitsAsMark(c.mark2, 1))
        c.mark2 = nullptr;
    const auto refuse = [&](const QString& text) {
        PostLogLine(-1, text);
        c.ClearResolved();
        return false;
    };
    if (!c.mark1)
        return refuse(QString::fromUtf8("没有合适的算子作为mark1"));
    if (c.mode == 1 && c.rotation && !c.mark2)
        return refuse(QString::fromUtf8("没有合适的算子作为mark2"));
    if (c.mode == 1 && c.rotation && c.mark1 == c.mark2)
        return refuse(QString::fromUtf8("旋转补偿时，mark1和mark2不能为同一个算子。"));
    // Any listed name that does not resolve to a CCaliber aborts the whole preparation; the marks
    // are left out so their own result never moves them.
    for (const QString& name : c.toolNames) {
        auto* tool = dynamic_cast<CCaliber*>(FindElement(SL_TOOL, name));
        if (!tool)
            return refuse(QString::fromUtf8("找不到名称为\"%1\"的算子").arg(name));
        if (tool != c.mark1 && tool != c.mark2)
            c.toolsToMove.push_back(tool);
    }
    return true;
}

bool CSightView::InspectMark(CCaliber* mark, ZkImage image)
{
    // The mark is recorded as inspected even when it fails, so InspectFrame skips it this cycle
    // either way; only a return of exactly 1 counts as passing.
    mark->Shot(image);
    LockUI();
    const int passed = mark->Inspect(nullptr);
    UnlockUI();
    m_marksInspected.push_back(mark);
    return passed == 1;
}

bool CSightView::ApplyTwoMarks(ZkImage image)
{
    // The shift is mark1's centre minus the learned reference. The rotation centre is the
    // reference when the image is aligned, because the translation first moves mark1 onto it, and
    // the found centre when tools are moved.
    CCompensate2dParams& c = m_compensation;
    auto* mark1 = dynamic_cast<CPatternLocater*>(c.mark1);
    auto* mark2 = dynamic_cast<CPatternLocater*>(c.mark2);
    if (!mark1 || (c.rotation && !mark2) || !InspectMark(mark1, image))
        return false;
    const __zk_point_f_ c1 = mark1->GetCenter(1);
    __zk_point_f_ c2;
    if (c.rotation) {
        if (!InspectMark(mark2, image))
            return false;
        c2 = mark2->GetCenter(1);
    }
    c.dx = c1.x - c.referenceX;
    c.dy = c1.y - c.referenceY;
    c.centreX = c.alignImage ? c.referenceX : c1.x;
    c.centreY = c.alignImage ? c.referenceY : c1.y;
    // The angle of the line from mark1 to mark2, less the learned angle, wrapped into (-180, 180]:
    // a reference of 10 and a measured 350 give 340, stored as -20.
    if (c.rotation)
        c.dAngle = Wrap(zkGetNormalAngle(double(c2.y) - c1.y, double(c2.x) - c1.x, 1) - c.referenceAngle, 180.0);
    return true;
}

bool CSightView::ApplyOneTool(ZkImage image)
{
    // Takes position and angle from mark1 alone. Blob and pixel-match results are relative to the
    // mark's current rectangle, so its left and top are added, while the pattern centre is used as
    // given; dAngle changes only with rotation on.
    CCompensate2dParams& c = m_compensation;
    if (!InspectMark(c.mark1, image)) {
        PostLogLine(-1, QString::fromUtf8("Mark1定位错误"));
        return false;
    }
    double px = 0.0, py = 0.0, angle = c.dAngle;
    const int kind = c.mark1->GetSubclassType();
    const __zk_rect r = c.mark1->GetCurRect();
    if (kind == 358 || kind == 359) {
        auto* grey = dynamic_cast<CBlobExtractor*>(c.mark1);
        auto* colour = dynamic_cast<CColorBlob*>(c.mark1);
        const int count = grey ? grey->GetBlobCount() : colour ? colour->GetBlobCount() : 0;
        if (count < 1)
            return false;
        const __zk_box_2d_ box = grey ? grey->BoundBox(0) : colour->BoundBox(0);
        px = r.left + box.cx;
        py = r.top + box.cy;
        angle = Wrap(box.angle - c.referenceAngle, 90.0);  // a box axis has no direction: modulo 180
    } else if (kind == 616) {
        auto* locater = dynamic_cast<CPatternLocater*>(c.mark1);
        const __zk_point_f_ p = locater->GetCenter(1);
        float found = 0.0f;
        locater->GetPatternFreedom(nullptr, nullptr, nullptr, &found);
        px = p.x, py = p.y, angle = found;  // found turns are relative to the taught pattern already
    } else if (kind == 615) {
        auto* finder = dynamic_cast<CPixelMatch*>(c.mark1);
        if (finder->GetResultCount() < 1)
            return false;
        const CPixelMatch::MatchResult m = finder->GetMatchResult(0);
        // The first match's angle is used as found, without subtracting the learned reference.
        px = r.left + m.x, py = r.top + m.y, angle = m.angle;
    } else {
        return false;
    }
    c.dx = px - c.referenceX;
    c.dy = py - c.referenceY;
    c.centreX = c.alignImage ? c.referenceX : px;
    c.centreY = c.alignImage ? c.referenceY : py;
    if (c.rotation)
        c.dAngle = angle;
    return true;
}

bool CSightView::ApplyCompensation(ZkImage image)
{
    CCompensate2dParams& c = m_compensation;
    // Clearing first leaves only this cycle's marks for InspectFrame. Mode 0 succeeds untouched;
    // mode 1 uses two marks, mode 2 one tool, any other mode fails.
    m_marksInspected.clear();
    if (c.mode == 0)
        return true;
    if (!image || !c.mark1 || !c.IsReferenceLearned())
        return false;  // nothing located: nothing moves
    if (!(c.mode == 1 ? ApplyTwoMarks(image) : c.mode == 2 ? ApplyOneTool(image) : false))
        return false;
    if (c.alignImage) {
        // Translating by the negated shift brings mark1 back onto the reference, and the rotation
        // then turns about that reference; the tools stay where they are.
        zkTranslateV2(image, -c.dx, -c.dy, -1);
        if (c.rotation)
            zkRotateV3(image, c.centreX, c.centreY, -c.dAngle, -1);
        return true;
    }
    for (CCaliber* tool : c.toolsToMove) {
        const int kind = tool->GetSubclassType();
        if (IsMatchingKind(kind) || kind == 1382 || tool == c.mark1 || tool == c.mark2)
            continue;
        LockUI();
        tool->BeginAlign();
        tool->Offset(c.dx, c.dy, 0);
        if (c.rotation)
            tool->Unbias(c.centreX, c.centreY, c.dAngle);
        tool->EndAlign(0);
        UnlockUI();
    }
    return true;
}

void CSightView::ClearCompensation()
{
    // Each moved tool goes through an empty BeginAlign and EndAlign pair; the loop reads
    // toolsToMove, so it runs before ClearResolved.
    for (CCaliber* tool : m_compensation.toolsToMove) {
        LockUI();
        tool->BeginAlign();
        tool->EndAlign(0);
        UnlockUI();
    }
    m_compensation.ClearResolved();
    m_marksInspected.clear();
}
