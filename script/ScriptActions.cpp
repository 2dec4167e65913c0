// The assistant's action texts, CR LF throughout.
#include "ScriptActions.h"

namespace {

const QString kEol = QStringLiteral("\r\n");

// Splits only at '\n', so a CR in front of a line feed stays at the end of its line. For example,
// "a\r\nb" becomes "    a\r\r\n    b\r\n".
QString Indented(const QString& content)
{
    QString out;
    qsizetype start = 0;
    // Each '\n' closes one indented line. Start then moves past it, so the text after the last
    // line feed is left for the return.
    for (qsizetype lf; (lf = content.indexOf(QLatin1Char('\n'), start)) >= 0; start = lf + 1)
        out += QStringLiteral("    ") + content.mid(start, lf - start) + kEol;
    // The tail is always added, even when it is empty. Content ending in '\n' therefore gets a
    // last line holding only four blanks, and empty content gives "    \r\n".
    return out + QStringLiteral("    ") + content.mid(start) + kEol;
}

}  // namespace

QString ScriptActionText(const __dsa_actions_& action)
{
    QString text = kEol;
    if (!action.description.isEmpty())
        text += QStringLiteral("//") + action.description + kEol;
    const QString body = Indented(action.content);
    // Types 1 to 4 wrap the body in their block. Type 0 and any other value give the description
    // and the bare body.
    switch (action.type) {
    case 1: return text + QStringLiteral("IF ") + action.condition + QStringLiteral(" THEN ") + kEol + body + QStringLiteral("END ") + kEol;
    case 2: return text + QStringLiteral("FOR ") + action.condition + QStringLiteral(" DO ") + kEol + body + QStringLiteral("NEXT ") + kEol;
    case 3: return text + QStringLiteral("WHILE ") + action.condition + QStringLiteral(" DO ") + kEol + body + QStringLiteral("AGAIN ") + kEol;
    // The post-tested loop is the only block whose condition follows the body: "DO", the body,
    // then "UNTIL <condition>".
    case 4: return text + QStringLiteral("DO") + kEol + body + QStringLiteral("UNTIL ") + action.condition + kEol;
    default: return text + body;
    }
}

QString CheckScriptAction(__dsa_actions_& action)
{
    // Trims the caller's action in place, so the stored texts stay trimmed whatever the result of
    // the check.
    action.content = action.content.trimmed();
    action.condition = action.condition.trimmed();
    action.description = action.description.trimmed();
    if (action.content.isEmpty())
        return QStringLiteral("内容不能为空");
    // Only a positive type needs a condition. Type 0 and negative types pass with an empty
    // condition.
    if (action.condition.isEmpty() && action.type > 0)
        return QStringLiteral("条件不能为空");
    return {};
}
