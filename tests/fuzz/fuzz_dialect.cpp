// Fuzz target: the dialect translator on any text; no Lua comment may survive into the output.
#include "CInterpreter.h"
#include "DialectLexer.h"
#include "ScriptDialect.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ScriptDialect::TranslateToLua(text);

    std::string code;
    for (const DialectLexer::Token& t : DialectLexer::Tokenize(text)) {
        if (t.kind == DialectLexer::TokenKind::Comment) __builtin_trap();  // "//" left in the code
        code += t.kind == DialectLexer::TokenKind::Literal ? std::string(" ") : t.text;
    }
    if (code.find("--") != std::string::npos) __builtin_trap();

    std::ostringstream file;
    std::string error;
    CInterpreter::CompileFunc(file, "ev", text.c_str(), error);
    return 0;
}
