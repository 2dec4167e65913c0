// The calculator keypad's keys: what each token key appends and what each function key evaluates.
#pragma once

#include <QString>

#include <vector>

/// A key that appends its text to the display.
struct CalculatorTokenKey {
    int id;
    const char* face;
    const char* appends;
};

/// A key that evaluates a function of the whole display; the display replaces by the result.
struct CalculatorFunctionKey {
    int id;
    const char* face;
    const char* function;  ///< a math.esi function
    bool quoted;           ///< the display goes in as a text (base 16 and base 2 notation)
};

constexpr int kCalculatorKeyBackspace = 1023;  ///< "C": the last character off the display
constexpr int kCalculatorKeyClear = 1024;      ///< "CE": the display emptied

/// The 24 token keys: digits, point, operators, brackets, pi and the hex digits a to f.
const std::vector<CalculatorTokenKey>& CalculatorTokenKeys();
/// The ten function keys h2d, h2b, d2h, d2b, b2d, b2h, sin, cos, tan and deg.
const std::vector<CalculatorFunctionKey>& CalculatorFunctionKeys();
/// The expression a function key evaluates on `display`: "h2d(<display as an escaped literal>)"
/// for the quoted ones, so a quote in the display stays text, else "sin(<display>)".
QString CalculatorFunctionExpression(const CalculatorFunctionKey& key, const QString& display);
