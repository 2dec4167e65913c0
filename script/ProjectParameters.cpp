// Edited project parameters: parsed without the locale, stored, and shown as stored.
#include "ProjectParameters.h"

#include "CAppVarsManager.h"
#include "NumberText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The leading number of a text as strtod and strtoll read it in the C locale; 0 without one.
bool LeadingInteger(const QByteArray& text, long long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.constData(), &end, 10);
    return errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

QString ParameterText(const __avm_field_* variable)
{
    if (!variable)
        return {};
    switch (variable->type) {
    case AVM_BOOLEAN: return variable->intValue ? QStringLiteral("是") : QStringLiteral("否");
    case AVM_INTEGER: return QString::number(variable->intValue);
    case AVM_REAL: return QString::fromStdString(NumberText::FormatDouble("%f", variable->realValue));
    default: return QString::fromStdString(variable->text);
    }
}

std::optional<QString> StoreParameterText(CAppVarsManager& store, __avm_field_* variable, const QString& text)
{
    if (!variable || !store.IsOpen())
        return std::nullopt;
    const QByteArray bytes = text.trimmed().toUtf8();
    switch (variable->type) {
    case AVM_BOOLEAN: store.SetBool(variable, text == QStringLiteral("是")); break;
    case AVM_INTEGER: {
        long long value = 0;
        if (!LeadingInteger(bytes, value))
            return std::nullopt;
        store.SetInt(variable, static_cast<int>(value));
        break;
    }
    case AVM_REAL: {
        const double value = NumberText::ParseDouble(bytes.toStdString());
        if (!std::isfinite(value))
            return std::nullopt;  // "nan", "inf", "1e400": no limit compares with them
        store.SetReal(variable, value);
        break;
    }
    default: store.SetFromText(variable, text.toStdString()); break;
    }
    return ParameterText(variable);
}
