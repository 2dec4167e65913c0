// The navigator's item texts of elements.
#include "NavigatorText.h"

#include "SightTypes.h"
#include "VisionToolKindTable.h"

namespace {

const char* MarkLabel(int kind)
{
    // The same eight kinds that CreateMarkElement makes.
    switch (kind) {
    case -4095: return "位置标记";
    case -4094: return "文本标签";
    case -4093: return "图片";
    case -4085: return "箭头线";
    case -4084: return "零点位置";
    case -4083: return "参考位置";
    case -4073: return "注脚标签";
    case -4055: return "形状";
    default: return nullptr;
    }
}

QString Labelled(const QString& label, const QString& name) { return label + QLatin1Char(':') + name; }

}  // namespace

NavigatorEntry NavigatorEntryOf(int kind, const QString& name)
{
    // Measure families are checked first, so a measure kind never reaches the tool lookup.
    switch (MeasureFamilyOf(kind)) {
    case MeasureFamily::Line: return {EC_MEASURE, Labelled(QStringLiteral("线形"), name)};
    case MeasureFamily::Angle: return {EC_MEASURE, Labelled(QStringLiteral("角度"), name)};
    case MeasureFamily::Area: return {EC_MEASURE, Labelled(QStringLiteral("面形"), name)};
    case MeasureFamily::None: break;
    }
    QString toolName;
    // A kind counts as a tool only when it lies in 1 to 4095 and GetVisionToolName gives a
    // non-empty name.
    if (kind >= 1 && kind <= 4095 && !GetVisionToolName(toolName, kind).isEmpty())
        return {EC_TOOL, Labelled(toolName, name)};
    if (const char* label = MarkLabel(kind))
        return {EC_MARK, Labelled(QString::fromUtf8(label), name)};
    // Any other kind is put under marks with its bare name and no label.
    return {EC_MARK, name};
}
