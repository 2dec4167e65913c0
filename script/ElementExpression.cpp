// The calculator's evaluation: refusal during a run, the checked script file and its local engine.
#include "ElementExpression.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "CInterpreteZol.h"
#include "ElementScriptComposer.h"
#include "MessageBoxSeam.h"
#include "ScriptBudget.h"
#include "ScriptPageHost.h"

bool EvaluateElementExpression(const ScriptPageHost* host, const QString& expression, QString& result)
{
    if (host && host->WorkMode() == -5 && host->RunState() == 2) {
        ShowMessage(QStringLiteral("实时检测模式下不能进行计算"));  // the worker writes the readings
        return false;
    }
    const QString folder = AppFolder + QStringLiteral("/escript");
    const QString path = folder + QStringLiteral("/zolelem2scri.esi");
    std::vector<ScriptElement> elements;
    if (host && host->HasActiveSight())
        elements = ActiveSightScriptElements(*host);
    const ElementScriptComposer composer(ElementScriptUse::Calculator);
    std::string error;
    switch (composer.WriteFile(path, expression.toStdString(), folder + QStringLiteral("/math.esi"), elements, error)) {
    case ElementScriptStatus::Written: break;
    case ElementScriptStatus::BodyRejected:
        PostLog(-1, QString::fromStdString(error));
        return false;
    case ElementScriptStatus::FileFailed:
        ShowMessage(QStringLiteral("文件操作错误，系统无法正常运行"));
        return false;
    }
    CInterpreteZol engine;
    if (!engine.Open()) {
        ShowMessage(QStringLiteral("脚本执行器发生严重问题，系统无法正常运行"));
        return false;
    }
    const ScriptBudget budget(engine);
    QString text;
    if (!engine.DoEvents(path, text)) {
        PostLog(-1, text);
        ShowMessage(QStringLiteral("脚本执行器发生严重问题，系统无法正常运行"));
        return false;
    }
    if (!engine.CallProc(QStringLiteral("calc_elem2"), text)) {
        PostLog(-1, text);
        return false;
    }
    if (text.isEmpty())
        return false;
    result = text;
    return true;
}
