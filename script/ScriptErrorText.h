// Word-by-word Chinese rendering of Lua error messages.
#pragma once

#include <string>

/// The message lower-cased (ASCII letters only) and rendered word by word, each word with one
/// blank in front of it; words outside the table pass unchanged. UTF-8.
std::string TranslateScriptError(const std::string& message);

/// One word of the table ("attempt" -> "试图", ...); any other word unchanged. Case-sensitive.
std::string TranslateScriptErrorWord(const std::string& word);
