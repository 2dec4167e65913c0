// The rows of the camera-module list (cameras/profile.cam) that the start-up sights walk.
#pragma once

#include <QString>

#include <vector>

/// One accepted row: fields 1, 2, 3 and 5, trimmed; numbers read as a decimal prefix (0 when none).
struct StartupProfileRow {
    int index = 0;
    QString module;
    QString description;
    int interfaceType = 0;
};

/// Rows of a GBK text file in file order. A line starting with "#" or empty is a comment; a line
/// (not trimmed first) without five ";"-ended non-empty fields is skipped. A file that cannot be
/// read gives no rows. Thread: any.
std::vector<StartupProfileRow> ReadStartupProfileRows(const QString& path);
