// The free slave's reply: a template whose ${var.name[index]:format} fields take variable values.
#pragma once

#include <QString>

#include <functional>

class CAppVarsManager;

/// Receives a field error (level, text).
using ReplyLogSink = std::function<void(int level, const QString& text)>;

/// Expands `templateText` with the values `store` holds now. A field names a variable as
/// var.name, var.name[n] (n >= 1 the element "name[n]", else the bare name), optionally with a
/// format after ":"; a field that cannot be filled leaves an empty place and logs
/// "数据域错误：<body>" at level -1. A "$" not followed by "{" is written as it stands.
/// No format string is ever built from template text; widths above 64 are invalid.
QString ExpandResponseTemplate(const CAppVarsManager* store, const QString& templateText, const ReplyLogSink& log);

/// One field body's value (name part and format part, untrimmed); empty when it cannot be filled.
QString ExpandResponseField(const CAppVarsManager* store, const QString& field, const QString& format);

/// Whether `format` suits a variable of `type` (0 integer, 1 boolean, 2 real, 3 text); for a
/// real, `noPoint` tells whether it has no decimal point.
bool IsValidFieldFormat(const QString& format, int type, bool* noPoint);
