// Small shared value helpers: task-type names, colour values, plot-window names, element kinds.
#pragma once

#include "ZkTypes.h"

#include <QString>

#include <cstdint>
#include <string>

/// A Windows colour value: red in the low byte, then green, then blue; the top byte 0.
using COLORREF = std::uint32_t;

/// The colour of the low byte of each argument. Thread: any.
constexpr COLORREF MakeRgb(int red, int green, int blue)
{
    return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8)
           | (static_cast<COLORREF>(blue & 0xFF) << 16);
}
constexpr int RedOf(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

/// The same colour as the component family's colour value (alpha 0, opaque); its four bytes read
/// as one little-endian 32-bit value equal the COLORREF.
constexpr __zk_rgba_ ToZkRgba(COLORREF c)
{
    return __zk_rgba_{static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                      static_cast<std::uint8_t>(BlueOf(c)), 0};
}
constexpr __zk_rgba_ MakeZkRgba(int red, int green, int blue) { return ToZkRgba(MakeRgb(red, green, blue)); }
constexpr __zk_point_ MakeZkPoint(int x, int y) { return __zk_point_{x, y}; }

/// 0 "默认", 1 "质量检测", 2 "产品点数", 3 "尺寸测量", 4 "产品分类", 5 "目标对位", else "未知任务类型".
QString TaskTypeName(int taskType);

/// Plot kinds of the plot viewer and the window name each gets: 0x20001 "<name>_raw",
/// 0x10001 "_histgram", 0x10002 "_project", 0x10003 "_cutline", 0x10004 "_cutgradient",
/// 0x10005 "_wproj"; any other kind keeps the name.
QString PlotWindowName(const QString& name, int plotKind);

/// Whether canvas objects of this subclass kind carry readings: the vision tools 358-360, 614-622,
/// 870, 1126-1128, 1382, 1385-1389, the area elements and colour tool 1801-1929 and the line and
/// angle elements 2305-2433 (inclusive). Marks' negative kinds and every other kind carry none.
bool IsMeasuringElementKind(int subclassKind);

/// A GBK byte text as a wide text (the link label counts its characters).
std::wstring AnsiToWide(const std::string& gbk);
