// The vision-tool kind table and the pure kind tests.
#include "VisionToolKindTable.h"

// Rows follow menu order, not kind order; the null name of the last row is what every loop below
// stops on.
const VisionToolKindRow VisionToolKindTable[24] = {
    {1126, "条码"},       {1127, "二维码"},   {1128, "扫码器"},     {1894, "颜色识别"},
    {1382, "边距测量"},   {614, "双态识别"},  {615, "模板查找"},    {616, "模板定位"},
    {617, "多态识别"},    {870, "简易OCR"},   {358, "物体提取"},    {359, "彩色物体"},
    {360, "轮廓缺陷"},    {1385, "边缘点检测"}, {1387, "圆拟合"},   {1386, "直线拟合"},
    {618, "轮廓匹配"},    {619, "特征分类"},  {1388, "宽度与间距"}, {1389, "对称性检测"},
    {620, "旋转定位"},    {621, "边缘定位"},  {622, "跟踪定位"},    {-1, nullptr},
};

namespace {

const VisionToolKindRow* FindRow(int kind)
{
    // Stops at the null-named row before comparing its kind, so -1 is never a tool kind.
    for (const VisionToolKindRow* row = VisionToolKindTable; row->name; ++row) {
        if (row->kind == kind)
            return row;
    }
    return nullptr;
}

}  // namespace

bool IsVisionToolKind(int kind) { return FindRow(kind) != nullptr; }

bool IsMarkKind(int kind) { return kind >= -4096 && kind < 0; }

bool IsMeasureElementKind(int kind)
{
    // The range 1801..1929 includes tool kind 1894, which this test alone reports as measuring.
    return (kind >= 2305 && kind <= 2433) || (kind >= 1801 && kind <= 1929);
}

int GetVisionToolCount()
{
    int count = 0;
    // Counts rows up to the terminator: 23 for this table.
    while (VisionToolKindTable[count].name)
        ++count;
    return count;
}

QString GetVisionToolName(QString& out, int kind)
{
    const VisionToolKindRow* row = FindRow(kind);
    // An unknown kind also clears `out`, not only the returned value.
    out = row ? QString::fromUtf8(row->name) : QString();
    return out;
}

// Order matters: 1894 gives EC_TOOL though it lies in the area range, 1900 gives EC_MEASURE, -5
// gives EC_MARK, 0 gives EC_NONE.
ELEM_CATEGORY ElementCategoryOf(int kind)
{
    if (IsVisionToolKind(kind))
        return EC_TOOL;
    if (IsMarkKind(kind))
        return EC_MARK;
    if (IsMeasureElementKind(kind))
        return EC_MEASURE;
    return EC_NONE;
}

int ListBitOf(int kind)
{
    switch (ElementCategoryOf(kind)) {
    case EC_TOOL: return SL_TOOL;
    case EC_MARK: return SL_MARK;
    case EC_MEASURE: return SL_MEASURE;
    case EC_NONE: break;
    }
    return 0;
}

MeasureFamily MeasureFamilyOf(int kind)
{
    // Tools are ruled out first for the same reason, so 1894 gives None while 1893 gives Area.
    if (IsVisionToolKind(kind))
        return MeasureFamily::None;
    if (kind >= 2305 && kind <= 2384)
        return MeasureFamily::Line;
    if (kind >= 2385 && kind <= 2433)
        return MeasureFamily::Angle;
    if (kind >= 1801 && kind <= 1929)
        return MeasureFamily::Area;
    return MeasureFamily::None;
}

// A range test: all nine kinds 614..622 are rows of the table.
bool IsMatchToolKind(int kind) { return kind >= 614 && kind <= 622; }

// Takes a plain int; a value that is not exactly one category, such as 0x6000, gives 0.
int ListBitOfCategory(int category)
{
    switch (category) {
    case EC_TOOL: return SL_TOOL;
    case EC_MARK: return SL_MARK;
    case EC_MEASURE: return SL_MEASURE;
    default: return 0;
    }
}
