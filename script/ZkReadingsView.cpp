// Maps the reading record's types 0..9 onto the engine's reading types.
#include "ZkReadingsView.h"

#include "ZkReadings.h"

#include <cmath>

// A null record reads as zero readings.
int ZkReadingsView::Count() const { return m_record ? m_record->Count() : 0; }

std::string ZkReadingsView::Tag(int k) const
{
    // A null record, or no reading at k, gives an empty tag.
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    return r ? r->tag : std::string();
}

ReadingType ZkReadingsView::Type(int k) const
{
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    // A missing reading reads as real. A type number inside ZRD_INT..ZRD_ELLIPSE is cast
    // unchanged; any other number also reads as Real.
    const int type = r ? r->type : ZRD_REAL;
    return type >= ZRD_INT && type <= ZRD_ELLIPSE ? static_cast<ReadingType>(type) : ReadingType::Real;
}

int ZkReadingsView::ElementCount(int k) const { return zrdGetElemCount(m_record, k); }

ReadingElement ZkReadingsView::Element(int k, int j) const
{
    ReadingElement e;
    const ZkReadings::Reading* r = m_record ? m_record->At(k) : nullptr;
    // A missing reading or a j outside the element count gives a default element.
    if (!r || j < 0 || j >= ElementCount(k))
        return e;
    const auto at = static_cast<std::size_t>(j);
    // Text readings fill only the text, never the numbers.
    if (r->type == ZRD_TEXT) {
        e.text = r->texts[at];
        return e;
    }
    // Numbers are stored flat, `per` to an element: with per 3, element j=2 takes numbers[6..8].
    // No more are copied than e.values holds.
    const auto per = static_cast<std::size_t>(zrdNumbersPerElement(r->type));
    for (std::size_t i = 0; i < per && i < e.values.size(); ++i)
        e.values[i] = r->numbers[at * per + i];
    if (r->type == ZRD_INT || r->type == ZRD_INT64) {
        // Integer readings are held as doubles. A non-finite value, or one at or beyond ±9e18,
        // becomes 0, which keeps the cast inside the int64 range.
        const double v = r->numbers[at];
        e.integer = std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<std::int64_t>(v) : 0;
    }
    return e;
}
