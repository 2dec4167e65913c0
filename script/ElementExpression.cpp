// The calculator's evaluation: refusal during a run, the checked script file and its local engine.
#include "ElementExpression.h"

#include "AppGlobals.h"
#include "AppLog.h"
#include "ElementScriptRun.h"
#include "MessageBoxSeam.h"
#include "ScriptPageHost.h"

bool EvaluateElementExpression(const ScriptPageHost* host, const QString& expression, QString& result)
{
    // A null host skips this refusal.
    if (host && host->WorkMode() == -5 && host->RunState() == 2) {
        ShowMessage(QStringLiteral("实时检测模式下不能进行计算"));  // the worker writes the readings
        return false;
    }
    std::vector<ScriptElement> elements;
    // With no host or no active sight the element list stays empty, so the script has no element
    // tables.
    if (host && host->HasActiveSight())
        elements = ActiveSightScriptElements(*host);
    const ElementScriptResult run = RunElementScript(
        ElementScriptUse::Calculator, expression, AppFolder + QStringLiteral("/escript/zolelem2scri.esi"), elements);
    switch (run.outcome) {
    case ElementScriptOutcome::Done:
        // A run that yields empty text fails without showing any message.
        if (run.text.isEmpty())
            return false;
        result = run.text;
        return true;
    case ElementScriptOutcome::FileFailed:
        ShowMessage(QStringLiteral("文件操作错误，系统无法正常运行"));
        return false;
    case ElementScriptOutcome::EngineFailed:
        // The engine's text is logged only when there is some; the message box appears either way.
        if (!run.text.isEmpty())
            PostLog(-1, run.text);
        ShowMessage(QStringLiteral("脚本执行器发生严重问题，系统无法正常运行"));
        return false;
    case ElementScriptOutcome::BodyRejected:
    case ElementScriptOutcome::CallFailed:
        PostLog(-1, run.text);
        return false;
    }
    // Reached only for an outcome value that none of the cases handle.
    return false;
}
