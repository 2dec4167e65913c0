// Settings of the CBlobExtractor tool base.
#include "CBlobExtractor.h"

CBlobExtractor::CBlobExtractor(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("threshold", "二值化阈值", 0, 255, 128);
    m_params.AddChoice("polarity", "物体", {"暗于背景", "亮于背景"}, 0);
    m_params.AddInt("min_area", "最小面积", 0, 100000000, 20);
    m_params.AddInt("max_area", "最大面积", 0, 100000000, 100000000);
    m_params.AddInt("min_count", "最少数量", 0, 10000, 1);
    m_params.AddInt("max_count", "最多数量", 0, 10000, 10000);
}

__zk_box_2d_ CBlobExtractor::BoundBox(int index) const
{
    if (index < 0 || index >= GetBlobCount())
        return {};
    return m_blobs[static_cast<std::size_t>(index)];
}
