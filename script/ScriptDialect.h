// Translation of the event dialect (IF/THEN/END, FOR/NEXT, WHILE/AGAIN, DO/UNTIL, ...) to Lua.
#pragma once

#include <string>

namespace ScriptDialect {

/// Rewrites a dialect event text into Lua, in place. Quoted strings and long brackets pass
/// unchanged, "//" comments are removed and words match whole. Line numbers are kept, so
/// compiler messages point at the user's lines. An empty text stays empty.
void TranslateToLua(std::string& text);

}  // namespace ScriptDialect
