// Readings rows, their value texts and the readings export file.
#include "ReadingTable.h"

#include "CUCObj.h"
#include "CWindowDelegate.h"
#include "CanvasObjectHelpers.h"
#include "NumberText.h"
#include "TextFileWriter.h"
#include "ZkReadings.h"

#include <QDateTime>

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

// Every real goes through the "%f" format, so the coordinates of points, lines, rectangles and
// ellipses print the same way as reals.
QString Real(double value) { return QString::fromStdString(NumberText::FormatDouble("%f", value)); }

QString Floats(const unsigned char* bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        float f = 0.0f;
        // Copied byte by byte, so the floats need no alignment in the buffer; all count floats
        // must lie within it.
        std::memcpy(&f, bytes + i * sizeof(float), sizeof f);
        parts << Real(f);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString ElementText(int type, const unsigned char* bytes)
{
    std::int32_t i32[2];
    // The first eight bytes are read as two 32-bit integers for the integer and size cases; the
    // caller's buffer always holds at least that much.
    std::memcpy(i32, bytes, sizeof i32);
    switch (type) {
    case ZRD_INT: return QString::number(i32[0]);
    case ZRD_INT64: {
        std::int64_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return QString::number(v);
    }
    case ZRD_REAL: {
        double v = 0.0;
        std::memcpy(&v, bytes, sizeof v);
        return Real(v);
    }
    // The buffer was zeroed and its last byte kept out of the copy, so the text always ends within
    // it.
    case ZRD_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(bytes));
    // A colour prints its first three bytes, for example (255,0,128).
    case ZRD_COLOR: return QStringLiteral("(%1,%2,%3)").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]);
    case ZRD_SIZE: return QStringLiteral("(%1,%2)").arg(i32[0]).arg(i32[1]);
    case ZRD_POINT: return Floats(bytes, 2);
    case ZRD_LINE:
    case ZRD_RECT:
    case ZRD_ELLIPSE: return Floats(bytes, 4);
    default: return QString();
    }
}

// The objects that carry readings, in display order.
template <typename Visit>
void ForEachReadingObject(CWindowDelegate* view, Visit visit)
{
    const int count = view->GetUCCount(0);
    for (int i = 0; i < count; ++i) {
        CUCObj* object = view->GetUCAt(i, 0);
        // Objects that are not measuring elements carry no rows; a measuring element without a
        // result stops a debug build and is skipped when asserts are off.
        if (!IsMeasuringElement(object))
            continue;
        const ZkReadings* record = object->GetResult();
        assert(record);
        if (record)
            visit(object, record);
    }
}

}  // namespace

QString ReadingTypeName(int type)
{
    static const char* const kNames[] = {"整数", "大整数", "实数", "字符串", "颜色", "尺寸", "点", "线", "矩形", "椭圆"};
    // The ten names are indexed directly by type; any type outside 0 to 9 gets the unknown name.
    return type >= 0 && type <= 9 ? QString::fromUtf8(kNames[type]) : QStringLiteral("未知");
}

QString ReadingValueText(const ZkReadings* record, int index)
{
    const void* attach = zrdGetAttach(record, index);
    // The attachment's first int is a marker; 2 marks the reading as ignored, and its elements are
    // then not read.
    if (attach) {
        int marker = 0;
        std::memcpy(&marker, attach, sizeof marker);
        if (marker == 2)
            return QStringLiteral("忽略");
    }
    const int type = zrdGetType(record, index);
    QString text;
    unsigned char buffer[1025];
    for (int j = 0; j < zrdGetElemCount(record, index); ++j) {
        std::memset(buffer, 0, sizeof buffer);
        zrdGetElemValue(record, index, j, buffer, sizeof buffer - 1);  // the last byte ends a text
        // Each element gets its separator, so two integers 3 and 5 give "3, 5, ", and a reading
        // with no elements gives an empty text.
        text += ElementText(type, buffer) + QStringLiteral(", ");
    }
    return text;
}

void ReadingTable::BindView(CWindowDelegate* view)
{
    // The old rows are dropped before the new view is read, so a null view leaves the table empty.
    m_view = view;
    m_rows.clear();
    if (m_view) {
        BuildRows();
        UpdateValues();
    }
}

void ReadingTable::Refresh()
{
    m_rows.clear();
    BuildRows();
    UpdateValues();
}

void ReadingTable::ClearView()
{
    m_view = nullptr;
    m_rows.clear();
}

void ReadingTable::BuildRows()
{
    if (!m_view)
        return;
    m_view->LockUI();
    ForEachReadingObject(m_view, [this](CUCObj* object, const ZkReadings* record) {
        // One row per reading of each object, with the value "0" until UpdateValues fills it.
        for (int k = 0; k < zrdGetCount(record); ++k) {
            const char* tag = zrdGetTag(record, k);
            assert(tag && zrdGetType(record, k) >= 0);
            m_rows.push_back({QString::fromStdString(object->GetCaption()), QString::fromUtf8(tag ? tag : ""),
                              QStringLiteral("0"), ReadingTypeName(zrdGetType(record, k))});
        }
    });
    m_view->UnlockUI();
}

void ReadingTable::UpdateValues()
{
    if (!m_view)
        return;
    m_view->LockUI();
    std::size_t row = 0;
    ForEachReadingObject(m_view, [this, &row](CUCObj*, const ZkReadings* record) {
        // Walks the objects in the same order as BuildRows; the row bound stops writes past the
        // table when readings were added since, and rows past the current readings keep their old
        // values.
        for (int k = 0; k < zrdGetCount(record) && row < m_rows.size(); ++k, ++row)
            m_rows[row].value = ReadingValueText(record, k);
    });
    m_view->UnlockUI();
}

bool ExportReadings(const QString& path, const std::vector<ReadingRow>& rows, const QDateTime& now)
{
    // The header is a line of 57 hashes, the title, the date line, the hashes again, then the
    // column captions joined by double tabs.
    const QString hashes(57, QLatin1Char('#'));
    const QString tabs = QStringLiteral("\t\t");
    QStringList lines{hashes, QStringLiteral("# Quelmark(又名Velto)控件读数输出"),
                      QStringLiteral("#导出日期: ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), hashes,
                      QStringLiteral("控件") + tabs + QStringLiteral("读数名") + tabs + QStringLiteral("读数值") + tabs};
    for (const ReadingRow& r : rows)
        lines << r.caption + tabs + r.tag + tabs + r.value;
    return WriteGbkLines(path, lines);
}
