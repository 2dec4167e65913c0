// The description of one editable setting of a canvas object, for the generic options dialog.
#pragma once

#include <string>
#include <vector>

/// How a setting is edited. A colour is 0xRRGGBB in `value`; a file is a path in `text`.
enum class ZkParamKind { Int, Real, Flag, Choice, Text, Color, File };

/// One setting: identifier, label, kind, range and current value. Numbers, flags (0/1) and
/// choices (row index) are in `value`, texts in `text`.
struct ZkParamInfo {
    std::string key;
    std::string label;  ///< UTF-8
    ZkParamKind kind = ZkParamKind::Int;
    double minimum = 0.0;
    double maximum = 0.0;
    double value = 0.0;
    std::string text;
    std::vector<std::string> choices;
};
