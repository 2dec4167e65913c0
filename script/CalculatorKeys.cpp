// The keypad's key tables and the function keys' expressions.
#include "CalculatorKeys.h"

#include "LuaLiteral.h"

const std::vector<CalculatorTokenKey>& CalculatorTokenKeys()
{
    // Built once on first use and shared by every caller. A key's face can differ from the text it
    // appends: "X" appends "*", and "pi" appends a fixed decimal.
    static const std::vector<CalculatorTokenKey> keys{
        {1004, "1", "1"}, {1006, "2", "2"}, {1007, "3", "3"}, {1008, "4", "4"}, {1009, "5", "5"},
        {1010, "6", "6"}, {1011, "7", "7"}, {1012, "8", "8"}, {1013, "9", "9"}, {1014, "0", "0"},
        {1015, ".", "."}, {1017, "+", "+"}, {1018, "-", "-"}, {1019, "X", "*"}, {1020, "/", "/"},
        {1021, "(", "("}, {1022, ")", ")"}, {1027, "pi", "3.141592"},
        {1026, "a", "a"}, {1028, "b", "b"}, {1029, "c", "c"}, {1030, "d", "d"}, {1016, "e", "e"}, {1031, "f", "f"},
    };
    return keys;
}

const std::vector<CalculatorFunctionKey>& CalculatorFunctionKeys()
{
    // The hex and binary conversions take their argument as quoted text; the other conversions and
    // the trigonometric keys take the display as a bare expression.
    static const std::vector<CalculatorFunctionKey> keys{
        {1032, "h2d", "h2d", true}, {1033, "h2b", "h2b", true},  {1034, "d2h", "d2h", false},
        {1035, "d2b", "d2b", false}, {1025, "b2d", "b2d", true}, {1036, "b2h", "b2h", true},
        {1037, "sin", "sin", false}, {1038, "cos", "cos", false}, {1039, "tan", "tan", false},
        {1040, "deg", "deg", false},
    };
    return keys;
}

QString CalculatorFunctionExpression(const CalculatorFunctionKey& key, const QString& display)
{
    // For example, the "sin" key with the display "30" gives "sin(30)". The "h2d" key with the
    // display "ff" wraps "ff" in LuaLiteral::Quote's literal, which gives h2d of that quoted text.
    const QString argument =
        key.quoted ? QString::fromStdString(LuaLiteral::Quote(display.toStdString())) : display;
    return QString::fromLatin1(key.function) + QLatin1Char('(') + argument + QLatin1Char(')');
}
