// The number-field checks of the option pages: C locale, whole text, clamped integers.
#include "OptionsPage.h"

#include "NumberText.h"

#include <QRegularExpression>

#include <cmath>

std::optional<int> ParseIntegerField(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    return NumberText::ParseInt(text.trimmed().toStdString());
}

std::optional<double> ParseNumberField(const QString& text)
{
    // no hex, inf or nan: only what a user types as a decimal number
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const double value = NumberText::ParseDouble(text.trimmed().toStdString());
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}
