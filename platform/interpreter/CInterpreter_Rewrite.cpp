// The dialect rewriters: whole-word rewrites on code tokens, literals and comments left alone.
#include "CInterpreter.h"

#include "DialectLexer.h"

#include <cstring>
#include <functional>

using DialectLexer::Token;
using DialectLexer::TokenKind;

namespace {

// Matching is case-sensitive and whole-token, so "IF" does not match "if" or "IFX".
bool IsWord(const Token& t, const char* word) { return t.kind == TokenKind::Word && t.text == word; }

bool IsPunct(const Token& t, char c) { return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c; }

// Tokenizes, lets `edit` change the token list, and joins it back.
void Edit(std::string& text, const std::function<void(std::vector<Token>&)>& edit)
{
    // Every rewriter goes through this function, so only the tokens it edits change, and Join
    // reproduces all the others as they were.
    std::vector<Token> tokens = DialectLexer::Tokenize(text);
    edit(tokens);
    text = DialectLexer::Join(tokens);
}

void ReplaceWord(std::string& text, const char* word, const char* replacement)
{
    // A null or empty word does nothing. A null replacement deletes each match.
    if (!word || !*word) return;
    Edit(text, [&](std::vector<Token>& tokens) {
        for (Token& t : tokens)
            if (IsWord(t, word)) t.text = replacement ? replacement : "";
    });
}

// `opener` and the first unclaimed DO after it become `luaOpener` and "do".
void ReplaceLoopHead(std::string& text, const char* opener, const char* luaOpener)
{
    // `pending` counts openers still waiting for their DO. In "WHILE a DO x() END DO", only the
    // first DO is rewritten, and the last stays as it is.
    Edit(text, [&](std::vector<Token>& tokens) {
        int pending = 0;
        for (Token& t : tokens) {
            if (IsWord(t, opener)) {
                t.text = luaOpener;
                ++pending;
            } else if (pending > 0 && IsWord(t, "DO")) {
                t.text = "do";
                --pending;
            }
        }
    });
}

std::size_t SkipSpaces(const std::vector<Token>& tokens, std::size_t i)
{
    while (i < tokens.size() && tokens[i].kind == TokenKind::Space) ++i;
    return i;
}

bool EndsReturn(const Token& t)
{
    // Both dialect and lower-case block words end the expression, so "RETURN x ELSE" stops before
    // ELSE.
    static const char* const kBlockWords[] = {"END", "NEXT", "AGAIN", "UNTIL", "ELSE", "else", "end"};
    if (t.kind == TokenKind::Newline || IsPunct(t, ';')) return true;
    for (const char* word : kBlockWords)
        if (IsWord(t, word)) return true;
    return false;
}

// How a word changes the nesting of blocks inside a function body: +1 opens, -1 closes, 0 neither.
// WHILE and FOR claim the next DO, which then opens nothing of its own.
int BlockStep(const Token& t, int* pendingHeads)
{
    static const char* const kOpeners[] = {"function", "IF", "do"};
    static const char* const kClosers[] = {"END", "end", "NEXT", "AGAIN", "UNTIL"};
    // For "FOR i=1,3 DO x() NEXT" the steps are +1 at FOR, 0 at its DO and -1 at NEXT, which
    // brings the depth back to where it started.
    if (t.kind != TokenKind::Word) return 0;
    if (IsWord(t, "WHILE") || IsWord(t, "FOR")) {
        ++*pendingHeads;
        return 1;
    }
    if (IsWord(t, "DO")) {
        if (*pendingHeads == 0) return 1;
        --*pendingHeads;
        return 0;
    }
    for (const char* word : kOpeners)
        if (IsWord(t, word)) return 1;
    for (const char* word : kClosers)
        if (IsWord(t, word)) return -1;
    return 0;
}

// The index of the word that closes the function body opened at `function`; tokens.size() when
// the text ends first.
std::size_t FunctionClose(const std::vector<Token>& tokens, std::size_t function)
{
    // Depth starts at 1 for the function itself. The first word that brings the depth to 0 is the
    // function's close.
    int depth = 1, pendingHeads = 0;
    for (std::size_t i = function + 1; i < tokens.size(); ++i) {
        depth += BlockStep(tokens[i], &pendingHeads);
        if (depth == 0) return i;
    }
    return tokens.size();
}

// Builds a new token list. Each RETURN becomes "do return", its expression is copied up to an
// ending token at bracket depth 0, and " end" is added after it. For example, "RETURN a+b\n" gives
// "do return a+b end\n", and in "RETURN f(x,\n y)" the line end inside the brackets is kept.
std::vector<Token> TranslateReturns(const std::vector<Token>& tokens)
{
    std::vector<Token> out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!IsWord(tokens[i], "RETURN")) {
            out.push_back(tokens[i]);
            continue;
        }
        // The inserted token holds a space inside it. Join writes it out as is.
        out.push_back({TokenKind::Word, "do return"});
        int depth = 0;  // a line end inside brackets does not end the expression
        std::size_t j = i + 1;
        for (; j < tokens.size(); ++j) {
            const Token& t = tokens[j];
            if (depth == 0 && EndsReturn(t)) break;
            if (IsPunct(t, '(') || IsPunct(t, '[') || IsPunct(t, '{')) ++depth;
            if ((IsPunct(t, ')') || IsPunct(t, ']') || IsPunct(t, '}')) && depth > 0) --depth;
            out.push_back(t);
            // The inner body is translated recursively and its closing word is copied. Scanning
            // then resumes past that word, so the inner function's END does not end the outer
            // RETURN.
            if (IsWord(t, "function")) {
                // a function in the value: its body is code of its own, with its own RETURNs and END
                const std::size_t close = FunctionClose(tokens, j);
                const std::vector<Token> body(tokens.begin() + static_cast<std::ptrdiff_t>(j + 1),
                                              tokens.begin() + static_cast<std::ptrdiff_t>(close));
                const std::vector<Token> translated = TranslateReturns(body);
                out.insert(out.end(), translated.begin(), translated.end());
                // When the text ends inside the function, the rest of the text was its body, and
                // the RETURN closes at the end of the text.
                if (close == tokens.size()) {
                    j = close;
                    break;
                }
                out.push_back({TokenKind::Space, " "});  // the body may end in a word, " end" above all
                out.push_back(tokens[close]);
                j = close;
            }
        }
        out.push_back({TokenKind::Word, " end"});
        // Keeps the added " end" from joining a following word. "RETURN x END" gives "do return x
        // end END", not "...endEND".
        if (j < tokens.size() && tokens[j].kind == TokenKind::Word) out.push_back({TokenKind::Space, " "});
        // The loop's ++i lands on the ending token, which the next pass copies as an ordinary
        // token.
        i = j - 1;
    }
    return out;
}

}  // namespace

void CInterpreter::RemoveComment(std::string& text)
{
    Edit(text, [](std::vector<Token>& tokens) {
        for (Token& t : tokens)
            if (t.kind == TokenKind::Comment) t.text.clear();
    });
}

void CInterpreter::RenameKeyword(std::string& text, const char* keyword)
{
    if (!keyword) return;
    // For example, keyword "local" becomes "_local_".
    const std::string renamed = std::string("_") + keyword + "_";
    ReplaceWord(text, keyword, renamed.c_str());
}

void CInterpreter::ReplaceKeyword(std::string& text, const char* keyword, const char* replacement)
{
    ReplaceWord(text, keyword, replacement);
}

void CInterpreter::ReplaceLabel(std::string& text)
{
    // Works line by line. A match needs an identifier word, then a colon, then only spaces up to
    // the line end. "start:" becomes "::start::", with the spaces and the colon cleared. Leading
    // spaces stay, while "a: b" and a trailing comment both stop the match.
    Edit(text, [](std::vector<Token>& tokens) {
        std::size_t lineStart = 0;
        while (lineStart < tokens.size()) {
            const std::size_t word = SkipSpaces(tokens, lineStart);
            std::size_t colon = word + 1 < tokens.size() ? SkipSpaces(tokens, word + 1) : tokens.size();
            const std::size_t after = colon < tokens.size() ? SkipSpaces(tokens, colon + 1) : tokens.size();
            if (word < tokens.size() && tokens[word].kind == TokenKind::Word &&
                DialectLexer::IsIdentifier(tokens[word].text) && colon < tokens.size() && IsPunct(tokens[colon], ':') &&
                (after == tokens.size() || tokens[after].kind == TokenKind::Newline)) {
                tokens[word].text = "::" + tokens[word].text + "::";
                for (std::size_t i = word + 1; i <= colon; ++i) tokens[i].text.clear();
            }
            while (lineStart < tokens.size() && tokens[lineStart].kind != TokenKind::Newline) ++lineStart;
            ++lineStart;
        }
    });
}

void CInterpreter::ReplaceReturn(std::string& text)
{
    Edit(text, [](std::vector<Token>& tokens) { tokens = TranslateReturns(tokens); });
}

void CInterpreter::ReplaceGoto(std::string& text)
{
    Edit(text, [](std::vector<Token>& tokens) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            // "goto top:" loses its colon. When a second ':' follows the first, the text is left
            // alone.
            if (!IsWord(tokens[i], "goto")) continue;
            const std::size_t target = SkipSpaces(tokens, i + 1);
            if (target >= tokens.size() || tokens[target].kind != TokenKind::Word) continue;
            const std::size_t colon = SkipSpaces(tokens, target + 1);
            if (colon >= tokens.size() || !IsPunct(tokens[colon], ':')) continue;
            const bool doubled = colon + 1 < tokens.size() && IsPunct(tokens[colon + 1], ':');
            if (!doubled) tokens[colon].text.clear();
        }
    });
}

void CInterpreter::ReplaceIf(std::string& text, int which)
{
    // Any value other than 0 acts like 1.
    if (which == 0) ReplaceWord(text, "IF", "if");
    else ReplaceWord(text, "THEN", "then");
}

void CInterpreter::ReplaceWhile(std::string& text) { ReplaceLoopHead(text, "WHILE", "while"); }

void CInterpreter::ReplaceFor(std::string& text)
{
    // Loop heads are rewritten first. NEXT then becomes "end" everywhere, not only after FOR.
    ReplaceLoopHead(text, "FOR", "for");
    ReplaceWord(text, "NEXT", "end");
}

void CInterpreter::ReplaceEnd(std::string& text) { ReplaceWord(text, "END", "end"); }

void CInterpreter::ReplaceRepeat(std::string& text) { ReplaceWord(text, "AGAIN", "end"); }

void CInterpreter::ReplaceUntil(std::string& text) { ReplaceWord(text, "UNTIL", "until"); }
