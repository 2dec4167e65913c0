// Program starts through the launcher seam.
#include "RunProgram.h"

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
    if (!CurrentProgramLauncher().StartProgram(file, QProcess::splitCommand(parameters), folder))
        ShowMessage(QStringLiteral("提升权限被用户拒绝\n"), MsgButtons::Ok, MsgIcon::Error);
}
