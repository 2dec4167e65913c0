// Texts the main window shows: its title and the texts of its status panes.
#pragma once

#include <QString>

/// "%s V%s" of name and version, then ", 当前文件：" and the file title when there is one.
QString MakeFrameTitle(const QString& appName, const QString& version, const QString& fileTitle);
/// The caption shown for a title and the active sight: "title - caption", or "title - [caption]" when
/// the sight is maximised, or the title alone when no sight is active.
QString MakeFrameCaption(const QString& title, const QString& sightCaption, bool sightMaximised);

/// Status pane 7: "当前模式: %s " with the mode's status name; a mode outside the table reads "二次元".
QString WorkModeStatusText(int workMode);
/// Status pane 4: "帧率:%.1f".
QString FrameRateText(double framesPerSecond);
/// Status pane 5: "清晰度:%0.2f".
QString ClarityText(double clarity);
