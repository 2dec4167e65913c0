// The program-wide commands' starts over the launcher seam.
#include "AppCommands.h"

#include "AppGlobals.h"
#include "MessageBoxSeam.h"
#include "PrivateProfile.h"
#include "ProgramLauncher.h"
#include "RunProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace AppCommands {

namespace {

// Text for a missing tutorial PDF or themes folder, stored as UTF-8 bytes and turned into a
// QString only when ShowNotFound displays it.
const char kNotFoundText[] = "所要执行的文件没有找到\n";

// AppFolder has no trailing separator, so the slash is added here; for example, an AppFolder of
// "/opt/app" gives "/opt/app/tutorial".
QString TutorialFolder() { return AppFolder + QStringLiteral("/tutorial"); }

void ShowNotFound() { ShowMessage(QString::fromUtf8(kNotFoundText), MsgButtons::Ok, MsgIcon::Error); }

}  // namespace

void OpenTutorialPdf(const QString& fileName)
{
    const QString folder = TutorialFolder();
    const QString viewer = folder + QStringLiteral("/mupdf");
    // The viewer is used whenever it exists. It gets only the bare file name, with the tutorial
    // folder as its folder, so on this path nobody checks that the PDF is there.
    if (QFileInfo(viewer).isFile()) {
        RunProgram(viewer, fileName, folder);
        return;
    }
    const QString pdf = folder + QLatin1Char('/') + fileName;
    if (!QFileInfo(pdf).isFile()) {
        ShowNotFound();  // the desktop would fail without a word
        return;
    }
    // The absolute path lets the desktop handler find the PDF whatever the process's current
    // folder is.
    CurrentProgramLauncher().OpenDocument(QFileInfo(pdf).absoluteFilePath());
}

void OpenTutorialThemes()
{
    const QString themes = TutorialFolder() + QStringLiteral("/themes");
    if (!QFileInfo(themes).isDir()) {
        ShowNotFound();
        return;
    }
    CurrentProgramLauncher().OpenDocument(QFileInfo(themes).absoluteFilePath());
}

void StartLightTool()
{
    const QString settings = AppFolder + QStringLiteral("/lampdesk.ini");
    // The module key is written before the tool starts, so the ini file already holds it when
    // lampdesk is given "lampdesk.ini". encodeName turns the path into the local 8-bit form that
    // the narrow profile call takes.
    WritePrivateProfileStringA("COMMON", "cur_module", "wirebox232.dll", QFile::encodeName(settings).constData());
    RunProgram(AppFolder + QStringLiteral("/lampdesk"), QStringLiteral("lampdesk.ini"), AppFolder);
}

void StartMotionTool() { RunProgram(AppFolder + QStringLiteral("/TrvXy"), QString(), AppFolder); }

bool OpenWebPage(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty()) {
        qDebug("not opened: %s is no web address", qPrintable(url));
        return false;
    }
    return CurrentProgramLauncher().OpenUrl(url);
}

}  // namespace AppCommands
