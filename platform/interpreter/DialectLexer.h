// Splits script text into words, blanks, line ends, literals and // comments for the rewriters.
#pragma once

#include <string>
#include <vector>

namespace DialectLexer {

enum class TokenKind {
    Word,     ///< run of letters, digits and '_' (identifiers, keywords, numbers)
    Space,    ///< blanks, tabs, CR, VT, FF
    Newline,  ///< one '\n'
    Literal,  ///< quoted string or long bracket, kept byte for byte
    Comment,  ///< "//" up to (not including) the line end
    Punct,    ///< any other single byte
};

struct Token {
    TokenKind kind;
    std::string text;
};

/// Tokenizes any bytes; never fails. Joining the tokens gives the input back unchanged.
/// Quoted strings follow Lua's escapes (\z, escaped line ends); an unterminated literal runs to
/// its line end (quoted) or to the end of the text (long bracket), which Lua later rejects.
std::vector<Token> Tokenize(const std::string& text);

/// Concatenates the token texts.
std::string Join(const std::vector<Token>& tokens);

/// Replaces every `from` by `to`, left to right, in the code between literals and comments;
/// literals and comments stay untouched.
void ReplaceInCode(std::string& text, const std::string& from, const std::string& to);

/// True when `text` is an ASCII identifier ([A-Za-z_][A-Za-z0-9_]*).
bool IsIdentifier(const std::string& text);

}  // namespace DialectLexer
