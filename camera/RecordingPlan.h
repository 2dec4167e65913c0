// The segment plan of a recording: segment length, frame size, file names and when to stop.
#pragma once

#include <QSize>
#include <QString>

/// [SIGHT] video_file_duration clamped to 1..150 minutes, in seconds.
int SegmentSeconds(int durationMinutes);
/// [SIGHT] video_file_resolution: 1 1280 x 720, 2 1920 x 1080, anything else 720 x 576.
QSize RecordFrameSize(int resolution);
/// The chosen name with ".avi" appended when it does not end with it (any case).
QString WithAviSuffix(const QString& path);
/// The file of segment `count` (from 1): the path without its last four characters, "_", the
/// count and ".avi".
QString SegmentPath(const QString& videoPath, int count);
/// After `completed` segments: whether another one starts, i.e. 60 x maxHours exceeds the
/// completed count times the clamped segment minutes (so 0 minutes counts as 1 and ends).
bool StartsNextSegment(double maxHours, int completed, int durationMinutes);
