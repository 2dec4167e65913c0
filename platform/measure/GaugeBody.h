// Body and drawing helpers the gauge bases share.
#pragma once

#include "CCaliber.h"
#include "CDiskHelper.h"
#include "ZkGaugeCommon.h"
#include "ZkPainter.h"

namespace gauge_detail {

inline int SerializeAppearance(ZkStream* stream, int read, int* style)
{
    return read ? CDiskHelper::Read(stream, style) : CDiskHelper::Write(stream, *style);
}

/// Draws the reading beside the element when its appearance asks for it.
inline void DrawValue(ZkPainter& painter, const CCaliber& gauge, const std::string& text, int style)
{
    if (!(style & ZGS_SHOW_ANY_VALUE) || text.empty())
        return;  // elements stored with the dimension bit alone keep showing their reading
    const __zk_rect r = gauge.GetCurRect();
    const double x = r.right + 4 * painter.PixelSize();
    painter.DrawText(x, r.bottom, text, gauge.GetTextColor(), gauge.GetFontSize(), ZTA_BOTTOMLEFT);
    if (style & ZGS_SHOW_DIMENSION) {  // a dimension line from the element to its reading
        painter.SetPen(gauge.GetTextColor(), 1, ZLT_SOLID);
        painter.DrawLine(r.left, r.bottom + 2 * painter.PixelSize(), x, r.bottom + 2 * painter.PixelSize());
    }
}

}  // namespace gauge_detail
