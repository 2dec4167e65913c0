// Settings of the CEasyOcr tool base.
#include "CEasyOcr.h"

CEasyOcr::CEasyOcr(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    m_params.AddChoice("charset", "字符集", {"数字", "大写字母", "数字与大写字母", "全部"}, 2);
    m_params.AddInt("char_height", "字符高度", 4, 500, 24);
    m_params.AddText("expected", "期望内容", "");
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.6);
}
