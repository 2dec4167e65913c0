// The code reader: decodes the chosen symbology in the area and checks count and content.
#include "CBarcode.h"

#include "CodeReaders.h"
#include "ToolPixels.h"
#include "ZkPainter.h"

#include <algorithm>

// The order of the choices must match the family arrays in InspectShot, which map the choice index
// to a family.
CBarcode::CBarcode(int subclassType) : CVisionTool<CAreaCal>(subclassType, ZPK_RECT)
{
    // zbar 0.23 decodes no PDF417, so it is not offered
    if (subclassType == 1127)
        m_params.AddChoice("symbology", "码制", {"自动", "QR码", "Data Matrix"}, 0);
    else
        m_params.AddChoice("symbology", "码制", {"自动", "Code 128", "Code 39", "EAN-13", "UPC-A", "交叉25码"}, 0);
    m_params.AddInt("count", "条码数量", 1, 16, 1);
    m_params.AddText("expected", "期望内容", "");
    m_params.AddInt("timeout_ms", "超时(ms)", 10, 5000, 200);
    m_result.Declare("count", ZRD_INT);
    m_result.Declare("text", ZRD_TEXT, true);
    m_result.Declare("symbology", ZRD_TEXT, true);
    m_result.Declare("box", ZRD_RECT, true);
}

bool CBarcode::InspectShot(int* code)
{
    m_boxes.clear();
    AreaPixels area;
    // CutArea fills the pixels, mask and origin of the area; any other status is passed out
    // through `code` and the inspection fails.
    if ((*code = CutArea(*this, m_shot, false, &area)) != kToolOk)
        return false;
    const int choice = ParamInt("symbology");
    CodeFamily family;
    if (GetSubclassType() == 1127) {
        const CodeFamily matrix[] = {CodeFamily::AllMatrix, CodeFamily::Qr, CodeFamily::DataMatrix};
        // The clamp keeps a stored choice outside the list from indexing past the array; it falls
        // back to the nearest end.
        family = matrix[std::clamp(choice, 0, 2)];
    } else {
        const CodeFamily linear[] = {CodeFamily::AllLinear, CodeFamily::Code128, CodeFamily::Code39,
                                     CodeFamily::Ean13,     CodeFamily::UpcA,    CodeFamily::Interleaved25};
        family = linear[std::clamp(choice, 0, 5)];
    }
    // The whitening is done on a copy, so area.pixels is left unchanged.
    cv::Mat pixels = area.pixels.clone();
    pixels.setTo(255, ~area.mask);  // outside the shape reads as white paper
    const auto codes = DecodeCodes(pixels, family, ParamInt("timeout_ms", 200));
    std::vector<std::string> texts, names;
    std::vector<double> boxes;
    const std::string expected = ParamText("expected");
    bool contentOk = true;
    for (const DecodedCode& c : codes) {
        texts.push_back(c.text);
        names.push_back(c.symbology);
        // The decoder's boxes are relative to the cut area; adding its origin gives image pixels,
        // stored as left, top, right, bottom.
        const double x = c.box.x + area.origin.x, y = c.box.y + area.origin.y;
        boxes.insert(boxes.end(), {x, y, x + c.box.width, y + c.box.height});
        m_boxes.push_back({int(x), int(y), int(x + c.box.width), int(y + c.box.height)});
        // An empty "expected" accepts any text; otherwise every decoded code must match it
        // exactly. With no codes contentOk stays true, so the count check decides.
        contentOk = contentOk && (expected.empty() || c.text == expected);
    }
    m_result.SetInt("count", static_cast<int>(codes.size()));
    m_result.SetTexts("text", texts);
    m_result.SetTexts("symbology", names);
    m_result.SetQuads("box", ZRD_RECT, boxes);
    // Reading more codes than "count" still passes.
    return static_cast<int>(codes.size()) >= ParamInt("count", 1) && contentOk;
}

__zk_rgba_ CBarcode::SolidFillColor() const
{
    __zk_rgba_ c = FillColor();
    // Raising alpha to at least 192 leaves at most 63 of 255 opacity; for example, an opaque fill
    // with alpha 0 becomes 192.
    c.alpha = std::max<std::uint8_t>(c.alpha, 192);  // alpha 0 is opaque, 255 clear
    return c;
}

void CBarcode::Draw(ZkPainter& painter) const
{
    // The base draws the area first, then the boxes of the last codes read are outlined in magenta
    // with no fill.
    CVisionTool<CAreaCal>::Draw(painter);
    painter.SetPen(zkRgba(255, 0, 255), 1, 0);
    painter.SetBrush(zkRgba(0, 0, 0), false);
    for (const __zk_rect& r : m_boxes)
        painter.DrawRect(r.left, r.top, r.right, r.bottom);
}
