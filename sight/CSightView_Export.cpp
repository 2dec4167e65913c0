// The two text exports of the measuring elements: one reading line each, and their geometry.
#include "CSightView.h"

#include "CAreaCal.h"
#include "CCurveCal.h"
#include "FormattedText.h"
#include "CLineGauge.h"
#include "TextCodec.h"
#include "VisionToolKindTable.h"

#include <ostream>

namespace {

// Indexed by the curve type itself, so the order has to follow the type numbering from 0 up to
// ZCT_CLOSED_POLYLINE.
const char* const kCurveNames[] = {"POINT",    "LINE",     "ARC",     "CIRCLE LINE", "COCIRCLE",       "RAKE",
                                   "SPOKE",    "POLYLINE", "ELLIPSE", "ANY TWO",     "CLOSED POLYLINE"};

// The line format and the element's own reading text of a measuring family.
const char* ReadingFormat(MeasureFamily family)
{
    // Each format takes the running number, the element name and its reading text; null marks a
    // family that is not exported.
    switch (family) {
    case MeasureFamily::Line: return "%d;\t%s\t;线形\t;%s;\r\n";
    case MeasureFamily::Angle: return "%d;\t%s\t;角度\t;%s;\r\n";
    case MeasureFamily::Area: return "%d;\t%s\t;面形\t;%s;\r\n";
    default: return nullptr;
    }
}

std::string ReadingText(const CUCObj* element)
{
    if (const auto* line = dynamic_cast<const CLineGauge*>(element))
        return line->ToString();
    if (const auto* angle = dynamic_cast<const CAngleGauge*>(element))
        return angle->ToString();
    if (const auto* area = dynamic_cast<const CAreaGauge*>(element))
        return area->ToString();
    // An element that is none of the three gauges gets an empty reading field rather than being
    // skipped.
    return std::string();
}

const char* PickName(int type)
{
    switch (type) {
    case ZPK_RECT: return "RECT";
    case ZPK_CIRCLE: return "CIRCLE AREA";
    case ZPK_ANNULUS: return "ANNULUS";
    case ZPK_TORUS: return "TORUS";
    case ZPK_POLYGON: return "POLYGON";
    case ZPK_ELLIPSE: return "ELLIPSE AREA";
    case ZPK_SECTOR: return "SECTOR";
    case ZPK_CUSTOM: return "CUSTOM AREA";
    default: return nullptr;
    }
}

template <typename Handle>
void PutValues(std::ostream& file, const Handle* handle, int (*count)(const Handle*),
               double (*value)(const Handle*, int))
{
    // Writes one %f value per CRLF line; a count of zero leaves only the name line.
    for (int i = 0, n = count(handle); i < n; ++i)
        file << FormattedText("%f\r\n", value(handle, i));
}

// One element's geometry; false for an element without its handle or of a type with no name.
bool PutGeometry(std::ostream& file, const CUCObj* element, MeasureFamily family)
{
    if (family == MeasureFamily::Line) {
        const auto* curve = dynamic_cast<const CCurveCal*>(element);
        // A non-curve element gets type -1, so the range check rejects it before the array is
        // indexed.
        const int type = curve ? zctGetType(curve->GetHandle()) : -1;
        if (type < 0 || type > ZCT_CLOSED_POLYLINE)
            return false;
        file << kCurveNames[type] << "\r\n";
        PutValues(file, curve->GetHandle(), zctGetGeometryCount, zctGetGeometry);
        return true;
    }
    const auto* area = dynamic_cast<const CAreaCal*>(element);
    const char* name = area ? PickName(zpkGetType(area->GetHandle())) : nullptr;
    if (!name)
        return false;
    file << name << "\r\n";
    PutValues(file, area->GetHandle(), zpkGetGeometryCount, zpkGetGeometry);
    return true;
}

}  // namespace

bool CSightView::ExportMeasureText(std::ostream& file) const
{
    // Numbers count only exported lines: a line gauge, an unmeasured element and an area gauge
    // come out as 1 and 2. Each line is built in UTF-8 and converted to GBK before writing.
    int number = 0;
    for (const auto& element : m_measures) {
        const char* format = ReadingFormat(MeasureFamilyOf(element->GetSubclassType()));
        if (!format)
            continue;  // not a measuring kind: no number spent on it
        const std::string line =
            FormattedText(format, ++number, element->GetName().c_str(), ReadingText(element.get()).c_str());
        file << TextCodec::Utf8ToGbk(line);
    }
    return static_cast<bool>(file);
}

bool CSightView::ExportMeasureGeometry(std::ostream& file) const
{
    // Angle elements have no geometry here and are skipped; the first element that cannot be
    // written stops the export, with the earlier ones already in the stream.
    for (const auto& element : m_measures) {
        const MeasureFamily family = MeasureFamilyOf(element->GetSubclassType());
        if (family != MeasureFamily::Line && family != MeasureFamily::Area)
            continue;
        if (!PutGeometry(file, element.get(), family))
            return false;
    }
    return static_cast<bool>(file);
}
