// The text file of a sight's measuring-element readings.
#pragma once

#include <QString>

class CSightView;

/// Writes the header ("#QUELMARK(Velto)二次元控件输出", the sight `source` and the unit), then the
/// measuring elements' lines of `CSightView::ExportMeasureText`, in GBK with CR LF. Written beside
/// the target and renamed over it, so a failure keeps the old file. False on failure. Thread: GUI.
bool WriteElementReadings(const QString& path, CSightView& view, const QString& source);
