// The query page's three ways of running a statement, by the main window's work mode.
#pragma once

#include <QString>

class ScriptPageHost;

/// The work modes the query page runs in: -3 ROI analysis, -5 inspection, -1 manual measuring.
bool IsQueryWorkMode(int workMode);
/// The message shown in any other mode.
QString QueryWorkModeMessage();

/// ROI analysis: `queryText` (trimmed) as a statement of the query language (CCvql with
/// AppFolder/escript/scri4m.esi) on a copy of the active sight's picture, under the default
/// ScriptBudget limit. A statement that succeeds redraws the sight and keeps the text; an
/// expression's value replaces it; a failure replaces it with "执行错误:<message>?". Without an
/// active sight, a picture or a text nothing happens; a script that does not load shows
/// "系统错误，请重新安装软件进行修复！". Thread: GUI.
void RunCvqlStatement(ScriptPageHost& host, QString& queryText);

/// Inspection mode: `queryText` must begin with "select ", "sel " or "sele " in any letter case
/// (else "請輸入SELECT關鍵字，簡寫SEL, SELE也可以" and the text stays); the rest, as typed, is a
/// Lua expression over the active sight's element tables. It must compile alone; it is written
/// as select_op_rdg into AppFolder/escript/ZolSelectOpRdgScri.esi and run in a local engine
/// under a ScriptBudget. The text becomes the expression, then its value (an empty value keeps
/// the expression) or the error message. Refused with "实时检测模式下不能进行计算" during an
/// inspection run. Thread: GUI.
void RunSelectOnReadings(ScriptPageHost& host, QString& queryText);

/// Manual measuring: `queryText` is a block of statements, written as user_func with math.esi
/// and the element tables into the same file, run with delay, msgwin and trace registered. The
/// text becomes the function's returned value when there is one, or the error message.
/// Thread: GUI.
void RunUserFunction(ScriptPageHost& host, QString& queryText);
