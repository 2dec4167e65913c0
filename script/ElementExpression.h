// Evaluating a calculator expression over the active sight's element readings.
#pragma once

#include <QString>

class ScriptPageHost;

/// The calculator's evaluation. Refuses during an inspection run (work mode -5, run state 2) with
/// "实时检测模式下不能进行计算"; checks the expression, writes AppFolder/escript/zolelem2scri.esi
/// (calc_elem2, math.esi and the tables of the active sight's measuring elements and vision tools;
/// numbers only without a host or an active sight) and runs it in a local engine under a
/// ScriptBudget of the default limit. True and the value's text; false when refused, when the
/// value is empty, or on failure: file and engine failures show their message box, an expression
/// that does not compile or a script error posts a level -1 log line. The file stays in place.
/// Thread: GUI (message boxes).
bool EvaluateElementExpression(const ScriptPageHost* host, const QString& expression, QString& result);
