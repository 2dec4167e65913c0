// The small shared value helpers.
#include "SharedHelpers.h"

#include "TextCodec.h"

QString TaskTypeName(int taskType)
{
    switch (taskType) {
    case 0: return QStringLiteral("默认");
    case 1: return QStringLiteral("质量检测");
    case 2: return QStringLiteral("产品点数");
    case 3: return QStringLiteral("尺寸测量");
    case 4: return QStringLiteral("产品分类");
    case 5: return QStringLiteral("目标对位");
    default: return QStringLiteral("未知任务类型");
    }
}

QString PlotWindowName(const QString& name, int plotKind)
{
    // A null suffix is never appended: an unlisted kind returns the name from the default branch
    // before the append.
    const char* suffix = nullptr;
    switch (plotKind) {
    case 0x20001: suffix = "_raw"; break;
    case 0x10001: suffix = "_histgram"; break;
    case 0x10002: suffix = "_project"; break;
    case 0x10003: suffix = "_cutline"; break;
    case 0x10004: suffix = "_cutgradient"; break;
    case 0x10005: suffix = "_wproj"; break;
    default: return name;
    }
    return name + QLatin1String(suffix);
}

bool IsMeasuringElementKind(int kind)
{
    // Inclusive bounds; a kind is measuring when any one range holds it, so 360 gives true while
    // -3 or 361 gives false.
    struct Range { int first, last; };
    static constexpr Range kRanges[] = {{358, 360},   {614, 622},   {870, 870},   {1126, 1128}, {1382, 1382},
                                        {1385, 1389}, {1801, 1929}, {2305, 2433}};
    for (const Range& r : kRanges)
        if (kind >= r.first && kind <= r.last)
            return true;
    return false;
}

// GBK bytes go to UTF-8 first and then to std::wstring, so one wide unit is one UTF-16 unit on
// Windows and one code point where wchar_t is 32 bits.
std::wstring AnsiToWide(const std::string& gbk)
{
    return QString::fromStdString(TextCodec::GbkToUtf8(gbk)).toStdWString();
}
