// One application variable as the store holds it in memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>

/// Value types of an application variable.
enum AvmType { AVM_INTEGER = 0, AVM_BOOLEAN = 1, AVM_REAL = 2, AVM_TEXT = 3 };

/// One loaded variable; owned by its CAppVarsManager. Texts are UTF-8 here and GBK in the file.
struct __avm_field_ {
    int category = 0;
    std::string name;         ///< the name field (without an index); program name: GetProgramName
    int index = -1;           ///< -1 for a scalar, 0..n-1 for the elements of an array
    std::string displayName;  ///< at most 31 GBK bytes in the file
    int outputFlag = 0;       ///< "可输出"
    int parameterFlag = 0;    ///< "作为参数"
    int displayFlag = 0;      ///< "可显示"
    int type = AVM_INTEGER;   ///< AvmType; other values are kept but read as no type
    std::array<std::uint8_t, 4> reserved{};    ///< written back as read
    std::array<std::uint8_t, 8> valueBytes{};  ///< the value field as read; a text's is written back unchanged
    int intValue = 0;         ///< integer and boolean (1 or 0)
    double realValue = 0.0;   ///< real
    std::string text;         ///< text value; empty when there is none
};
