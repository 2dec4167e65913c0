// The eight scorers one window at a time: integer counts, and single-precision sums kept in the order a
// pixel walk adds them. The many-window paths are in MatchScorer_Many.cpp.
#include "MatchScorer.h"

#include "ByteSums.h"
#include "DotStretches.h"
#include "DotSums.h"
#include "ExactSumChunks.h"
#include "PairRows.h"
#include "ProductWalk.h"
#include "SadRows.h"
#include "ScoreTerms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tremova {

namespace {

// From this many pixels -4's lone windows walk by binades: below it most runs of a window the flood leaves
// open add exactly, and walking the few after 2^24 costs less than the binades' set-up (photographs, run by
// run against by binades: 0.37 against 0.51 us a 32 x 32 window, 3.2 against 1.9 us a 64 x 64 one).
constexpr int kBinadeWalkPixels = 32 * 32 + 1;

}  // namespace

MatchScorer::MatchScorer(const ZkImageData& image, const ZkImageData& templ, ZkImage mask, int method,
                         Windows windows)
    : m_image(image.imageData), m_imageStride(image.widthStep), m_method(method), m_level(ActiveVectorLevel()),
      m_cellsPerRow(image.width - templ.width + 1), m_imageHeight(image.height), m_templWidth(templ.width)
{
    m_templ.reserve(static_cast<std::size_t>(templ.width) * static_cast<std::size_t>(templ.height));
    for (int r = 0; r < templ.height; ++r) {
        const unsigned char* trow = templ.imageData + static_cast<std::ptrdiff_t>(r) * templ.widthStep;
        const unsigned char* mrow =
            mask ? mask->imageData + static_cast<std::ptrdiff_t>(r) * mask->widthStep : nullptr;
        int c = 0;
        while (c < templ.width) {
            if (mrow && !mrow[c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < templ.width && (!mrow || mrow[c])) {
                ++c;
            }
            m_runs.push_back({static_cast<std::ptrdiff_t>(r) * m_imageStride + start,
                              static_cast<int>(m_templ.size()), c - start});
            m_templ.insert(m_templ.end(), trow + start, trow + c);
        }
    }
    m_count = static_cast<int>(m_templ.size());
    m_walkAllowance = CrossAllowance(m_count, Gamma(m_count - 1.0), 0.0f);
    m_pairsRuns = PairsRuns(m_runs.data(), static_cast<int>(m_runs.size()));
    for (const Run& run : m_runs) {
        m_pieces += (run.length + 63) / 64;
    }
    m_fullRows = static_cast<int>(m_runs.size()) == templ.height &&
                 std::all_of(m_runs.begin(), m_runs.end(), [&](const Run& run) { return run.length == templ.width; });
    if (method == 3 || method == 4 || method == -4) {
        m_templFloat.assign(m_templ.begin(), m_templ.end());
        m_templ16.assign(m_templ.begin(), m_templ.end());
        m_dot = (method == 3 || method == 4) && DotSumsAvailable();
        m_shifted.resize(m_templ.size());
        for (std::size_t k = 0; k < m_templ.size(); ++k) {
            const std::uint8_t t = m_templ[k];
            m_shifted[k] = static_cast<std::int8_t>(static_cast<int>(t) - 128);
            m_sumTemplSq += static_cast<std::int64_t>(t) * t;
        }
        // Method 3's dense flood rows take the chunk sums where the template is wider than 64: at 64 and below
        // the stretch passes cost about as much a window (4 gains nothing: its block moments leave it few).
        if (method == 3 && m_dot && m_fullRows && templ.width > 64 && templ.width <= 128) {
            // Each row's bytes copied whole: the dot-product processors keep words little-endian, byte b of a
            // group in bits 8 b.
            const int groups = ChunkGroups(templ.width);
            m_chunkTempl.assign(static_cast<std::size_t>(groups) * static_cast<std::size_t>(templ.height), 0);
            for (int r = 0; r < templ.height; ++r) {
                std::memcpy(m_chunkTempl.data() + static_cast<std::ptrdiff_t>(r) * groups,
                            m_shifted.data() + static_cast<std::ptrdiff_t>(r) * templ.width,
                            static_cast<std::size_t>(templ.width));
            }
        }
    }

    if ((method == 1 || method == -1) && windows == Windows::Many && m_count > 0 && PackedXor::Usable(m_level)) {
        m_packed = std::make_shared<const PackedXor>(image, templ, mask, m_level);
    }
    if ((method == 2 || method == -2) && windows == Windows::Many && m_count > 0) {
        auto rows = std::make_shared<const SadRows>(image, templ, mask, m_level);
        if (rows->Usable()) {
            m_sadRows = std::move(rows);
        }
    }

    const std::uint8_t* t = m_templ.data();
    if (method == 5 || method == -5) {
        // Each partial sum of the bytes is exact below 2^24: their integer total gives the same float.
        const float sum = AddIntegerTerms(0.0f, t, t, m_count, [](std::uint8_t v, unsigned char) {
            return static_cast<std::uint32_t>(v);
        });
        const float mean = m_count > 0 ? sum / static_cast<float>(m_count) : 0.0f;
        m_centred.resize(m_templ.size());
        float* const centred = m_centred.data();
        for (int k = 0; k < m_count; ++k) {
            centred[k] = static_cast<float>(t[k]) - mean;
        }
        // Only -5 divides by the squares; their float sum is one chain of additions, which 5 need not wait on.
        if (method == -5) {
            for (int k = 0; k < m_count; ++k) {
                m_sumCentredSq += centred[k] * centred[k];
            }
        }
    } else if (method == -4) {
        m_sumTemplSqFloat = AddIntegerTerms(0.0f, t, t, m_count, Product{});
        m_walksPairs = PairRows::Pays(m_count, m_imageStride * m_imageHeight) && PairRows::Usable(m_level);
    } else if (method == -3) {
        std::uint64_t sum = 0;  // integer sums below 2^53 are exact in double
        for (int k = 0; k < m_count; ++k) {
            sum += Product{}(t[k], t[k]);
        }
        m_sumTemplSqDouble = static_cast<double>(sum);
    }
}

const unsigned char* MatchScorer::Window(int x, int y) const
{
    return m_image + static_cast<std::ptrdiff_t>(y) * m_imageStride + x;
}

std::uint32_t MatchScorer::ScoreInt(int x, int y) const
{
    const unsigned char* window = Window(x, y);
    return (m_method == 1 || m_method == -1) ? Xor(window) : Sad(window);
}

float MatchScorer::ScoreFloat(int x, int y) const
{
    const unsigned char* window = Window(x, y);
    switch (m_method) {
    case 1:
    case -1:
        return static_cast<float>(Xor(window));
    case 2:
    case -2:
        return static_cast<float>(Sad(window));
    case 3:
        return Ssd(window);
    case -3:
        return SsdNormalised(window);
    case 4:
        return Cross(window);
    case -4:
        return CrossNormalised(window);
    case 5:
        return Covariance(window);
    case -5:
        return Correlation(window);
    default:
        return 0.0f;
    }
}

double MatchScorer::ScoreDouble(int x, int y) const
{
    const int m = m_method;
    if (m == 1 || m == -1 || m == 2 || m == -2) {
        return static_cast<double>(ScoreInt(x, y));
    }
    return static_cast<double>(ScoreFloat(x, y));
}

// Integer counts are exact in any order: each run's bytes are summed by the widest instructions.
std::uint32_t MatchScorer::Xor(const unsigned char* window) const
{
    return ByteSums(true, m_templ.data(), window, m_runs.data(), static_cast<int>(m_runs.size()), m_level);
}

std::uint32_t MatchScorer::Sad(const unsigned char* window) const
{
    return ByteSums(false, m_templ.data(), window, m_runs.data(), static_cast<int>(m_runs.size()), m_level);
}

float MatchScorer::Ssd(const unsigned char* window) const
{
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        sum = AddIntegerTerms(sum, m_templ.data() + run.templateStart, window + run.imageOffset, run.length,
                              SqDiff{});
    }
    return sum;
}

float MatchScorer::SsdNormalised(const unsigned char* window) const
{
    std::uint64_t sumSqDiff = 0;  // the double sums of integers are exact, so integers give the same
    std::uint64_t sumImageSq = 0;
    constexpr int kPiece = 65536;  // pieces whose sums of terms up to 65025 fit 32 bits
    for (const Run& run : m_runs) {
        for (int start = 0; start < run.length; start += kPiece) {
            const int n = run.length - start < kPiece ? run.length - start : kPiece;
            const std::uint8_t* t = m_templ.data() + run.templateStart + start;
            const unsigned char* p = window + run.imageOffset + start;
            std::uint32_t sqDiff = 0;
            std::uint32_t imageSq = 0;
            for (int k = 0; k < n; ++k) {
                sqDiff += SqDiff{}(t[k], p[k]);
                imageSq += ImageSq{}(t[k], p[k]);
            }
            sumSqDiff += sqDiff;
            sumImageSq += imageSq;
        }
    }
    const double root = std::sqrt(static_cast<double>(sumImageSq) * m_sumTemplSqDouble);
    if (root <= static_cast<double>(1e-9f)) {
        return -1.0f;
    }
    return static_cast<float>(static_cast<double>(sumSqDiff) / root);
}

bool MatchScorer::WalksByBinades() const
{
    return m_level == VectorLevel::Avx512 && ProductWalk::Usable();
}

bool MatchScorer::BoundsByWalk() const
{
    return m_method == 4 && m_dot && WalksByBinades() && ProductWalk::Bounds();
}

float MatchScorer::Cross(const unsigned char* window) const
{
    if (WalksByBinades()) {
        return ProductWalk::Sum(m_templ.data(), window, m_runs.data(), static_cast<int>(m_runs.size()));
    }
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        sum = AddIntegerTerms(sum, m_templ.data() + run.templateStart, window + run.imageOffset, run.length,
                              Product{});
    }
    return sum;
}

float MatchScorer::CrossNormalised(const unsigned char* window) const
{
    if (WalksByBinades() && m_count >= kBinadeWalkPixels) {
        // The squares' walk is the products' walk against the window's own pixels laid out as the template.
        thread_local std::vector<std::uint8_t> own;  // a lone window's copy, kept for the thread's next one
        own.resize(m_templ.size());
        for (const Run& run : m_runs) {
            std::memcpy(own.data() + run.templateStart, window + run.imageOffset, static_cast<std::size_t>(run.length));
        }
        const int runCount = static_cast<int>(m_runs.size());
        return FinishScore(ProductWalk::Sum(m_templ.data(), window, m_runs.data(), runCount),
                           ProductWalk::Sum(own.data(), window, m_runs.data(), runCount));
    }
    float sumImageSq = 0.0f;
    float sumProduct = 0.0f;
    for (const Run& run : m_runs) {
        const std::uint8_t* t = m_templ.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        sumImageSq = AddIntegerTerms(sumImageSq, t, p, run.length, ImageSq{});
        sumProduct = AddIntegerTerms(sumProduct, t, p, run.length, Product{});
    }
    return FinishScore(sumProduct, sumImageSq);
}

// The mean's sum as AddIntegerTerms forms it, with the exact integer part summed 16 bytes at a time.
float MatchScorer::WindowMean(const unsigned char* window) const
{
    if (static_cast<std::uint64_t>(m_count) * 255 < kExactFloatLimit) {
        std::uint32_t exact = 0;  // no partial sum can round: one integer sum is the float sum
        for (const Run& run : m_runs) {
            exact += SumBytes(window + run.imageOffset, run.length);
        }
        return static_cast<float>(exact) / static_cast<float>(m_count);
    }
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        const unsigned char* p = window + run.imageOffset;
        if (sum < static_cast<float>(kExactFloatLimit) && run.length <= kExactRunLimit) {
            const std::uint32_t exact = SumBytes(p, run.length);
            if (static_cast<std::uint64_t>(sum) + exact < kExactFloatLimit) {
                sum += static_cast<float>(exact);
                continue;
            }
        }
        for (int k = 0; k < run.length; ++k) {
            sum += static_cast<float>(p[k]);
        }
    }
    return sum / static_cast<float>(m_count);
}

float MatchScorer::Covariance(const unsigned char* window) const
{
    if (m_count == 0) {
        return 0.0f;
    }
    const float mean = WindowMean(window);
    float sum = 0.0f;
    for (const Run& run : m_runs) {
        const float* e = m_centred.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            const float d = static_cast<float>(p[k]) - mean;
            sum += d * e[k];
        }
    }
    return sum;
}

float MatchScorer::Correlation(const unsigned char* window) const
{
    if (m_count == 0) {
        return 0.0f;
    }
    const float mean = WindowMean(window);
    float sumDd = 0.0f;
    float sumDe = 0.0f;
    for (const Run& run : m_runs) {
        const float* e = m_centred.data() + run.templateStart;
        const unsigned char* p = window + run.imageOffset;
        for (int k = 0; k < run.length; ++k) {
            const float d = static_cast<float>(p[k]) - mean;
            sumDd += d * d;
            sumDe += d * e[k];
        }
    }
    return FinishScore(sumDe, sumDd);
}

// The last step of the single-precision scores from their sums, shared by every path so that all of
// them round alike: first is the sum the score stands on, second the image-side sum of -4 and -5.
float MatchScorer::FinishScore(float first, float second) const
{
    if (m_method == -4) {
        const float root = std::sqrt(second * m_sumTemplSqFloat);
        return static_cast<double>(root) <= 1e-11 ? -1.0f : first / root;
    }
    if (m_method == -5) {
        const float root = std::sqrt(second * m_sumCentredSq);
        return static_cast<double>(root) <= 1e-9 ? 0.0f : first / root;
    }
    return first;
}

}  // namespace tremova
