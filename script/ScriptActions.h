// The script assistant's actions and the dialect text each one appends to an event.
#pragma once

#include <QString>

/// One action of the assistant: 0 unconditional, 1 IF, 2 FOR, 3 WHILE, 4 UNTIL.
struct __dsa_actions_ {
    int type = 0;
    QString description;
    QString condition;
    QString content;
};

/// The action's text with CR LF line ends: a leading CR LF, "//description" when there is one,
/// then the block by type around the content, each content line indented by four blanks (a CR
/// before a line feed stays with its line, and the content always ends with a line end).
QString ScriptActionText(const __dsa_actions_& action);
/// The assistant's check before an action is added or changed: "" when it may be, otherwise the
/// message ("内容不能为空", "条件不能为空"). The texts are trimmed first.
QString CheckScriptAction(__dsa_actions_& action);
