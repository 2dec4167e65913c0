// The query page's statement runs: the query language on the picture, SELECT and user functions on the readings.
#include "ReadingQuery.h"

#include "AppGlobals.h"
#include "CCvql.h"
#include "ElementScriptRun.h"
#include "MessageBoxSeam.h"
#include "ScriptBudget.h"
#include "ScriptPageHost.h"

#include <QFile>

namespace {

QString EscriptPath(const char* file) { return AppFolder + QStringLiteral("/escript/") + QLatin1String(file); }

void Tell(const QString& text, MsgIcon icon = MsgIcon::Warning) { ShowMessage(text, MsgButtons::Ok, icon, AppName); }

// Gives "执行错误:<message>?".
QString ExecutionError(const std::string& message)
{
    return QStringLiteral("执行错误:%1?").arg(QString::fromStdString(message));
}

// The keyword's length with its blank when `text` begins with one of the SELECT keywords, else 0.
int SelectKeywordLength(const QString& text)
{
    // Every keyword ends in a blank, so "selection" does not match; "SELE a.x" gives 5, which
    // leaves "a.x".
    for (const QLatin1String keyword : {QLatin1String("select "), QLatin1String("sele "), QLatin1String("sel ")})
        if (text.startsWith(keyword, Qt::CaseInsensitive))
            return keyword.size();
    return 0;
}

// Runs the element script for `body` and puts the outcome into `queryText`: the value when not
// empty, or the error message.
void RunQueryScript(ScriptPageHost& host, ElementScriptUse use, const QString& body, QString& queryText)
{
    // Both page runs write this one file, so each run replaces the previous script.
    const ElementScriptResult run =
        RunElementScript(use, body, EscriptPath("ZolSelectOpRdgScri.esi"), ActiveSightScriptElements(host));
    switch (run.outcome) {
    case ElementScriptOutcome::Done:
        // An empty value leaves the text as the caller set it.
        if (!run.text.isEmpty())
            queryText = run.text;
        break;
    case ElementScriptOutcome::BodyRejected:
    // Both carry a message, which replaces the text.
    case ElementScriptOutcome::CallFailed: queryText = run.text; break;
    // These failures are shown in a dialog and leave the text unchanged.
    case ElementScriptOutcome::FileFailed: Tell(QStringLiteral("文件操作错误，系统无法正常运行")); break;
    case ElementScriptOutcome::EngineFailed: Tell(QStringLiteral("脚本执行器发生严重问题，系统无法正常运行")); break;
    }
}

}  // namespace

// -3 ROI analysis, -5 inspection, -1 manual measuring, as the header lists them.
bool IsQueryWorkMode(int workMode) { return workMode == -3 || workMode == -5 || workMode == -1; }

QString QueryWorkModeMessage()
{
    return QStringLiteral("只能在ROI分析， 手工测量，默认模式下使用摄像头查询语言进行分析！");
}

void RunCvqlStatement(ScriptPageHost& host, QString& queryText)
{
    const QString statement = queryText.trimmed();
    if (statement.isEmpty() || !host.HasActiveSight())
        return;
    const ScriptImage image = host.ActiveSightImage();
    if (!image)
        return;
    CCvql query;
    // Loaded anew on every run; encodeName gives the path in the file system's encoding.
    if (!query.Load(QFile::encodeName(EscriptPath("scri4m.esi")).constData())) {
        Tell(QStringLiteral("系统错误，请重新安装软件进行修复！"));
        return;
    }
    // The limit is set before Excute, so the statement runs under it.
    query.SetBudget(ScriptBudget::DefaultLimit());
    // A return of 0 means the statement succeeded.
    const bool ok = query.Excute(statement.toUtf8().constData(), image.get(), nullptr) == 0;
    if (!ok) {
        queryText = ExecutionError(query.GetErrorText());
    } else if (query.GetStatementType() == CCvql::kStatement) {
        host.RefreshActiveSight();  // the text stays
    } else {
        queryText = QString::fromStdString(query.GetResult());
    }
}

void RunSelectOnReadings(ScriptPageHost& host, QString& queryText)
{
    const QString text = queryText.trimmed();
    if (!host.HasActiveSight() || text.isEmpty())
        return;
    if (host.RunState() == 2) {
        Tell(QStringLiteral("实时检测模式下不能进行计算"));  // the run's worker writes the readings meanwhile
        return;
    }
    const int keyword = SelectKeywordLength(text);
    if (keyword == 0) {
        Tell(QStringLiteral("請輸入SELECT關鍵字，簡寫SEL, SELE也可以"), MsgIcon::Information);
        return;
    }
    // The text becomes the bare expression before the run, so when the value comes back empty the
    // expression is what remains.
    queryText = text.mid(keyword).trimmed();
    // `queryText` is both the body and the output; the body is read when the script is written,
    // before any assignment to the output.
    RunQueryScript(host, ElementScriptUse::SelectReadings, queryText, queryText);
}

void RunUserFunction(ScriptPageHost& host, QString& queryText)
{
    const QString text = queryText.trimmed();
    if (!host.HasActiveSight() || text.isEmpty())
        return;
    // The trimmed text is run, but an empty value keeps the text exactly as the user typed it.
    RunQueryScript(host, ElementScriptUse::UserFunction, text, queryText);
}
