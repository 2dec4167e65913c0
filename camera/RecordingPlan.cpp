// The segment plan of a recording.
#include "RecordingPlan.h"

#include <algorithm>

namespace {
int ClampedMinutes(int minutes) { return std::clamp(minutes, 1, 150); }
}  // namespace

int SegmentSeconds(int durationMinutes) { return ClampedMinutes(durationMinutes) * 60; }

QSize RecordFrameSize(int resolution)
{
    switch (resolution) {
    case 1: return {1280, 720};
    case 2: return {1920, 1080};
    default: return {720, 576};
    }
}

QString WithAviSuffix(const QString& path)
{
    return path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".avi");
}

QString SegmentPath(const QString& videoPath, int count)
{
    // The last four characters are dropped as the ".avi" suffix: "run.avi" with count 2 gives
    // "run_2.avi"; a path shorter than four characters clamps to an empty stem and gives "_2.avi".
    return QStringLiteral("%1_%2.avi").arg(videoPath.left(std::max(0, static_cast<int>(videoPath.size()) - 4))).arg(count);
}

bool StartsNextSegment(double maxHours, int completed, int durationMinutes)
{
    // With maxHours 1 and 30-minute segments: after 1 segment, 60 > 30 starts another; after 2, 60
    // > 60 is false, so two segments are recorded.
    return 60.0 * maxHours > static_cast<double>(completed) * ClampedMinutes(durationMinutes);
}
