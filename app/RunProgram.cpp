// Program starts through the launcher seam.
#include "RunProgram.h"

#include "AppLog.h"
#include "FolderHelpers.h"
#include "MessageBoxSeam.h"
#include "ProgramLauncher.h"

#include <QProcess>

void RunProgram(const QString& file, const QString& parameters, const QString& folder)
{
    if (!IsExistingFile(file)) {
        ShowMessage(QStringLiteral("所要执行的文件没有找到\n"), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // there is no elevation to refuse here; a file that cannot be run is logged, not boxed
    if (!CurrentProgramLauncher().StartProgram(file, QProcess::splitCommand(parameters), folder))
        PostLog(-1, QStringLiteral("程序无法启动：%1").arg(file));
}
