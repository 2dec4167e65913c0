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
    if (!(style & ZGS_SHOW_VALUE) || text.empty())
        return;
    const __zk_rect r = gauge.GetCurRect();
    painter.DrawText(r.right + 4 * painter.PixelSize(), r.bottom, text, gauge.GetTextColor(), gauge.GetFontSize(),
                     ZTA_BOTTOMLEFT);
}

}  // namespace gauge_detail
