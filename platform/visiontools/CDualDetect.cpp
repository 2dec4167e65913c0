// Settings of the CDualDetect tool base.
#include "CDualDetect.h"

CDualDetect::CDualDetect(int subclassType) : CVisionTool<CMatchCal>(subclassType)
{
    m_params.AddReal("min_score", "最低得分", 0.0, 1.0, 0.7);
    m_params.AddReal("margin", "判别差值", 0.0, 1.0, 0.1);
}
