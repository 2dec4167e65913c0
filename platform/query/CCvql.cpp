// Running one query statement: the script's words, then the statement as expression or block.
#include "CCvql.h"

#include "LuaProtected.h"
#include "QueryImage.h"
#include "QuerySandbox.h"
#include "QueryValueText.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// Chunk name given to every statement; the leading "=" makes Lua print "query" as it stands in
// messages, so errors read "query:1: ...".
constexpr const char* kStatementChunk = "=query";

// Only parses, in a throwaway state, so deciding what a text is never runs any of it. Mode "t"
// refuses precompiled binary chunks, and the parser's message is left in `error` when one is
// wanted.
bool Compiles(const std::string& text, const char* chunkName, std::string* error)
{
    std::unique_ptr<lua_State, void (*)(lua_State*)> scratch(luaL_newstate(), &lua_close);
    if (!scratch) {
        if (error) *error = "cannot create a Lua state";
        return false;
    }
    if (luaL_loadbufferx(scratch.get(), text.data(), text.size(), chunkName, "t") == LUA_OK) return true;
    if (error) *error = LuaProtected::ErrorText(scratch.get(), -1);
    return false;
}

// The leading token of a text, as the parser names it in "near '...'".
std::string FirstToken(const std::string& text)
{
    // Trace: "  foo.bar(1)" gives "foo.bar"; "+x" stops at once, and the max keeps one character,
    // giving "+"; an all-blank text gives "".
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = begin;
    auto wordChar = [](char c) { return c == '_' || c == '.' || std::isalnum(static_cast<unsigned char>(c)); };
    while (end < text.size() && wordChar(text[end])) ++end;
    return text.substr(begin, std::max<std::size_t>(end - begin, 1));
}

// For a text that is neither expression nor block: the block's message, unless the parser gave up
// on the block at its very first token, when the text was meant as an expression ("1 +").
std::string SyntaxError(const std::string& text, const std::string& expression)
{
    std::string blockError;
    std::string expressionError;
    // Both parses are redone here with messages, because Excute's first attempts ask for none.
    Compiles(text, kStatementChunk, &blockError);
    Compiles(expression, kStatementChunk, &expressionError);
    const std::string atStart = "near '" + FirstToken(text) + "'";
    // Trace for "1 +": FirstToken gives "1", so atStart is "near '1'"; the block's message ends
    // with it, so the expression's message is returned instead.
    const bool blockStopsAtStart = blockError.size() >= atStart.size() &&
                                   blockError.compare(blockError.size() - atStart.size(), atStart.size(), atStart) == 0;
    return blockStopsAtStart ? expressionError : blockError;
}

std::string FileName(const std::string& path)
{
    // Both separators count, so "C:\q\scri4m.esi" and "q/scri4m.esi" both give "scri4m.esi".
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// m_type is left as Excute set it. The result is cleared, so GetResult gives "" after any failure,
// and -1 is Excute's failure code.
int CCvql::Fail(std::string message)
{
    m_error = std::move(message);
    m_result.clear();
    return -1;
}

int CCvql::Load(const char* scriptPath)
{
    // Reset before anything can fail, so a failed Load leaves no earlier script usable and Excute
    // refuses to run.
    m_loaded = false;
    m_script.clear();
    const std::string path = scriptPath ? scriptPath : "";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Checked after reading: a file that cannot be opened leaves `in` failed, and an empty path is
    // refused as well.
    if (!in || path.empty()) {
        m_error = "cannot read the query script " + path;
        return 0;
    }
    const std::string chunk = "=" + FileName(path);
    // Syntax errors in the script are reported once here, with the parser's message in m_error,
    // rather than on every statement.
    if (!Compiles(text.str(), chunk.c_str(), &m_error)) return 0;
    m_script = text.str();
    m_scriptChunk = chunk;
    m_loaded = true;
    m_error.clear();
    return 1;
}

int CCvql::Excute(const char* statement, ZkImage image, void*)
{
    // Reset before the checks, so a failure that comes before any parsing reports kExpression.
    m_type = kExpression;
    if (!m_loaded) return Fail("no query script loaded");
    if (!image) return Fail("no image");
    const std::string text = statement ? statement : "";
    const std::string expression = "return " + text;
    // The expression form is tried first: "x + 1" compiles as "return x + 1" and gives a result,
    // while "x = 1" does not, and runs as a block.
    if (!Compiles(expression, kStatementChunk, nullptr)) {
        m_type = kStatement;
        if (!Compiles(text, kStatementChunk, nullptr)) return Fail(SyntaxError(text, expression));
    }

    // A fresh sandbox for every statement, so globals a statement sets never reach the next one.
    QuerySandbox sandbox;
    if (!sandbox.Open(m_budget)) return Fail("cannot create a Lua state");
    std::string result;
    std::string error;
    const bool ok = LuaProtected::Run(sandbox.State(), [&](lua_State* L) {
        QueryImage::Push(L, image);
        lua_setglobal(L, "image");
        // The script is loaded and run again in every sandbox, inside the budget, so its words
        // exist before the statement runs. Load errors go through lua_error to LuaProtected::Run.
        if (luaL_loadbufferx(L, m_script.data(), m_script.size(), m_scriptChunk.c_str(), "t") != LUA_OK) lua_error(L);
        lua_call(L, 0, 0);
        const std::string& chunk = m_type == kExpression ? expression : text;
        if (luaL_loadbufferx(L, chunk.data(), chunk.size(), kStatementChunk, "t") != LUA_OK) lua_error(L);
        // base is the chunk's own slot; lua_call replaces the chunk with its results, so they fill
        // base..top. No results make top base - 1, and Join gives "". "1, 'a'" gives "1, a".
        const int base = lua_gettop(L);
        lua_call(L, 0, LUA_MULTRET);
        if (m_type == kExpression) result = QueryValueText::Join(L, base, lua_gettop(L));
    }, &error);
    sandbox.Close();  // inside the budget: finalizers the statement left behind run now
    if (!ok) return Fail(error);
    m_result = std::move(result);
    m_error.clear();
    return 0;
}
