// Title and status-pane texts of the main window.
#include "FrameTexts.h"

QString MakeFrameTitle(const QString& appName, const QString& version, const QString& fileTitle)
{
    // The version follows a literal V, so "App" and "2.1" give "App V2.1"; the file part is added
    // only for a non-empty file title.
    QString title = QStringLiteral("%1 V%2").arg(appName, version);
    if (!fileTitle.isEmpty())
        title += QStringLiteral(", 当前文件：") + fileTitle;
    return title;
}

QString MakeFrameCaption(const QString& title, const QString& sightCaption, bool sightMaximised)
{
    // An empty sight caption stands for no active sight, and the title is then returned unchanged.
    if (sightCaption.isEmpty())
        return title;
    if (sightMaximised)
        return QStringLiteral("%1 - [%2]").arg(title, sightCaption);
    return QStringLiteral("%1 - %2").arg(title, sightCaption);
}

QString WorkModeStatusText(int workMode)
{
    QString name;
    switch (workMode) {
    case -5: name = QStringLiteral("检测"); break;
    case -4: name = QStringLiteral("子窗"); break;
    case -3: name = QStringLiteral("ROI分析"); break;
    case 3:
    case 7: name = QStringLiteral("辅助"); break;
    default: name = QStringLiteral("二次元"); break;  // -2, -1 and anything unknown
    }
    // The status text keeps a trailing space after the mode name.
    return QStringLiteral("当前模式: %1 ").arg(name);
}

QString FrameRateText(double framesPerSecond)
{
    // Always one decimal after the prefix: 29.97 rounds to 30.0.
    return QStringLiteral("帧率:") + QString::number(framesPerSecond, 'f', 1);
}

QString ClarityText(double clarity)
{
    return QStringLiteral("清晰度:") + QString::number(clarity, 'f', 2);
}
