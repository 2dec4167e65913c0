// The inspection-variable page's edit of one variable: its display name, initial value and flags.
#pragma once

#include <string>

class CAppVarsManager;
struct __avm_field_;

/// One edit as the operator typed it (UTF-8).
struct VariableEdit {
    std::string displayName;
    std::string initialValue;
    bool output = false;
    bool parameter = false;
};

/// Applies an edit to a variable of `store` (open): both texts trimmed; an empty name changes
/// nothing and returns false, and so does a real value that is not finite ("nan", "inf",
/// "1e400"). The name is cut to 31 GBK bytes on a whole character; the value
/// is taken by the variable's type (integer: leading number, clamped; boolean: 1 when that number
/// is above 0; real: leading number; text: cut to 511 GBK bytes, empty for none).
bool ApplyVariableEdit(CAppVarsManager& store, __avm_field_& variable, VariableEdit edit);

/// The initial value as the page shows it: "%d" for integer and boolean, "%f" for real, the text.
std::string VariableValueText(const __avm_field_& variable);
