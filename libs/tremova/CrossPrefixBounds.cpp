// The -4 walk's allowance band by band from the squares at each band's end.
#include "CrossPrefixBounds.h"

#include "PairRows.h"
#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include "Intrinsics.h"
#include "LanePrefix.h"
#endif

namespace tremova {

namespace {

constexpr int kMaxCount = 65536;  // Q below 2^32
constexpr int kBands = 16;        // bands of a template at most: two table reads each
constexpr double kDoubleSlack = CrossAllowance::kDoubleSlack;
constexpr std::int64_t kLimit = static_cast<std::int64_t>(kExactFloatLimit);

#if defined(__x86_64__) || defined(__i386__)

#define TREMOVA_AVX512 __attribute__((target("avx512f")))

// A table row from the one above: sixteen pixels' squares at a time, their running sum across the lanes
// carried from vector to vector. The same integers, modulo 2^32, as the plain loop.
TREMOVA_AVX512 void TableRowAvx512(const unsigned char* pixels, int width, const std::uint32_t* above, std::uint32_t* row)
{
    __m512i carry = _mm512_setzero_si512();
    row[0] = 0;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i i = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x)));
        const __m512i s = CarriedPrefix(_mm512_mullo_epi32(i, i), carry);
        _mm512_storeu_si512(row + x + 1, _mm512_add_epi32(s, _mm512_loadu_si512(above + x + 1)));
    }
    std::uint32_t running = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(carry)));
    for (; x < width; ++x) {
        running += static_cast<std::uint32_t>(pixels[x]) * pixels[x];
        row[x + 1] = above[x + 1] + running;
    }
}

// Exponent() and Power(e - 24) of eight lanes.
TREMOVA_AVX512 inline __m512i Exponents(__m512d v)
{
    return _mm512_sub_epi64(_mm512_and_si512(_mm512_srli_epi64(_mm512_castpd_si512(v), 52), _mm512_set1_epi64(0x7ff)),
                            _mm512_set1_epi64(1023));
}

TREMOVA_AVX512 inline __m512d Steps(__m512i e)
{
    return _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_add_epi64(e, _mm512_set1_epi64(1023 - 24)), 52));
}

#endif

}  // namespace

thread_local std::vector<std::uint32_t> CrossPrefixBounds::s_keptTables[CrossPrefixBounds::kKeptTiles];

CrossPrefixBounds::CrossPrefixBounds(const ZkImageData& image, const MatchScorer& scorer, int method)
{
    const std::vector<TemplateRun>& runs = scorer.Runs();
    if (method != -4 || !scorer.WholeTemplate() || runs.size() < 2 || scorer.Count() > kMaxCount ||
        scorer.TemplateSquares() == 0.0f) {
        return;
    }
    m_level = scorer.Level();
    m_image = image.imageData;
    m_stride = image.widthStep;
    m_imageWidth = image.width;
    m_imageHeight = image.height;
    m_height = static_cast<int>(runs.size());
    m_width = runs[0].length;
    const std::vector<std::uint8_t>& t = scorer.Pixels();
    // Bands of whole rows, as many as kBands allows; the last ends with the template.
    const int rowsPerBand = (m_height + kBands - 1) / kBands;
    std::int64_t squares = 0;
    for (int r = 0; r < m_height; ++r) {
        for (int c = 0; c < m_width; ++c) {
            const std::int64_t v = t[static_cast<std::size_t>(r) * m_width + c];
            squares += v * v;
        }
        if ((r + 1) % rowsPerBand == 0 || r + 1 == m_height) {
            const int start = m_bandEnds.empty() ? 0 : m_bandEnds.back();
            m_bandEnds.push_back(r + 1);
            m_bandPixels.push_back(static_cast<double>(r + 1 - start) * m_width);
            m_templSquares.push_back(static_cast<double>(squares));
        }
    }
    m_templFloat = scorer.TemplateSquares();
    m_cross = CrossAllowance(scorer.Count(), Gamma(scorer.Count() - 1.0), m_templFloat);
    m_tileRows = m_height;
    m_tileColumns = 2 * m_width;
    m_tilesAcross = (m_imageWidth - m_width) / m_tileColumns + 1;
    m_asks.assign(static_cast<std::size_t>(m_tilesAcross) * ((m_imageHeight - m_height) / m_tileRows + 1), 0);
    for (int k = 0; k < kKeptTiles; ++k) {
        m_tiles[k].table.swap(s_keptTables[k]);
    }
    m_usable = true;
}

bool CrossPrefixBounds::Pays(const MatchScorer& scorer)
{
    return !(scorer.WalksPairs() && PairRows::WaitsOnLatency());
}

CrossPrefixBounds::~CrossPrefixBounds()
{
    if (m_usable) {
        for (int k = 0; k < kKeptTiles; ++k) {
            m_tiles[k].table.swap(s_keptTables[k]);
        }
    }
}

// The tile holding corner (x, y), made where none of the kept ones is: its table over the image rows and
// columns its corners' windows reach, the first row 0, each row after it the one above plus its image row's
// running squares.
const CrossPrefixBounds::Tile& CrossPrefixBounds::TileAt(int x, int y)
{
    const int tx = x / m_tileColumns;
    const int ty = y / m_tileRows;
    const int id = ty * m_tilesAcross + tx;
    ++m_uses;
    Tile* oldest = &m_tiles[0];
    for (Tile& tile : m_tiles) {
        if (tile.id == id) {
            tile.used = m_uses;
            return tile;
        }
        if (tile.used < oldest->used) {
            oldest = &tile;
        }
    }
    Tile& tile = *oldest;
    tile.id = id;
    tile.used = m_uses;
    tile.x = tx * m_tileColumns;
    tile.y = ty * m_tileRows;
    const int columns = std::min(m_tileColumns + m_width - 1, m_imageWidth - tile.x);
    const int rows = std::min(m_tileRows + m_height - 1, m_imageHeight - tile.y);
    tile.width = columns + 1;
    const std::size_t width = static_cast<std::size_t>(tile.width);
    tile.table.resize(static_cast<std::size_t>(rows + 1) * width);
    std::uint32_t* table = tile.table.data();
    std::fill(table, table + width, 0u);
    for (int r = 1; r <= rows; ++r) {
        const unsigned char* pixels = m_image + static_cast<std::ptrdiff_t>(tile.y + r - 1) * m_stride + tile.x;
        const std::uint32_t* above = table + (r - 1) * width;
        std::uint32_t* row = table + r * width;
#if defined(__x86_64__) || defined(__i386__)
        if (m_level == VectorLevel::Avx512) {
            TableRowAvx512(pixels, columns, above, row);
            continue;
        }
#endif
        std::uint32_t running = 0;
        row[0] = 0;
        for (int c = 0; c < columns; ++c) {
            running += static_cast<std::uint32_t>(pixels[c]) * pixels[c];
            row[c + 1] = above[c + 1] + running;
        }
    }
    return tile;
}

// Per band, its pixels times the rounding step of the binade its sum's bound ends in. Every term is an exact
// integer times a power of two, so the totals are exact and any order of them gives the same bits.
void CrossPrefixBounds::Bound(Position position, std::int64_t products, std::int64_t squares, float* lo, float* hi)
{
    if (products < kLimit && squares < kLimit) {
        const float root = std::sqrt(static_cast<float>(squares) * m_templFloat);
        *lo = *hi = static_cast<double>(root) <= 1e-11 ? -1.0f : static_cast<float>(products) / root;
        return;
    }
    const Tile& tile = TileAt(position.x, position.y);
    const std::size_t width = static_cast<std::size_t>(tile.width);
    const std::uint32_t* top =
        tile.table.data() + static_cast<std::size_t>(position.y - tile.y) * width + (position.x - tile.x);
    const std::uint32_t base = top[m_width] - top[0];
    const double walkUp = m_cross.walkUp;
    const double rootUp = walkUp * walkUp * (1.0 + kDoubleSlack);
    const int productsCap = Exponent(static_cast<double>(products) * walkUp);
    double p = 0.0;
    double q = 0.0;
    for (std::size_t b = 0; b < m_bandEnds.size(); ++b) {
        const std::uint32_t* end = top + static_cast<std::size_t>(m_bandEnds[b]) * width;
        const double bandSquares = static_cast<double>(end[m_width] - end[0] - base);
        const int squaresExponent = Exponent(bandSquares * walkUp);
        // sqrt(T_b Q_b) lifted lies in the binade of half the exponent of its square, rounded down.
        const int productsExponent = std::min(productsCap, Exponent(m_templSquares[b] * bandSquares * rootUp) >> 1);
        if (productsExponent >= 24) {
            p += m_bandPixels[b] * Power(productsExponent - 24);
        }
        if (squaresExponent >= 24) {
            q += m_bandPixels[b] * Power(squaresExponent - 24);
        }
    }
    const double productsOff = products < kLimit ? 0.0 : std::min(p, m_cross.Of(products));
    const double squaresOff = squares < kLimit ? 0.0 : std::min(q, m_cross.Of(squares));
    double low = 0.0;
    double high = 0.0;
    m_cross.Bounds(products, squares, productsOff, squaresOff, &low, &high);
    *lo = FloatBelow(low);
    *hi = FloatAbove(high);
}

#if defined(__x86_64__) || defined(__i386__)

// Bound() of eight windows (none with both sums below 2^24), the same steps in double lanes; the outward
// roundings to float by the conversions' own directed rounding, as FloatBelow and FloatAbove give for
// these positive values.
__attribute__((target("avx512f"))) void
CrossPrefixBounds::BoundAvx512(const Tile& tile, const std::int64_t* offsets, const std::int64_t* products,
                               const std::int64_t* squares, float* lo, float* hi) const
{
    const std::int64_t width = tile.width;
    const int* table = reinterpret_cast<const int*>(tile.table.data());
    const __m512i corner = _mm512_loadu_si512(offsets);
    const __m512i right = _mm512_set1_epi64(m_width);
    const __m256i base = _mm256_sub_epi32(_mm512_i64gather_epi32(_mm512_add_epi64(corner, right), table, 4),
                                          _mm512_i64gather_epi32(corner, table, 4));
    const __m512i pi = _mm512_loadu_si512(products);
    const __m512i qi = _mm512_loadu_si512(squares);
    // P and Q lie below 2^32: their conversions through 32 bits are exact.
    const __m512d pd = _mm512_cvtepu32_pd(_mm512_cvtepi64_epi32(pi));
    const __m512d qd = _mm512_cvtepu32_pd(_mm512_cvtepi64_epi32(qi));
    const double walkUp = m_cross.walkUp;
    const __m512d rootUp = _mm512_set1_pd(walkUp * walkUp * (1.0 + kDoubleSlack));
    const __m512i cap = Exponents(_mm512_mul_pd(pd, _mm512_set1_pd(walkUp)));
    const __m512i least = _mm512_set1_epi64(24);
    __m512d p = _mm512_setzero_pd();
    __m512d q = _mm512_setzero_pd();
    for (std::size_t b = 0; b < m_bandEnds.size(); ++b) {
        const __m512i end = _mm512_add_epi64(corner, _mm512_set1_epi64(m_bandEnds[b] * width));
        const __m256i bandSquares = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm512_i64gather_epi32(_mm512_add_epi64(end, right), table, 4), _mm512_i64gather_epi32(end, table, 4)),
            base);
        const __m512d sq = _mm512_cvtepu32_pd(bandSquares);
        const __m512i squaresExponent = Exponents(_mm512_mul_pd(sq, _mm512_set1_pd(walkUp)));
        const __m512i productsExponent = _mm512_min_epi64(
            cap, _mm512_srai_epi64(Exponents(_mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(m_templSquares[b]), sq), rootUp)), 1));
        const __m512d pixels = _mm512_set1_pd(m_bandPixels[b]);
        p = _mm512_mask_add_pd(p, _mm512_cmpge_epi64_mask(productsExponent, least), p,
                               _mm512_mul_pd(pixels, Steps(productsExponent)));
        q = _mm512_mask_add_pd(q, _mm512_cmpge_epi64_mask(squaresExponent, least), q,
                               _mm512_mul_pd(pixels, Steps(squaresExponent)));
    }
    const __m512i limit = _mm512_set1_epi64(kLimit);
    const __m512d productsOff =
        _mm512_maskz_mov_pd(static_cast<__mmask8>(~_mm512_cmplt_epi64_mask(pi, limit)), _mm512_min_pd(p, m_cross.Of8(pd)));
    const __m512d squaresOff =
        _mm512_maskz_mov_pd(static_cast<__mmask8>(~_mm512_cmplt_epi64_mask(qi, limit)), _mm512_min_pd(q, m_cross.Of8(qd)));
    __m512d low;
    __m512d high;
    m_cross.BoundsInLanes(pd, qd, productsOff, squaresOff, &low, &high);
    _mm256_storeu_ps(lo, _mm512_cvt_roundpd_ps(low, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    _mm256_storeu_ps(hi, _mm512_cvt_roundpd_ps(high, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
}

#endif

void CrossPrefixBounds::Narrow(const Position* positions, int n, const std::int64_t* products,
                               const std::int64_t* squares, float threshold, float* lo, float* hi)
{
    m_which.clear();
    for (int k = 0; k < n; ++k) {
        // Both sums below 2^24 give the score itself (lo == hi), which never straddles.
        if (hi[k] >= threshold && lo[k] < threshold) {
            const int id = positions[k].y / m_tileRows * m_tilesAcross + positions[k].x / m_tileColumns;
            m_which.push_back({id, k});
            ++m_asks[static_cast<std::size_t>(id)];
        }
    }
    if (m_which.empty()) {
        return;
    }
    // Tile by tile, so that each is made once for the call.
    std::sort(m_which.begin(), m_which.end());
    const std::size_t count = m_which.size();
    m_low.resize(count);
    m_high.resize(count);
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && m_which[j].first == m_which[i].first) {
            ++j;
        }
        std::size_t k = i;
        if (m_asks[static_cast<std::size_t>(m_which[i].first)] < kTileAsks) {
            // Left as they are: the walks of so few cost less than their tile.
            for (; k < j; ++k) {
                const int at = m_which[k].second;
                m_low[k] = lo[at];
                m_high[k] = hi[at];
            }
        }
#if defined(__x86_64__) || defined(__i386__)
        if (k < j && m_level == VectorLevel::Avx512) {
            const Position first = positions[m_which[i].second];
            const Tile& tile = TileAt(first.x, first.y);
            // Eight at a time, the spare lanes of the last eight repeating its first window.
            for (; k < j; k += 8) {
                std::int64_t offsets[8], p[8], q[8];
                float low[8], high[8];
                for (std::size_t c = 0; c < 8; ++c) {
                    const int at = m_which[k + c < j ? k + c : k].second;
                    offsets[c] = static_cast<std::int64_t>(positions[at].y - tile.y) * tile.width + (positions[at].x - tile.x);
                    p[c] = products[at];
                    q[c] = squares[at];
                }
                BoundAvx512(tile, offsets, p, q, low, high);
                for (std::size_t c = 0; c < 8 && k + c < j; ++c) {
                    m_low[k + c] = low[c];
                    m_high[k + c] = high[c];
                }
            }
        }
#endif
        for (; k < j; ++k) {
            const int at = m_which[k].second;
            Bound(positions[at], products[at], squares[at], &m_low[k], &m_high[k]);
        }
        i = j;
    }
    for (std::size_t c = 0; c < count; ++c) {
        const int at = m_which[c].second;
        lo[at] = std::max(lo[at], m_low[c]);
        hi[at] = std::min(hi[at], m_high[c]);
    }
}

}  // namespace tremova
