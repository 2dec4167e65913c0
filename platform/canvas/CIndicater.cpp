// The settings rows every mark shares.
#include "CIndicater.h"

#include "ZkParamInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Settings rows in order: caption, line colour and body colour, at indexes 0 to 2.
constexpr int kRowCount = 3;

// Packs a colour as 0xRRGGBB for the dialog and drops alpha: red 255, green 128, blue 0 gives
// 0xFF8000, which is 16744448.
double Packed(__zk_rgba_ c) { return static_cast<double>(c.red << 16 | c.green << 8 | c.blue); }

__zk_rgba_ Unpacked(double value, std::uint8_t alpha)
{
    // The dialog number is rounded and clamped first, so -5 becomes black and anything above
    // 0xFFFFFF becomes white. The caller passes in the alpha kept from the current colour.
    const auto rgb = static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, static_cast<double>(0xFFFFFF)));
    return zkRgba((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

}  // namespace

int CIndicater::GetParamCount() const { return kRowCount; }

bool CIndicater::GetParamInfo(int index, ZkParamInfo* info) const
{
    if (!info || index < 0 || index >= kRowCount)
        return false;
    *info = ZkParamInfo{};
    switch (index) {
    case 0:
        *info = {"caption", "文字", ZkParamKind::Text, 0.0, 0.0, 0.0, GetCaption(), {}};
        break;
    case 1:
        *info = {"border", "线条颜色", ZkParamKind::Color, 0.0, 0xFFFFFF, Packed(GetBorderColor()), {}, {}};
        break;
    // Index 2 is the body colour, because out-of-range indexes were already turned away above.
    default:
        *info = {"body", "填充颜色", ZkParamKind::Color, 0.0, 0xFFFFFF, Packed(GetBodyColor()), {}, {}};
        break;
    }
    return true;
}

bool CIndicater::SetParamValue(int index, double value, const std::string& text)
{
    switch (index) {
    case 0: SetCaption(text); return true;
    case 1: SetBorderColor(Unpacked(value, GetBorderColor().alpha)); return true;
    case 2: SetBodyColor(Unpacked(value, GetBodyColor().alpha)); return true;
    default: return false;
    }
}
