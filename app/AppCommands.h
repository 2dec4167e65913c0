// What the program-wide commands start: the manuals, the tutorial folder, the tool programs and
// the online pages. Every start goes through the launcher seam.
#pragma once

#include <QString>

/// Thread: GUI for all.
namespace AppCommands {

/// The tutorial folder's PDF viewer ("mupdf"), when it is there, gets the PDF's name in the
/// tutorial folder; otherwise the desktop opens the PDF by its absolute path. A missing PDF shows
/// "所要执行的文件没有找到\n".
void OpenTutorialPdf(const QString& fileName);
/// The tutorial folder's "themes" folder on the desktop; a missing folder shows the same text.
void OpenTutorialThemes();
/// Writes [COMMON] cur_module into AppFolder/lampdesk.ini, then starts AppFolder/lampdesk with
/// "lampdesk.ini" in AppFolder.
void StartLightTool();
/// Starts AppFolder/TrvXy in AppFolder.
void StartMotionTool();
/// Opens an http or https address in the browser; anything else is refused (false, a debug line).
bool OpenWebPage(const QString& url);

}  // namespace AppCommands
