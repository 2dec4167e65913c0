// The edge tools' pattern: rebuilt matcher and clipped searches.
#include "ShapeLearn.h"

#include "CMatchCal.h"
#include "ToolError.h"
#include "ToolPixels.h"

bool EnsureGradientMatcher(const ToolModel& model, double contrast, GradientMatcher* matcher, unsigned* generation,
                           double* learnedContrast)
{
    if (model.images.empty() || model.images[0].empty())
        return false;
    // The matcher is relearned only when the model's generation or the contrast differs from the
    // last learn. The contrast is compared exactly, so any change relearns.
    if (*generation != model.Generation() || *learnedContrast != contrast) {
        matcher->Learn(model.images[0], contrast);
        *generation = model.Generation();
        *learnedContrast = contrast;
    }
    return matcher->IsLearned();
}

int FindEdgesIn(const CMatchCal& tool, ZkImage shot, const __zk_rect& window, const GradientMatcher& matcher,
                double angleRange, GradientHit* hit)
{
    (void)tool;
    cv::Mat gray;
    cv::Point origin;
    // Clipping is on, so a window partly off the shot is cut to the part that lies on it; a window
    // wholly off the shot returns the error.
    if (const int code = CutRect(shot, window, true, &gray, &origin); code != kToolOk)
        return code;
    *hit = matcher.Find(gray, angleRange);
    hit->x += origin.x;
    hit->y += origin.y;
    return kToolOk;
}
