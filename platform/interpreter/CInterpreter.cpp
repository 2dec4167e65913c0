// The interpreter base: state lifetime, loading, calls, compiling, readings and handles.
#include "CInterpreter.h"

#include "DialectLexer.h"
#include "LuaProtected.h"
#include "ReadingEncoder.h"

#include <lua.hpp>

#include <cstring>
#include <ostream>

namespace LuaProtected {
namespace {

using Body = std::function<void(lua_State*)>;

// The protected entry point for Run. Stack slot 1 holds the Body pointer, and the stack is emptied
// so the body starts clean. A std::exception from the body becomes a Lua error carrying its
// message. The message is copied out and the error is raised after the catch block ends, so the
// exception object is gone before lua_error unwinds.
int Trampoline(lua_State* L)
{
    const auto* body = static_cast<const Body*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    std::string failure;
    try {
        (*body)(L);
        return 0;
    } catch (const std::exception& e) {  // Lua's own errors are no std::exception and pass through
        failure = e.what();
    }
    lua_pushlstring(L, failure.data(), failure.size());
    return lua_error(L);
}

}  // namespace

// Runs `body` under lua_pcall, so a Lua error or a std::exception from the body gives false, with
// the message in `error` when one is asked for. Two stack slots are needed for the trampoline and
// the body pointer. The pointer stays valid only for this call. The stack is put back to its entry
// height in both outcomes.
bool Run(lua_State* L, const Body& body, std::string* error)
{
    if (!L || !lua_checkstack(L, 2)) {
        if (error) *error = "script engine not open or out of stack";
        return false;
    }
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &Trampoline);
    lua_pushlightuserdata(L, const_cast<Body*>(&body));
    const int status = lua_pcall(L, 1, 0, 0);
    if (status != LUA_OK && error) *error = ErrorText(L, -1);
    lua_settop(L, top);
    return status == LUA_OK;
}

// Strings and numbers are read as text without calling __tostring, and the value at `index` is
// left as it was. Other types give a description, for example "(error object is a table value)".
std::string ErrorText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        lua_pushvalue(L, index);  // tolstring converts numbers in place: work on a copy
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        std::string out(text ? text : "", text ? length : 0);
        lua_pop(L, 1);
        return out;
    }
    return std::string("(error object is a ") + lua_typename(L, type) + " value)";
}

}  // namespace LuaProtected

namespace {

// Maps a null C string to "", so it can be passed to Lua calls and to std::string.
const char* Safe(const char* text) { return text ? text : ""; }

}  // namespace

void CInterpreter::StateCloser::operator()(lua_State* L) const noexcept { lua_close(L); }

CInterpreter::CInterpreter() = default;

CInterpreter::~CInterpreter() = default;

// Keeps the message for RetrieveResult and returns 0, so callers can write `return Fail(...)`.
int CInterpreter::Fail(std::string message)
{
    m_lastResult = std::move(message);
    return 0;
}

// Keeps the result text for RetrieveResult and returns 1.
int CInterpreter::Succeed(std::string result)
{
    m_lastResult = std::move(result);
    return 1;
}

// The new state stays in a local owner until its libraries load. On failure it is closed there,
// and any state opened earlier stays in place. The engine pointer is stored in the state's extra
// space, where FromState finds it.
int CInterpreter::Open()
{
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    if (!state) return Fail("cannot create a Lua state");
    *static_cast<CInterpreter**>(lua_getextraspace(state.get())) = this;
    std::string error;
    if (!LuaProtected::Run(state.get(), [](lua_State* L) { luaL_openlibs(L); }, &error)) return Fail(error);
    m_state = std::move(state);
    return Succeed();
}

// Handles are cleared together with the state, so ids given out before resolve to nothing
// afterwards.
void CInterpreter::Close()
{
    m_state.reset();
    m_handles.Clear();
}

int CInterpreter::LoadScript(const char* path)
{
    if (!m_state) return Fail("script engine not open");
    std::string error;
    // A load error is already on the stack, and lua_error raises it. The chunk then runs with no
    // arguments, and its results are dropped.
    const bool ok = LuaProtected::Run(m_state.get(), [path](lua_State* L) {
        if (luaL_loadfilex(L, Safe(path), "t") != LUA_OK) lua_error(L);  // "t": no bytecode
        lua_call(L, 0, 0);
    }, &error);
    return ok ? Succeed() : Fail(error);
}

int CInterpreter::DoEvents(const char* path, std::string& error)
{
    // A state is opened only when none exists, so a state that is already open keeps the globals
    // that earlier scripts set.
    if (!m_state && !Open()) {
        error = m_lastResult;
        return 0;
    }
    const int ok = LoadScript(path);
    error = ok ? std::string() : m_lastResult;
    return ok;
}

int CInterpreter::CallProc(const char* name, std::string& text)
{
    // `text` carries the message as well, because callers read `text` in both outcomes.
    if (!m_state) {
        text = "script engine not open";
        return Fail(text);
    }
    std::string result;
    std::string error;
    const bool ok = LuaProtected::Run(m_state.get(), [&](lua_State* L) {
        // The message copies Lua's own call error, so a missing or non-function global reads like
        // an ordinary script error.
        if (lua_getglobal(L, Safe(name)) != LUA_TFUNCTION)
            luaL_error(L, "attempt to call a %s value (global '%s')", luaL_typename(L, -1), Safe(name));
        lua_call(L, 0, 1);
        // A nil result gives empty text. luaL_tolstring honours __tostring, and a metamethod that
        // fails is caught by Run. Its pushed copy is discarded when Run resets the stack.
        if (!lua_isnil(L, -1)) {
            std::size_t length = 0;
            const char* s = luaL_tolstring(L, -1, &length);
            result.assign(s, length);
        }
    }, &error);
    text = ok ? result : error;
    return ok ? Succeed(result) : Fail(error);
}

int CInterpreter::CallCriteria(const char* name, int& result, std::string& error)
{
    if (!m_state) {
        error = "script engine not open";
        return Fail(error);
    }
    lua_Integer value = 0;
    const bool ok = LuaProtected::Run(m_state.get(), [&](lua_State* L) {
        if (lua_getglobal(L, Safe(name)) != LUA_TFUNCTION)
            luaL_error(L, "attempt to call a %s value (global '%s')", luaL_typename(L, -1), Safe(name));
        lua_call(L, 0, 1);
        int isInteger = 0;
        value = lua_tointegerx(L, -1, &isInteger);
        // Accepts only values that are integers and fit in int. For example, 3.0 and "3" give 3,
        // while 2.5 and 2^40 fail.
        if (!isInteger || value < INT32_MIN || value > INT32_MAX) luaL_error(L, "'%s' gave no integer", Safe(name));
    }, &error);
    if (!ok) return Fail(error);
    result = static_cast<int>(value);
    error.clear();
    return Succeed(std::to_string(result));
}

// A throwaway state is used, so no open state is needed. Both texts are only compiled, never run.
// The chunk name "=name" makes errors read "name:line: ...".
int CInterpreter::CompileFunc(std::ostream& file, const char* name, const char* body, std::string& error)
{
    const std::string functionName = Safe(name);
    const std::string text = Safe(body);
    if (!DialectLexer::IsIdentifier(functionName)) {
        error = "invalid function name '" + functionName + "'";
        return 0;
    }
    std::unique_ptr<lua_State, StateCloser> scratch(luaL_newstate());
    if (!scratch) {
        error = "cannot create a Lua state";
        return 0;
    }
    const std::string chunkName = "=" + functionName;
    // The body alone must be a complete block, so it cannot close the function and add code of
    // its own at the script's top level.
    const std::string wrapped = "function " + functionName + "() " + text + "\nend\n";
    // The stack is emptied after each successful load, so the next check starts clean. The header
    // shares the body's first line, so errors in the wrapped text keep the body's own line
    // numbers.
    for (const std::string* chunk : {&text, &wrapped}) {
        if (luaL_loadbufferx(scratch.get(), chunk->data(), chunk->size(), chunkName.c_str(), "t") != LUA_OK) {
            error = LuaProtected::ErrorText(scratch.get(), -1);
            return 0;
        }
        lua_settop(scratch.get(), 0);
    }
    // The function is written only after both checks pass, so a body with an error leaves the file
    // untouched.
    file << '\n' << wrapped;
    if (!file) {
        error = "cannot write the script file";
        return 0;
    }
    error.clear();
    return 1;
}

int CInterpreter::CompileBank(std::ostream& file, const char* sight, const char* tool,
                              const ReadingRecordView* readings, std::string& error)
{
    // `sight` and `tool` appear only in this message; the file gets the encoded fields alone.
    if (!readings) {
        error = std::string("no readings for ") + Safe(sight) + "." + Safe(tool);
        return Fail(error);
    }
    file << ReadingEncoder::Fields(*readings);
    if (!file) {
        error = "cannot write the script file";
        return Fail(error);
    }
    error.clear();
    return Succeed();
}

// The readings are encoded as Lua source, run as a chunk that returns a table, and copied field by
// field into the global table. Existing fields that are not among the new readings therefore
// remain. For sight "cam" and tool "edge" the global is "__cam_edge".
int CInterpreter::SetReadingBank(const char* sight, const char* tool, const ReadingRecordView* readings)
{
    if (!m_state || !readings) return Fail("script engine not open or no readings");
    const std::string chunk = "return {\n" + ReadingEncoder::Fields(*readings) + "}\n";
    const std::string tableName = std::string("__") + Safe(sight) + "_" + Safe(tool);
    std::string error;
    const bool ok = LuaProtected::Run(m_state.get(), [&](lua_State* L) {
        if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=readings", "t") != LUA_OK) lua_error(L);
        lua_call(L, 0, 1);  // 1: the new readings
        // A global of that name that is missing or is not a table is replaced by a new empty
        // table.
        if (lua_getglobal(L, tableName.c_str()) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setglobal(L, tableName.c_str());
        }
        lua_pushnil(L);  // 2: the tool table
        // lua_next leaves the key and the value on the stack. The key is copied and moved below
        // the value, so settable consumes the copy and the value and leaves the original key for
        // the next lua_next.
        while (lua_next(L, 1)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_settable(L, 2);
        }
    }, &error);
    return ok ? Succeed() : Fail(error);
}

int CInterpreter::RegHandleId(const char* name, int id)
{
    // Id 0 stands for a null object and is refused.
    if (!m_state || id == 0) return Fail("script engine not open or null handle");
    std::string error;
    const bool ok = LuaProtected::Run(m_state.get(), [&](lua_State* L) {
        lua_pushinteger(L, id);
        lua_setglobal(L, Safe(name));
    }, &error);
    return ok ? Succeed() : Fail(error);
}

int CInterpreter::RegExtender(const char* name, HostFunction function)
{
    if (!m_state || !function) return Fail("script engine not open or no function");
    std::string error;
    const bool ok = LuaProtected::Run(m_state.get(), [&](lua_State* L) {
        lua_pushcfunction(L, function);
        lua_setglobal(L, Safe(name));
    }, &error);
    return ok ? Succeed() : Fail(error);
}

CInterpreter* CInterpreter::FromState(lua_State* L)
{
    // Reads the pointer that Open stored. Lua 5.3 starts each new thread's extra space as a copy
    // of the main thread's, so host functions called inside coroutines find the engine too.
    return L ? *static_cast<CInterpreter**>(lua_getextraspace(L)) : nullptr;
}

void* CInterpreter::ResolveHandleId(lua_State* L, int index, std::type_index type)
{
    CInterpreter* engine = FromState(L);
    // Only numbers with an integer value resolve: 3.0 counts, but 3.5 and the string "3" do not.
    if (!engine || lua_type(L, index) != LUA_TNUMBER) return nullptr;
    int isInteger = 0;
    const lua_Integer id = lua_tointegerx(L, index, &isInteger);
    return isInteger ? engine->m_handles.Resolve(id, type) : nullptr;
}

// Each coordinate comes from the named field first, then from the array position. Both reads are
// raw, so metatables play no part. For example, {x=4, [2]=7} gives (4, 7). The outputs are written
// only when both reads succeed.
int CInterpreter::ParsePos(lua_State* L, int index, double* x, double* y)
{
    if (!L || !x || !y || lua_type(L, index) != LUA_TTABLE) return 0;
    index = lua_absindex(L, index);
    auto read = [L, index](const char* name, lua_Integer position, double* out) {
        lua_pushstring(L, name);
        if (lua_rawget(L, index) != LUA_TNUMBER) {
            lua_pop(L, 1);
            if (lua_rawgeti(L, index, position) != LUA_TNUMBER) {
                lua_pop(L, 1);
                return false;
            }
        }
        *out = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return true;
    };
    double px = 0.0;
    double py = 0.0;
    if (!read("x", 1, &px) || !read("y", 2, &py)) return 0;
    *x = px;
    *y = py;
    return 1;
}
