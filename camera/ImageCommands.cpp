// The sight's image commands: default names, dialog filters and the blank colour.
#include "ImageCommands.h"

#include "NamedColors.h"

// The date and time are taken from `when` as given, in its own time spec, with no conversion.
QString DefaultSaveImageName(const QString& sightName, const QDateTime& when, const QString& extension)
{
    const QDate date = when.date();
    const QTime time = when.time();
    return QStringLiteral("%1%2%3%4%5%6%7.%8")
        .arg(sightName)
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(extension);
}

QString SaveImageFilter()
{
    return QStringLiteral("BMP 文件 (*.bmp)|*.bmp|JPEG 文件(*.jpg;*.jpeg;*.jif;*.jpe)|*.jpg;*.jpeg|"
                          "PNG 文件 (*.png)|*.png|TIFF 文件(*.tif;*.tiff)|*.tif;*.tiff||");
}

QString OpenImageFilter()
{
    // Built from the save filter, so both dialogs list the same formats.
    QString filter = SaveImageFilter();
    filter.chop(1);  // one "|" of the closing pair stays as the separator
    return filter + QStringLiteral("所有文件(*.*)|*.*||");
}

std::uint32_t BlankFrameArgb(int index)
{
    // An index outside the named rows yields no value and falls back to 0, which is black. The
    // channels are then repacked in ARGB order, so pure red gives 0xFFFF0000.
    const COLORREF color = NamedColorAt(index).value_or(0);
    return 0xFF000000u | static_cast<std::uint32_t>(RedOf(color)) << 16 |
           static_cast<std::uint32_t>(GreenOf(color)) << 8 | static_cast<std::uint32_t>(BlueOf(color));
}
