// Tokenizer of the event dialect; literals are recognised exactly as Lua's own lexer does.
#include "DialectLexer.h"

#include <cstddef>

namespace DialectLexer {
namespace {

bool IsWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsLuaSpace(unsigned char c) { return IsBlank(c) || c == '\n'; }

// Level of a long bracket opening at `pos` ("[", "="*, "["), or -1 when there is none.
int LongBracketLevel(const std::string& text, std::size_t pos)
{
    std::size_t i = pos + 1;
    while (i < text.size() && text[i] == '=') ++i;
    if (i < text.size() && text[i] == '[') return static_cast<int>(i - pos - 1);
    return -1;
}

// End (one past) of a long bracket of `level` that opens at `pos`; the text end when unclosed.
std::size_t LongBracketEnd(const std::string& text, std::size_t pos, int level)
{
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    const std::size_t found = text.find(close, pos + static_cast<std::size_t>(level) + 2);
    return found == std::string::npos ? text.size() : found + close.size();
}

// End (one past) of a quoted string opening at `pos`. Mirrors Lua: a backslash escapes the next
// byte, an escaped CR/LF pair counts as one line end, \z skips all following white space; a raw
// line end leaves the string unterminated (it stops before the line end).
std::size_t QuotedEnd(const std::string& text, std::size_t pos)
{
    const char quote = text[pos];
    std::size_t i = pos + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == quote) return i + 1;
        if (c == '\n' || c == '\r') return i;
        if (c != '\\') {
            ++i;
            continue;
        }
        ++i;
        if (i >= text.size()) return i;
        const char e = text[i];
        if (e == '\n' || e == '\r') {
            ++i;
            if (i < text.size() && (text[i] == '\n' || text[i] == '\r') && text[i] != e) ++i;
        } else if (e == 'z') {
            ++i;
            while (i < text.size() && IsLuaSpace(static_cast<unsigned char>(text[i]))) ++i;
        } else {
            ++i;
        }
    }
    return i;
}

}  // namespace

std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t end = i + 1;
        TokenKind kind = TokenKind::Punct;
        if (IsWordByte(c)) {
            kind = TokenKind::Word;
            while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
        } else if (IsBlank(c)) {
            kind = TokenKind::Space;
            while (end < text.size() && IsBlank(static_cast<unsigned char>(text[end]))) ++end;
        } else if (c == '\n') {
            kind = TokenKind::Newline;
        } else if (c == '"' || c == '\'') {
            kind = TokenKind::Literal;
            end = QuotedEnd(text, i);
        } else if (c == '[' && LongBracketLevel(text, i) >= 0) {
            kind = TokenKind::Literal;
            end = LongBracketEnd(text, i, LongBracketLevel(text, i));
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            kind = TokenKind::Comment;
            end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
        }
        tokens.push_back({kind, text.substr(i, end - i)});
        i = end;
    }
    return tokens;
}

std::string Join(const std::vector<Token>& tokens)
{
    std::string text;
    for (const Token& t : tokens) text += t.text;
    return text;
}

void ReplaceInCode(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    std::string out;
    std::string code;
    auto flush = [&] {
        std::size_t pos = 0;
        for (std::size_t hit = code.find(from); hit != std::string::npos; hit = code.find(from, pos)) {
            out.append(code, pos, hit - pos);
            out += to;
            pos = hit + from.size();
        }
        out.append(code, pos, std::string::npos);
        code.clear();
    };
    for (const Token& t : Tokenize(text)) {
        if (t.kind == TokenKind::Literal || t.kind == TokenKind::Comment) {
            flush();
            out += t.text;
        } else {
            code += t.text;
        }
    }
    flush();
    text.swap(out);
}

bool IsIdentifier(const std::string& text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text)
        if (!IsWordByte(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace DialectLexer
