// What an edited project parameter stores, and the text its row shows afterwards.
#pragma once

#include <QString>

#include <optional>

class CAppVarsManager;
struct __avm_field_;

/// The row text of a variable: "是"/"否" for a boolean, "%d", "%f" (without the locale), the text.
QString ParameterText(const __avm_field_* variable);
/// Stores an edited row text by the variable's type: boolean true exactly for "是"; integer and
/// real parsed without the locale from their leading number ("12,5" stores 12, "abc" 0); an
/// integer beyond the int range and a real that is not finite ("nan", "inf", "1e400") are refused; text as typed. The text the row shows afterwards
/// (the stored value), or nothing when refused and the value kept.
std::optional<QString> StoreParameterText(CAppVarsManager& store, __avm_field_* variable, const QString& text);
