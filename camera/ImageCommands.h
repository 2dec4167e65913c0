// Texts and values of the sight's image commands that need no window: file names, filters, colours.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

/// The proposed name of a saved image: the sight name, then year, month, day, hour, minute and
/// second as plain unpadded numbers, a point and the extension ("sight1202435789.png").
QString DefaultSaveImageName(const QString& sightName, const QDateTime& when, const QString& extension);

/// The save dialog's filter (Windows form) and the open dialog's, which adds all files.
QString SaveImageFilter();
QString OpenImageFilter();

/// The blank frame's colour: row `index` of the named colours, black outside the named rows, as
/// 0xAARRGGBB with an opaque alpha.
std::uint32_t BlankFrameArgb(int index);
