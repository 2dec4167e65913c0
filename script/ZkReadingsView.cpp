// Maps the canvas reading types (int, real, text, point) onto the engine's reading types.
#include "ZkReadingsView.h"

#include "ZkReadings.h"

#include <cmath>

int ZkReadingsView::Count() const { return m_record ? m_record->Count() : 0; }

std::string ZkReadingsView::Tag(int k) const
{
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    return r ? r->tag : std::string();
}

ReadingType ZkReadingsView::Type(int k) const
{
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    switch (r ? r->type : ZRD_REAL) {
    case ZRD_INT: return ReadingType::Int32;
    case ZRD_TEXT: return ReadingType::Text;
    case ZRD_POINT: return ReadingType::Point;
    default: return ReadingType::Real;
    }
}

int ZkReadingsView::ElementCount(int k) const
{
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    if (!r) return 0;
    if (r->type == ZRD_TEXT) return static_cast<int>(r->texts.size());
    if (r->type == ZRD_POINT) return static_cast<int>(r->numbers.size() / 2);
    return static_cast<int>(r->numbers.size());
}

ReadingElement ZkReadingsView::Element(int k, int j) const
{
    ReadingElement e;
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    if (!r || j < 0 || j >= ElementCount(k)) return e;
    const auto at = static_cast<std::size_t>(j);
    switch (r->type) {
    case ZRD_TEXT: e.text = r->texts[at]; break;
    case ZRD_POINT: e.values = {r->numbers[2 * at], r->numbers[2 * at + 1], 0.0, 0.0}; break;
    case ZRD_INT: {
        const double v = r->numbers[at];
        e.integer = std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<std::int64_t>(v) : 0;
        break;
    }
    default: e.values[0] = r->numbers[at]; break;
    }
    return e;
}
