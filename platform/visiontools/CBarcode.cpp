// Settings of the CBarcode tool base.
#include "CBarcode.h"

CBarcode::CBarcode(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    if (subclassType == 1127)
        m_params.AddChoice("symbology", "码制", {"自动", "QR码", "Data Matrix", "PDF417"}, 0);
    else
        m_params.AddChoice("symbology", "码制", {"自动", "Code 128", "Code 39", "EAN-13", "UPC-A", "交叉25码"}, 0);
    m_params.AddInt("count", "条码数量", 1, 16, 1);
    m_params.AddText("expected", "期望内容", "");
    m_params.AddInt("timeout_ms", "超时(ms)", 10, 5000, 200);
}
