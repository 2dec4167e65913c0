// What the Options dialog asks of each of its pages, and the checks of their number fields.
#pragma once

#include <QString>

#include <optional>

/// A number field that does not hold a number: the field (the page's own name for it, which the
/// page uses to focus it) and the prompt "请输入一个整数。" or "请输入一个数字。".
struct OptionsFieldError {
    QString field;
    QString message;
};

/// One page of the Options dialog. OK first checks every page, then saves every page in tab order,
/// so a bad field on any page writes nothing. Thread: GUI.
class OptionsPage {
public:
    virtual ~OptionsPage() = default;
    /// The first number field, in the page's exchange order, that does not hold a number.
    virtual std::optional<OptionsFieldError> CheckFields() const = 0;
    /// Takes the fields over and writes the page's settings (called only after every page checked).
    virtual void SaveOptions() = 0;
    /// The page's restore values into its fields; nothing is written until OK.
    virtual void RestoreDefaults() = 0;
};

inline constexpr char kNotAnIntegerText[] = "请输入一个整数。";
inline constexpr char kNotANumberText[] = "请输入一个数字。";

/// An integer field: blanks around an optional sign and digits, nothing else; a value beyond the
/// int range clamps to it. nullopt when the text is not an integer.
std::optional<int> ParseIntegerField(const QString& text);
/// A number field in the C locale ("1.5", "2", "-3e2"); nullopt when the text is not a finite number.
std::optional<double> ParseNumberField(const QString& text);
