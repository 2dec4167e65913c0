// The inspection-process file (.tlmr): three header strings and one sight's template.
#pragma once

#include <QString>

class CSightView;

/// Writes "inspect process", "brisvale", "0003.0002" and the sight's template. False on any
/// failure (a sight without a frame included); the previous file is then kept as it was.
bool WriteProcessFile(const QString& path, CSightView& view);
/// Checks the three header strings exactly and adds the template's tools and marks to the
/// sight; false on any failure, which adds nothing.
bool ReadProcessFile(const QString& path, CSightView& view);
