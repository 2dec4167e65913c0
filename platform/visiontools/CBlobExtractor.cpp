// The blob extractor: objects darker or lighter than a grey threshold inside the area, within limits.
#include "CBlobExtractor.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

CBlobExtractor::CBlobExtractor(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "二值化阈值", 0, 255, 128);
    m_params.AddChoice("polarity", "物体", {"暗于背景", "亮于背景"}, 0);
    m_params.AddInt("min_area", "最小面积", 0, 100000000, 20);
    m_params.AddInt("max_area", "最大面积", 0, 100000000, 100000000);
    m_params.AddInt("min_count", "最少数量", 0, 10000, 1);
    m_params.AddInt("max_count", "最多数量", 0, 10000, 10000);
    DeclareBlobReadings(&m_result);
}

bool CBlobExtractor::InspectShot(int* code)
{
    m_blobs.clear();
    m_centres.clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    cv::Mat objects;
    // cv::threshold tests value > thresh, so subtracting 0.5 puts "threshold" itself on the light
    // side. With 128, a pixel of 128 is light (128 > 127.5), and dark objects are 127 or below.
    const double threshold = ParamValue("threshold", 128);
    if (ParamInt("polarity") == 0)
        cv::threshold(area.pixels, objects, threshold - 0.5, 255, cv::THRESH_BINARY_INV);
    else
        cv::threshold(area.pixels, objects, threshold - 0.5, 255, cv::THRESH_BINARY);
    // The threshold runs over the whole cut rectangle, so the mask drops pixels outside the area's
    // shape.
    objects &= area.mask;
    // Turned boxes come back relative to GetCurRect(), which is also the rectangle Draw and
    // BoundBox use.
    const auto blobs = FindBlobs(objects, area.origin, GetCurRect(), ParamValue("min_area"), ParamValue("max_area"));
    for (const BlobInfo& b : blobs) {
        m_blobs.push_back(b.turned);
        m_centres.push_back(b.centre);
    }
    WriteBlobReadings(blobs, &m_result);
    const int count = static_cast<int>(blobs.size());
    // Both count limits are inclusive; a "min_count" of 0 lets an area with no objects pass.
    return count >= ParamInt("min_count") && count <= ParamInt("max_count");
}

void CBlobExtractor::Draw(ZkPainter& painter) const
{
    CVisionTool<CAreaCal>::Draw(painter);
    DrawBlobBoxes(painter, GetCurRect(), m_blobs);
}

__zk_box_2d_ CBlobExtractor::BoundBox(int index) const
{
    // A value-initialised box is returned for a negative or too-large index.
    if (index < 0 || index >= GetBlobCount())
        return {};
    return m_blobs[static_cast<std::size_t>(index)];
}
