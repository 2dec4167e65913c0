// The small word table that renders script error messages in Chinese.
#include "ScriptErrorText.h"

#include <utility>

namespace {

// Returns an empty string when the text holds only blanks.
std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // find_last_not_of cannot return npos here, because a non-blank character was already found at
    // first.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string TranslateScriptErrorWord(const std::string& word)
{
    // The lookup is exact and case-sensitive. Entries such as "(a" and "value)" match the word
    // with its bracket still attached, as splitting at blanks leaves it.
    static const std::pair<const char*, const char*> kWords[] = {
        {"attempt", "试图"}, {"to", "去"},           {"call", "调用"},          {"global", "全局"},
        {"table", "复合数据（对象）"}, {"nil", "空"}, {"(a", "(一个"}, {"value)", "值)"}, {"index", "索引"},
    };
    for (const auto& [from, to] : kWords)
        if (word == from) return to;
    return word;
}

std::string TranslateScriptError(const std::string& message)
{
    std::string rest = message;
    // Lower-cases ASCII letters only. UTF-8 bytes and everything else pass unchanged.
    for (char& c : rest)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string result;
    // Cuts at each blank and trims the rest, so runs of blanks count as one separator. For
    // example, "attempt to call a nil value" gives " 试图 去 调用 a 空 value", where "value" stays
    // because only "value)" is in the table.
    for (std::size_t blank = rest.find(' '); blank != std::string::npos; blank = rest.find(' ')) {
        result += ' ' + TranslateScriptErrorWord(Trimmed(rest.substr(0, blank)));
        rest = Trimmed(rest.substr(blank + 1));
    }
    // The last word has no blank after it, so the loop leaves it for here. A message that is empty
    // or all blanks gives "".
    if (!rest.empty()) result += ' ' + TranslateScriptErrorWord(rest);
    return result;
}
