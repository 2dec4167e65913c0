// Fuzz target: the element-expression script over any body, element names and readings. Once the body
// check passes, the script loads in an engine without os and io, defines only its own globals, and
// gives every text back byte for byte.
#include "ElementScriptComposer.h"
#include "ZkReadings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The hook fires after this many instructions, so top-level code running that long raises an error
// and the load traps.
constexpr int kMaxInstructions = 1000000;  // the top level only defines; anything longer is a fault

// Read once and cached; a file that cannot be opened gives empty text.
const std::string& MathLibrary()
{
    static const std::string text = [] {
        std::ifstream in(QUEL_SOURCE_DIR "/res/zol/escript/math.esi", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return text;
}

// The globals the math library defines, allowed to appear when the composer uses it.
const char* const kKeypadFunctions[] = {"h2d", "h2b", "d2h", "d2b", "b2d", "b2h", "sin", "cos", "tan", "deg"};

// Raising an error from the count hook aborts the running chunk, so lua_pcall fails.
void Runaway(lua_State* L, lua_Debug*) { luaL_error(L, "runaway top level"); }

// A state with the libraries a script may use, os, io, package and debug left out.
lua_State* SafeState()
{
    // Only base, table, string, math, utf8 and coroutine are opened; luaL_requiref with 1 also
    // sets each as a global, and the pop drops the copy it leaves on the stack.
    lua_State* L = luaL_newstate();
    const luaL_Reg libraries[] = {{"_G", luaopen_base},         {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8},  {LUA_COLIBNAME, luaopen_coroutine}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    // Setting these names to nil leaves the script no global way to load code or files.
    for (const char* unsafe : {"dofile", "loadfile", "load", "require"}) {
        lua_pushnil(L);
        lua_setglobal(L, unsafe);
    }
    return L;
}

// The globals and their values, as a registry table.
int SnapshotGlobals(lua_State* L)
{
    lua_newtable(L);
    lua_pushglobaltable(L);
    lua_pushnil(L);
    // With the new table at -3, the global table at -2 and the key on top, each step leaves key,
    // key, value, so rawset at -5 stores into the new table and the original key stays for the
    // next lua_next.
    while (lua_next(L, -2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
    }
    // Pops the global table; luaL_ref then pops the snapshot and returns its registry key.
    lua_pop(L, 1);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

std::string Text(FuzzedDataProvider& in, std::size_t most) { return in.ConsumeRandomLengthString(most); }

std::string Name(FuzzedDataProvider& in)
{
    // "end" is a Lua reserved word and half the draws are random text, so names that cannot be
    // globals are exercised too.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return "line" + std::to_string(in.ConsumeIntegralInRange(0, 9));
    case 1: return "end";
    default: return Text(in, 12);
    }
}

void FillReadings(FuzzedDataProvider& in, ZkReadings& r)
{
    // Up to six readings per record, each tagged t<k> or with random text, so tags may repeat or
    // be empty.
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int k = 0; k < count; ++k) {
        const std::string tag = in.ConsumeBool() ? "t" + std::to_string(k) : Text(in, 10);
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: r.SetText(tag, Text(in, 1100)); break;
        case 1: r.SetInt64(tag, in.ConsumeIntegral<std::int64_t>()); break;
        case 2: r.SetReal(tag, in.ConsumeFloatingPoint<double>()); break;
        case 3: r.SetInt(tag, in.ConsumeIntegral<int>()); break;
        case 4: r.SetNumbers(tag, ZRD_SIZE, {in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()}); break;
        default:
            r.SetQuads(tag, in.ConsumeIntegralInRange<int>(ZRD_LINE, ZRD_ELLIPSE),
                       {in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                        in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()});
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const ElementScriptUse use = static_cast<ElementScriptUse>(in.ConsumeIntegralInRange(0, 2));
    const std::string body = Text(in, 200);
    // The vector is sized once and never grows, so the record addresses held by elements stay
    // valid.
    std::vector<ZkReadings> records(static_cast<std::size_t>(in.ConsumeIntegralInRange(0, 4)));
    std::vector<ScriptElement> elements;
    for (ZkReadings& record : records) {
        FillReadings(in, record);
        elements.push_back({Name(in), &record});
    }

    const ElementScriptComposer composer(use);
    std::string script, error;
    if (!composer.Compose(body, MathLibrary(), elements, script, error))
        return 0;

    lua_State* L = SafeState();
    const int before = SnapshotGlobals(L);
    lua_sethook(L, Runaway, LUA_MASKCOUNT, kMaxInstructions);
    // Mode "t" accepts text only, so a binary chunk would fail the load.
    if (luaL_loadbufferx(L, script.data(), script.size(), "=composed", "t") != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK)
        __builtin_trap();  // a checked body always gives a script that loads

    // the script's own globals: its function, the library's ten, the usable elements' tables
    std::set<std::string> own{composer.FunctionName()};
    if (composer.UsesLibrary())
        own.insert(std::begin(kKeypadFunctions), std::end(kKeypadFunctions));
    // Maps each usable name to its last element's readings.
    std::map<std::string, const ZkReadings*> tables;  // the last element of a name wins
    for (const ScriptElement& element : elements)
        if (ElementScriptComposer::IsUsableElementName(element.name))
            tables[element.name] = element.readings;
    for (const auto& entry : tables)
        own.insert(entry.first);

    lua_rawgeti(L, LUA_REGISTRYINDEX, before);
    lua_pushglobaltable(L);
    lua_pushnil(L);
    // Each global not in own must equal its snapshot value; a new global is nil in the snapshot,
    // so it fails the raw comparison too.
    while (lua_next(L, -2) != 0) {  // every global is either its own or unchanged
        const bool textKey = lua_type(L, -2) == LUA_TSTRING;
        if (!textKey || !own.count(lua_tostring(L, -2))) {
            lua_pushvalue(L, -2);
            // Stack here: snapshot, globals, key, value, key copy; rawget at -5 looks the key up
            // in the snapshot.
            lua_rawget(L, -5);
            if (!lua_rawequal(L, -1, -2)) {
                std::fprintf(stderr, "global %s changed\n", textKey ? lua_tostring(L, -3) : "(not a name)");
                __builtin_trap();
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    // Pops the global table and the snapshot.
    lua_pop(L, 2);

    if (lua_getglobal(L, composer.FunctionName()) != LUA_TFUNCTION)
        __builtin_trap();
    lua_pop(L, 1);
    for (const auto& [name, record] : tables) {
        if (lua_getglobal(L, name.c_str()) != LUA_TTABLE)
            __builtin_trap();
        // Only text readings with at least one text are checked: the table's field under the
        // reading's tag must hold the first text, compared with its length so embedded zero bytes
        // count.
        for (int k = 0; k < record->Count(); ++k) {
            const ZkReadings::Reading* reading = record->At(k);
            if (reading->type != ZRD_TEXT || reading->texts.empty())
                continue;
            lua_pushlstring(L, reading->tag.data(), reading->tag.size());
            std::size_t length = 0;
            const char* back = lua_rawget(L, -2) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
            if (!back || std::string(back, length) != reading->texts.front()) {
                std::fprintf(stderr, "the text of %s's reading %d came back changed\n", name.c_str(), k);
                __builtin_trap();
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    return 0;
}
