// The named colours.
#include "NamedColors.h"

// Row 15 is the terminator, with a null name and grey. NamedColorAt never returns it.
const NamedColor NamedColorTable[16] = {
    {"黑色", MakeRgb(0, 0, 0)},
    {"白色", MakeRgb(255, 255, 255)},
    {"灰色", MakeRgb(128, 128, 128)},
    {"蓝色", MakeRgb(0, 0, 255)},
    {"绿色", MakeRgb(0, 255, 0)},
    {"蓝绿", MakeRgb(0, 255, 255)},
    {"红色", MakeRgb(255, 0, 0)},
    {"洋红", MakeRgb(139, 0, 139)},
    {"棕色", MakeRgb(165, 42, 42)},
    {"黄色", MakeRgb(255, 255, 0)},
    {"淡蓝", MakeRgb(128, 128, 255)},
    {"淡绿", MakeRgb(128, 255, 128)},
    {"淡蓝绿", MakeRgb(255, 255, 128)},  // the stored colour, which is not a light cyan
    {"淡红", MakeRgb(255, 128, 128)},
    {"淡洋红", MakeRgb(255, 128, 255)},
    {nullptr, MakeRgb(128, 128, 128)},
};

std::optional<COLORREF> NamedColorAt(int index)
{
    // The bound is kNamedColorCount (15), not the array size (16), so the terminator is excluded.
    // For example, 15 and -1 give nullopt, and 14 gives row 14's colour.
    if (index < 0 || index >= kNamedColorCount)
        return std::nullopt;
    return NamedColorTable[index].color;
}
