// Settings of the CColorBlob tool base.
#include "CColorBlob.h"

CColorBlob::CColorBlob(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddInt("hue_min", "色调下限", 0, 359, 0);
    m_params.AddInt("hue_max", "色调上限", 0, 359, 30);
    m_params.AddInt("saturation_min", "饱和度下限", 0, 255, 60);
    m_params.AddInt("value_min", "亮度下限", 0, 255, 40);
    m_params.AddInt("min_area", "最小面积", 0, 100000000, 20);
}

__zk_box_2d_ CColorBlob::BoundBox(int index) const
{
    if (index < 0 || index >= GetBlobCount())
        return {};
    return m_blobs[static_cast<std::size_t>(index)];
}
