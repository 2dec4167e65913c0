// The colour blob tool: objects whose hue, saturation and value lie in the set range.
#include "CColorBlob.h"

#include "ToolPixels.h"

#include <opencv2/imgproc.hpp>

// Hue limits are in degrees, matching the float HSV conversion below; saturation_min and value_min
// are on the 0..255 scale and are divided by 255 before comparing.
CColorBlob::CColorBlob(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("hue_min", "色调下限", 0, 359, 0);
    m_params.AddInt("hue_max", "色调上限", 0, 359, 30);
    m_params.AddInt("saturation_min", "饱和度下限", 0, 255, 60);
    m_params.AddInt("value_min", "亮度下限", 0, 255, 40);
    m_params.AddInt("min_area", "最小面积", 0, 100000000, 20);
    DeclareBlobReadings(&m_result);
}

bool CColorBlob::InspectShot(int* code)
{
    // Both lists are emptied first, so a failed cut leaves GetBlobCount at zero rather than the
    // previous shot's objects.
    m_blobs.clear();
    m_centres.clear();
    AreaPixels area;
    if ((*code = CutArea(*this, m_shot, true, &area)) != kToolOk)
        return false;
    cv::Mat bgr, hsv;
    // Converting to 0..1 floats makes cvtColor give hue as 0..360 degrees instead of the halved
    // 0..180 used for 8-bit images.
    area.pixels.convertTo(bgr, CV_32F, 1.0 / 255.0);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);  // H in degrees, S and V in 0..1
    const double h0 = ParamValue("hue_min"), h1 = ParamValue("hue_max");
    const double s0 = ParamValue("saturation_min", 60) / 255.0, v0 = ParamValue("value_min", 40) / 255.0;
    cv::Mat objects(hsv.size(), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < hsv.rows; ++y) {
        const auto* p = hsv.ptr<cv::Vec3f>(y);
        auto* o = objects.ptr<std::uint8_t>(y);
        for (int x = 0; x < hsv.cols; ++x) {
            const double h = p[x][0];
            // Example: hue_min 330 and hue_max 30 wrap, so hues 350 and 10 pass and 180 fails.
            const bool hueIn = h0 <= h1 ? (h >= h0 && h <= h1) : (h >= h0 || h <= h1);  // a range may wrap past 360
            o[x] = hueIn && p[x][1] >= s0 && p[x][2] >= v0 ? 255 : 0;
        }
    }
    // Pixels outside the area's mask never become objects, whatever their colour.
    objects &= area.mask;
    const auto blobs = FindBlobs(objects, area.origin, GetCurRect(), ParamValue("min_area"), 1e18);
    for (const BlobInfo& b : blobs) {
        m_blobs.push_back(b.turned);
        m_centres.push_back(b.centre);
    }
    WriteBlobReadings(blobs, &m_result);
    // Passes only when at least one object reaches min_area.
    return !blobs.empty();
}

void CColorBlob::Draw(ZkPainter& painter) const
{
    CVisionTool<CAreaCal>::Draw(painter);
    DrawBlobBoxes(painter, GetCurRect(), m_blobs);
}

__zk_box_2d_ CColorBlob::BoundBox(int index) const
{
    if (index < 0 || index >= GetBlobCount())
        return {};
    return m_blobs[static_cast<std::size_t>(index)];
}
