// Reply-template expansion for the free slaves.
#include "FreeSlaveReply.h"

#include "CAppVarsManager.h"

#include <QStringList>

#include <cmath>

namespace {

// This is the widest field any format may ask for, for integers and for both parts of a real
// format.
constexpr int kMaxWidth = 64;

bool AllDigits(const QString& text)
{
    // Empty text does not count as digits, so an empty format or an empty format part is rejected.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

/// The leading sign and digits as a number, 0 when there are none (as atoi reads them), clamped
/// to +-2147483647 so that the caller's "minus one" cannot overflow.
int LeadingNumber(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // Non-ASCII digits stop the scan, and the running value is capped at 2^31 so a long digit
    // string cannot overflow; "99999999999" ends as 2147483647.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) value = std::min(value * 10 + text[i].digitValue(), 1LL << 31);
    value = std::min(value, 2147483647LL);
    return static_cast<int>(negative ? -value : value);
}

QString FormatInteger(long long value, int width)
{
    // The width comes from a validated format and is at most 64; padding is with zeros, so 42 at
    // width 5 gives "00042" and -3 at width 4 gives "-003".
    return QString::asprintf("%0*lld", width, value);
}

QString FormatVariable(const __avm_field_* variable, const QString& format)
{
    const int type = variable->type;
    bool noPoint = false;
    // With no format, the store's own text or value formatting is used unchanged.
    if (format.isEmpty()) {
        if (type == AVM_TEXT) return QString::fromStdString(CAppVarsManager::GetText(variable));
        return QString::fromStdString(CAppVarsManager::FormatValue(variable));
    }
    // An unsuitable format gives an empty value, which the template expansion logs as a field
    // error.
    if (!IsValidFieldFormat(format, type, &noPoint)) return {};
    switch (type) {
    case AVM_INTEGER: return FormatInteger(CAppVarsManager::GetInt(variable), format.toInt());
    case AVM_BOOLEAN: {
        const bool on = CAppVarsManager::GetBool(variable) != 0;
        if (format == QLatin1String("i")) return on ? QStringLiteral("1") : QStringLiteral("0");
        const QString text = on ? QStringLiteral("true") : QStringLiteral("false");
        return format == QLatin1String("S") ? text.toUpper() : text;
    }
    case AVM_REAL: {
        const double value = CAppVarsManager::GetReal(variable);
        if (!std::isfinite(value)) return {};
        // A format with no point prints the value as an integer truncated toward zero, clamped to
        // ±9e18 so the cast stays in range; 3.9 with format "4" gives "0003".
        if (noPoint) return FormatInteger(static_cast<long long>(std::trunc(std::fmax(-9e18, std::fmin(9e18, value)))), format.toInt());
        const int point = format.indexOf(QLatin1Char('.'));
        const int width = format.left(point).toInt();
        // For "08.3" the width is 8 and the precision 3, and the leading 0 turns on zero padding:
        // 3.14159 gives "0003.142", while "8.3" pads with blanks.
        const int precision = format.mid(point + 1).toInt();
        return format.startsWith(QLatin1Char('0')) ? QString::asprintf("%0*.*f", width, precision, value)
                                                    : QString::asprintf("%*.*f", width, precision, value);
    }
    case AVM_TEXT: {
        const QString text = QString::fromStdString(CAppVarsManager::GetText(variable));
        // Format "S" gives upper case and "s" gives lower case; validation admits no other text
        // format.
        return format == QLatin1String("S") ? text.toUpper() : text.toLower();
    }
    default: return {};
    }
}

/// Expands the field at the front of `rest` (just after a "$", trimmed) and removes it.
QString ExpandDollarField(QString& rest, const CAppVarsManager* store, const ReplyLogSink& log, bool* wasField)
{
    *wasField = false;
    const int close = rest.indexOf(QLatin1Char('}'));
    // Without a "{" at the front and a "}" somewhere after it, the dollar is not a field and rest
    // is left as it was.
    if (!rest.startsWith(QLatin1Char('{')) || close < 0) return {};
    *wasField = true;
    const QString body = rest.mid(1, close - 1).trimmed();
    const int colon = body.indexOf(QLatin1Char(':'));
    // A colon at position 0, or no colon at all, keeps the whole body as the name with no format.
    const QString name = colon > 0 ? body.left(colon).trimmed() : body;
    const QString format = colon > 0 ? body.mid(colon + 1).trimmed() : QString();
    const QString value = ExpandResponseField(store, name, format);
    // The logged text joins name and format with no colon, so "var.x" with format "5" logs as
    // "var.x5".
    if (value.isEmpty() && log) log(-1, QStringLiteral("数据域错误：%1").arg(name + format));
    rest = rest.mid(close + 1);
    return value;
}

}  // namespace

bool IsValidFieldFormat(const QString& format, int type, bool* noPoint)
{
    *noPoint = false;
    switch (type) {
    // Integer widths are plain digits up to 64, so "08" passes as width 8 and "-1" fails.
    case AVM_INTEGER: return AllDigits(format) && format.toInt() <= kMaxWidth;
    case AVM_BOOLEAN: return format == QLatin1String("s") || format == QLatin1String("S") || format == QLatin1String("i");
    case AVM_REAL: {
        // A real format is one number, or two joined by one point, each of at most three digits
        // and at most 64: "12.4" passes, while "1.2.3", ".5", "5." and "100" fail.
        if (format.isEmpty() || format.startsWith(QLatin1Char('.')) || format.endsWith(QLatin1Char('.'))) return false;
        const QStringList parts = format.split(QLatin1Char('.'));
        if (parts.size() > 2) return false;
        for (const QString& part : parts)
            if (!AllDigits(part) || part.size() > 3 || part.toInt() > kMaxWidth) return false;
        *noPoint = parts.size() == 1;
        return true;
    }
    case AVM_TEXT: return format == QLatin1String("s") || format == QLatin1String("S");
    default: return false;
    }
}

QString ExpandResponseField(const CAppVarsManager* store, const QString& field, const QString& format)
{
    const QString text = field.trimmed();
    const int point = text.indexOf(QLatin1Char('.'));
    // The part before the first point must be "var" in any case; a point at position 0, or no
    // point, fails.
    if (point <= 0 || !store) return {};
    if (text.left(point).trimmed().toLower() != QLatin1String("var")) return {};
    QString name = text.mid(point + 1).trimmed();
    int index = -1;
    const int open = name.indexOf(QLatin1Char('['));
    if (open > 0) {
        const QString after = name.mid(open + 1).trimmed();
        if (!after.endsWith(QLatin1Char(']'))) return {};
        // A 1-based index becomes 0-based: "[2]" gives 1, while "[0]" or "[-3]" give a negative
        // index, which looks up the bare name.
        index = LeadingNumber(after.left(after.size() - 1).trimmed()) - 1;
        name = name.left(open).trimmed();
    }
    const __avm_field_* variable = store->FindByProgramName(name.toStdString(), index < 0 ? -1 : index);
    if (!variable) return {};
    return FormatVariable(variable, format.trimmed());
}

QString ExpandResponseTemplate(const CAppVarsManager* store, const QString& templateText, const ReplyLogSink& log)
{
    QString rest = templateText.trimmed();
    QString out;
    int dollar;
    while ((dollar = rest.indexOf(QLatin1Char('$'))) >= 0) {
        out += rest.left(dollar);
        // Blanks between "$" and "{" are dropped, so "$ {var.x}" is still a field.
        QString after = rest.mid(dollar + 1).trimmed();
        bool wasField = false;
        const QString value = ExpandDollarField(after, store, log, &wasField);
        if (!wasField) {
            out += QLatin1Char('$');  // a lone dollar sign stands as it is; the text after it follows
            rest = rest.mid(dollar + 1);
            continue;
        }
        out += value;
        // Scanning goes on in the text after the closing brace, which may hold further fields.
        rest = after;
    }
    // Any text after the last field is appended as it stands.
    return out + rest;
}
