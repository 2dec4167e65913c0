// Learning a sight's compensation reference from its current frame and storing the set-up.
#include "CompensationSetup.h"

#include "CBlobExtractor.h"
#include "CColorBlob.h"
#include "CPatternLocater.h"
#include "CSightView.h"

#include <cmath>
#include <optional>

namespace {

// The reference pose copied into the compensation record; its angle stays 0.0 on every path that
// learns only a centre.
struct Pose {
    double x = 0.0, y = 0.0, angle = 0.0;
};

// Teaches a pattern tool on the frame where it stands and finds it there again: its centre.
std::optional<__zk_point_f_> LearnPattern(CSightView& sight, CUCObj* tool, ZkImage frame)
{
    // Only a pattern locater can be taught; any other tool, or a null one, gives nothing and
    // leaves the message as it is.
    auto* locater = dynamic_cast<CPatternLocater*>(tool);
    if (!locater)
        return std::nullopt;
    // No return lies between the lock and the unlock, so the UI is always released.
    sight.LockUI();
    locater->Shot(frame);
    int error = 0;
    // Inspect runs only after Learn succeeds; the centre is read in either case but returned only
    // when both succeeded.
    const bool ok = locater->Learn(nullptr, nullptr) != 0 && locater->Inspect(&error) != 0;
    const __zk_point_f_ centre = locater->GetCenter(1);
    sight.UnlockUI();
    return ok ? std::optional<__zk_point_f_>(centre) : std::nullopt;
}

std::optional<Pose> BlobPose(CSightView& sight, CUCObj* tool, ZkImage frame, QString* message)
{
    auto* grey = dynamic_cast<CBlobExtractor*>(tool);
    auto* colour = dynamic_cast<CColorBlob*>(tool);
    sight.LockUI();
    tool->Shot(frame);
    int error = 0;
    const bool inspected = tool->Inspect(&error) != 0;
    // A tool of neither blob kind counts 0 blobs and so ends with the not-found message.
    const int count = grey ? grey->GetBlobCount() : colour ? colour->GetBlobCount() : 0;
    const __zk_box_2d_ box = count > 0 ? (grey ? grey->BoundBox(0) : colour->BoundBox(0)) : __zk_box_2d_{};
    const __zk_rect rect = tool->GetCurRect();
    sight.UnlockUI();
    // A failed inspection returns with the message still empty.
    if (!inspected)
        return std::nullopt;
    if (count < 1) {
        *message = QStringLiteral("找不到合适的物体作参考");
        return std::nullopt;
    }
    // The box centre is offset by the tool's current rectangle: with rect.left 100 and box.cx 20.5
    // the reference x is 120.5.
    return Pose{rect.left + double(box.cx), rect.top + double(box.cy), double(box.angle)};
}

std::optional<Pose> TwoMarkPose(CSightView& sight, const CompensationChoice& choice, CUCObj* mark1, ZkImage frame,
                                QString* message)
{
    // Without rotation only MARK1 is learned, whatever its kind; MARK2 is neither looked up nor
    // checked.
    if (choice.noRotation) {
        const auto c1 = LearnPattern(sight, mark1, frame);
        return c1 ? std::optional<Pose>(Pose{c1->x, c1->y, 0.0}) : std::nullopt;
    }
    if (choice.mark2.isEmpty())
        return std::nullopt;
    CUCObj* mark2 = sight.FindElement(4, choice.mark2);
    if (!mark2) {
        *message = QStringLiteral("MARK2算子不存在");
        return std::nullopt;
    }
    if (mark2 == mark1) {
        *message = QStringLiteral("MARK1和MARK2算子不能为同一个算子");
        return std::nullopt;
    }
    // Both marks must be kind 616; otherwise the pose fails with no message.
    if (mark1->GetSubclassType() != 616 || mark2->GetSubclassType() != 616)
        return std::nullopt;
    const auto c1 = LearnPattern(sight, mark1, frame);
    // MARK2 is taught only when MARK1 succeeded.
    const auto c2 = c1 ? LearnPattern(sight, mark2, frame) : std::nullopt;
    if (!c2 || std::hypot(double(c2->x) - c1->x, double(c2->y) - c1->y) < 1.0)
        return std::nullopt;  // marks on one spot give no direction
    return Pose{c1->x, c1->y, zkGetNormalAngle(double(c2->y) - c1->y, double(c2->x) - c1->x, 1)};
}

}  // namespace

bool ComputeCompensationReference(CSightView& sight, const CompensationChoice& choice, ZkImage frame, QString* message)
{
    QString ignored;
    // A null message is pointed at a local string, so no write below needs a null check.
    message = message ? message : &ignored;
    message->clear();
    // Mode 0 succeeds before the frame or MARK1 is checked and leaves the record as it is.
    if (choice.mode == 0)
        return true;
    if (choice.mark1.isEmpty() || !frame)
        return false;
    CUCObj* mark1 = sight.FindElement(4, choice.mark1);
    if (!mark1) {
        *message = QStringLiteral("MARK1算子不存在");
        return false;
    }
    std::optional<Pose> pose;
    if (choice.mode == 1) {
        pose = TwoMarkPose(sight, choice, mark1, frame, message);
    } else if (choice.mode == 2) {
        const int kind = mark1->GetSubclassType();
        // Kinds other than 358, 359 and 616, like modes other than 0, 1 and 2, leave the pose
        // empty and return false.
        if (kind == 358 || kind == 359) {
            pose = BlobPose(sight, mark1, frame, message);
        } else if (kind == 616) {
            const auto c = LearnPattern(sight, mark1, frame);
            pose = c ? std::optional<Pose>(Pose{c->x, c->y, 0.0}) : std::nullopt;
        }
    }
    if (!pose)
        return false;
    // The record is touched only once a pose exists, so every failure above leaves it unchanged.
    CCompensate2dParams& c = sight.GetCompensation();
    c.referenceX = pose->x;
    c.referenceY = pose->y;
    c.referenceAngle = pose->angle;
    c.referenceLearned = 1;
    return true;
}

bool StoreCompensation(CSightView& sight, const CompensationChoice& choice, ZkImage frame, QString* message)
{
    // The choice is copied only after the reference succeeded; ClearResolved runs last, once every
    // name is in place.
    if (!ComputeCompensationReference(sight, choice, frame, message))
        return false;
    CCompensate2dParams& c = sight.GetCompensation();
    c.mark1Name = choice.mark1;
    c.mark2Name = choice.mark2;
    c.mode = choice.mode;
    c.alignImage = choice.alignImage ? 1 : 0;
    c.rotation = choice.noRotation ? 0 : 1;
    c.toolNames = choice.toolsToMove;
    c.ClearResolved();
    return true;
}
