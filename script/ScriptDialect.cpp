// The fixed sequence of dialect rewrites; the order matters (see the step comments).
#include "ScriptDialect.h"

#include "CInterpreter.h"
#include "DialectLexer.h"

namespace ScriptDialect {

void TranslateToLua(std::string& text)
{
    if (text.empty()) return;
    DialectLexer::ReplaceInCode(text, "--", "_");  // a Lua comment mark never reaches the compiler
    CInterpreter::RemoveComment(text);
    // The user's lower-case Lua keywords become plain names; only the dialect's words open blocks.
    for (const char* keyword : {"if", "for", "then", "do", "end", "elseif", "else", "break", "return", "while",
                                "repeat", "and", "or", "not", "until"})
        CInterpreter::RenameKeyword(text, keyword);
    DialectLexer::ReplaceInCode(text, "!=", "~=");  // before the lone "!", so "!=" is never split
    DialectLexer::ReplaceInCode(text, "&&", " and ");
    DialectLexer::ReplaceInCode(text, "||", " or ");
    DialectLexer::ReplaceInCode(text, "!", " not ");
    CInterpreter::ReplaceKeyword(text, "BREAK", "do break end");
    CInterpreter::ReplaceKeyword(text, "ELSE", "else");
    CInterpreter::ReplaceKeyword(text, "SET", "local");
    CInterpreter::ReplaceLabel(text);
    CInterpreter::ReplaceKeyword(text, "JUMP", "goto");
    CInterpreter::ReplaceReturn(text);
    CInterpreter::ReplaceGoto(text);
    CInterpreter::ReplaceIf(text, 0);
    CInterpreter::ReplaceIf(text, 1);
    // The DOs of WHILE and FOR are claimed here, so the only DO left opens a post-tested loop.
    CInterpreter::ReplaceWhile(text);
    CInterpreter::ReplaceFor(text);
    CInterpreter::ReplaceEnd(text);
    CInterpreter::ReplaceRepeat(text);
    CInterpreter::ReplaceKeyword(text, "DO", "repeat");
    CInterpreter::ReplaceUntil(text);
}

}  // namespace ScriptDialect
