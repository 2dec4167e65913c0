// The taught model's copies and its body stream.
#include "ToolModel.h"

#include "CDiskHelper.h"
#include "ZkImage.h"
#include "ZkImageCv.h"
#include "ZkStream.h"

#include <cmath>

namespace {

constexpr int kModelMark = 0x4C444D54;  // "TMDL": a model follows
constexpr int kMaxImages = 64;
constexpr int kMaxNumbers = 1 << 20;
constexpr int kMaxSide = 8192;

bool WriteImage(ZkStream* stream, const cv::Mat& m)
{
    // Each slot starts with a 1 or 0 presence flag, so empty slots keep their place in the list.
    if (!CDiskHelper::Write(stream, m.empty() ? 0 : 1))
        return false;
    if (m.empty())
        return true;  // a slot not taught yet
    // Three-channel images are written as colour, and every other type as grey.
    ZkImage image = zkCreateImage(m.channels() == 3 ? RIT_RGB : RIT_GRAY, m.cols, m.rows);
    if (!image)
        return false;
    m.copyTo(zkiAsMat(image));
    const bool ok = CDiskHelper::EncodeImage(stream, image, 0) != 0;
    zkDestroyImage(image);
    return ok;
}

bool ReadImage(ZkStream* stream, cv::Mat* out)
{
    int present = 0;
    if (!CDiskHelper::Read(stream, &present) || (present != 0 && present != 1))
        return false;
    if (!present)
        return true;
    // DecodeImage is handed a 1 by 1 grey image to fill; its type and size are checked after
    // decoding.
    ZkImage image = zkCreateImage(RIT_GRAY, 1, 1);
    bool ok = image && CDiskHelper::DecodeImage(stream, image) != 0;
    if (ok) {
        const int type = zkiGetImageType(image);
        ok = (type == RIT_GRAY || type == RIT_RGB) && zkiGetWidth(image) <= kMaxSide && zkiGetHeight(image) <= kMaxSide;
        if (ok)
            *out = zkiAsMat(image).clone();
    }
    zkDestroyImage(image);
    return ok;
}

}  // namespace

ToolModel::ToolModel(const ToolModel& other) : numbers(other.numbers), m_generation(other.m_generation)
{
    for (const cv::Mat& m : other.images)
        images.push_back(m.clone());
}

ToolModel& ToolModel::operator=(const ToolModel& other)
{
    if (this != &other) {
        ToolModel copy(other);
        images = std::move(copy.images);
        numbers = std::move(copy.numbers);
        // The generation is bumped rather than copied, so caches keyed on this model's old
        // generation go stale even when the source's number matches.
        ++m_generation;
    }
    return *this;
}

void ToolModel::Clear()
{
    images.clear();
    numbers.clear();
    Touch();
}

int ToolModel::Serialize(ZkStream* stream, int read)
{
    if (!read) {
        if (!CDiskHelper::Write(stream, kModelMark) || !CDiskHelper::Write(stream, int(images.size())) ||
            !CDiskHelper::Write(stream, int(numbers.size())))
            return 0;
        for (const cv::Mat& m : images) {
            if (!WriteImage(stream, m))
                return 0;
        }
        for (double v : numbers) {
            if (!CDiskHelper::Write(stream, v))
                return 0;
        }
        return 1;
    }
    // Cleared first, so any failure below returns 0 with an empty model; images and numbers are
    // only assigned after everything has been read.
    Clear();
    unsigned char next = 0;
    // A stream whose next byte is not 'I' is read as holding no model, and the read still
    // succeeds.
    if (!stream || !stream->PeekBytes(&next, 1) || next != 'I')
        return 1;  // an older body without a model: not learned
    int mark = 0, imageCount = 0, numberCount = 0;
    // The counts are bounded, and the number count is checked against the bytes left, before
    // anything is allocated, so a damaged count cannot demand a huge vector.
    if (!CDiskHelper::Read(stream, &mark) || mark != kModelMark || !CDiskHelper::Read(stream, &imageCount) ||
        !CDiskHelper::Read(stream, &numberCount) || imageCount < 0 || imageCount > kMaxImages || numberCount < 0 ||
        numberCount > kMaxNumbers || std::uint64_t(numberCount) * 9 > stream->Remaining())
        return 0;
    std::vector<cv::Mat> readImages(static_cast<std::size_t>(imageCount));
    for (cv::Mat& m : readImages) {
        if (!ReadImage(stream, &m))
            return 0;
    }
    std::vector<double> readNumbers(static_cast<std::size_t>(numberCount));
    for (double& v : readNumbers) {
        // A NaN or infinite number rejects the whole model.
        if (!CDiskHelper::Read(stream, &v) || !std::isfinite(v))
            return 0;
    }
    images = std::move(readImages);
    numbers = std::move(readNumbers);
    Touch();
    return 1;
}
