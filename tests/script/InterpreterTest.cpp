// The interpreter base: loading and calls, typed table values, handles and function checks.
#include "CInterpreter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sstream>

namespace {

struct Camera {};
struct Device {};

class Interpreter : public ::testing::Test {
protected:
    ScratchDir dir;
    CInterpreter lua;

    // Loads `source` from a file named "main.lua" into an open state.
    void Load(const std::string& source)
    {
        WriteText(dir.File("main.lua"), source);
        std::string error;
        // A failed ASSERT inside this void helper ends only Load, not the test. DoEvents works
        // both on a fresh interpreter and after Open, and extenders registered beforehand stay
        // callable: the handle and point tests rely on that.
        ASSERT_TRUE(lua.DoEvents(dir.File("main.lua").c_str(), error)) << error;
    }

    // Uses EXPECT rather than ASSERT so that a failing call still hands back its text, which then
    // holds the error message.
    std::string Call(const char* name)
    {
        std::string text;
        EXPECT_TRUE(lua.CallProc(name, text)) << text;
        return text;
    }
};

TEST_F(Interpreter, CallProcGivesTheFirstResultAsText)
{
    // The five functions cover several results, a float, no result, a boolean and a string.
    Load("function f() return 3, 4 end\nfunction g() return 2.5 end\nfunction h() end\n"
         "function b() return true end\nfunction s() return 'ok' end\n");
    // Only the first of the two results is kept, and an integer is written without a decimal part.
    EXPECT_EQ(Call("f"), "3");
    EXPECT_EQ(Call("g"), "2.5");
    // A function that returns nothing still succeeds, with empty text.
    EXPECT_EQ(Call("h"), "");
    EXPECT_EQ(Call("b"), "true");
    EXPECT_EQ(Call("s"), "ok");
    std::string result;
    // RetrieveResult hands back the text of the last call again, here the 'ok' from s.
    lua.RetrieveResult(result);
    EXPECT_EQ(result, "ok");
}

TEST_F(Interpreter, ErrorsNameTheScriptFileAndLine)
{
    Load("x = 1\nfunction boom()\n  error('bad thing')\nend\nfunction nested() return undefined_fn() end\n");
    std::string text;
    EXPECT_FALSE(lua.CallProc("boom", text));
    EXPECT_EQ(text, dir.File("main.lua") + ":3: bad thing");
    EXPECT_FALSE(lua.CallProc("nested", text));
    EXPECT_NE(text.find("undefined_fn"), std::string::npos) << text;
    EXPECT_FALSE(lua.CallProc("missing", text));
    EXPECT_NE(text.find("missing"), std::string::npos) << text;
    // The global x holds the number 1, so calling it fails.
    EXPECT_FALSE(lua.CallProc("x", text));  // not a function

    WriteText(dir.File("bad.lua"), "a = 1\nb = = 2\n");
    EXPECT_FALSE(lua.LoadScript(dir.File("bad.lua").c_str()));
    lua.RetrieveResult(text);
    EXPECT_EQ(text.rfind(dir.File("bad.lua") + ":2:", 0), 0u) << text;
}

TEST_F(Interpreter, RefusesBytecodeAndMissingFiles)
{
    // A leading escape byte followed by "Lua" marks a precompiled chunk, which must be refused
    // with a message naming it binary.
    WriteText(dir.File("chunk.luac"), "\x1bLuaS rest");
    std::string error;
    EXPECT_FALSE(lua.DoEvents(dir.File("chunk.luac").c_str(), error));
    EXPECT_NE(error.find("binary"), std::string::npos) << error;
    EXPECT_FALSE(lua.DoEvents(dir.File("none.lua").c_str(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A default-built interpreter is closed, and every entry point reports failure instead of touching
// a missing state.
TEST_F(Interpreter, ClosedEngineFailsEveryCall)
{
    std::string text;
    int value = 0;
    EXPECT_FALSE(lua.IsOpen());
    EXPECT_FALSE(lua.CallProc("f", text));
    EXPECT_FALSE(lua.LoadScript("x.lua"));
    EXPECT_FALSE(lua.GetVarVal("zol", "ack", value));
    EXPECT_FALSE(lua.SetVarVal("zol", "ack", 1));
    ASSERT_TRUE(lua.Open());
    lua.Close();
    // After Open and Close the state is gone again, so even the built-in print can no longer be
    // called.
    EXPECT_FALSE(lua.CallProc("print", text));
}

TEST_F(Interpreter, IndexedValuesMapTheStoreIndexToLuaPositions)
{
    Load("var = { n = { 10, 20, 30 }, good = false }\n"
         "function second() return var.n[2] end\nfunction first() return var.n[1] end\n");
    double value = 0;
    // Store index 1 reads var.n[2], which is 20: a store index is the Lua position minus one.
    ASSERT_TRUE(lua.GetVarVal("var", "n", 1, value));
    EXPECT_EQ(value, 20.0);
    // Store index 0 writes var.n[1], which the call to first then shows as 1.5 while var.n[2]
    // stays 20.
    ASSERT_TRUE(lua.SetVarVal("var", "n", 0, 1.5));
    EXPECT_EQ(Call("first"), "1.5");
    EXPECT_EQ(Call("second"), "20");
    EXPECT_FALSE(lua.GetVarVal("var", "n", 3, value));  // var.n[4] is nil
    // -2 lies below the -1 scalar marker and is refused.
    EXPECT_FALSE(lua.GetVarVal("var", "n", -2, value));
    EXPECT_FALSE(lua.SetVarVal("var", "good", 0, true));  // var.good is no table
    bool good = true;
    ASSERT_TRUE(lua.GetVarVal("var", "good", -1, good));  // -1: a scalar of the store
    EXPECT_FALSE(good);
}

TEST_F(Interpreter, ValuesConvertByTheRequestedType)
{
    Load("t = { i = 7, f = 2.75, big = 1e12, s = '12', word = 'abc', yes = true, one = 1,\n"
         "      c = { red = 1, green = 300, blue = -4 }, bad = { red = 'x' } }\n");
    struct IntCase {
        const char* key;
        bool ok;
        int value;
    };
    // For int: 2.75 truncates to 2 and the string '12' converts to 12. 1e12 does not fit an int,
    // and 'abc', true and a missing key all fail.
    for (const IntCase& c : {IntCase{"i", true, 7}, {"f", true, 2}, {"s", true, 12}, {"big", false, 0},
                             {"word", false, 0}, {"yes", false, 0}, {"none", false, 0}}) {
        int value = 0;
        EXPECT_EQ(lua.GetVarVal("t", c.key, value) != 0, c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.key;
        }
    }
    bool flag = false;
    // The number 1 reads as true, but a non-numeric string is no boolean.
    EXPECT_TRUE(lua.GetVarVal("t", "one", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(lua.GetVarVal("t", "word", flag));
    std::string text;
    // A number is written in its shortest form ("2.75") and a boolean as "true", but a table has
    // no text form.
    EXPECT_TRUE(lua.GetVarVal("t", "f", text));
    EXPECT_EQ(text, "2.75");
    EXPECT_TRUE(lua.GetVarVal("t", "yes", text));
    EXPECT_EQ(text, "true");
    EXPECT_FALSE(lua.GetVarVal("t", "c", text));
    double real = 0;
    EXPECT_TRUE(lua.GetVarVal("t", "s", real));
    EXPECT_EQ(real, 12.0);
    ScriptRgba color;
    // Each colour channel is clamped to 0..255, so green 300 becomes 255 and blue -4 becomes 0.
    // The missing alpha reads as 0.
    ASSERT_TRUE(lua.GetVarVal("t", "c", color));
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.green, 255);
    EXPECT_EQ(color.blue, 0);
    EXPECT_EQ(color.alpha, 0);
    // A single non-numeric channel fails the whole colour read.
    EXPECT_FALSE(lua.GetVarVal("t", "bad", color));
    EXPECT_FALSE(lua.GetVarVal("nosuch", "i", real));
    // A new key can be added to an existing table, but a missing table is not created: the write
    // at the end fails.
    EXPECT_TRUE(lua.SetVarVal("t", "new", "text"));
    EXPECT_TRUE(lua.GetVarVal("t", "new", text));
    EXPECT_EQ(text, "text");
    EXPECT_FALSE(lua.SetVarVal("nosuch", "x", 1));
}

TEST_F(Interpreter, HostileMetatablesGiveFailuresNotAborts)
{
    // The table's read and write metamethods raise errors, and the global table refuses any new
    // global with the key's name in the message.
    Load("t = setmetatable({}, { __index = function() error('no reads') end,\n"
         "                        __newindex = function() error('no writes') end })\n"
         "setmetatable(_G, { __newindex = function(_, k) error('global ' .. k) end })\n");
    int value = 0;
    // Errors raised inside metamethods come back as false returns, not as a process abort.
    EXPECT_FALSE(lua.GetVarVal("t", "x", value));
    EXPECT_FALSE(lua.SetVarVal("t", "x", 1));
    // RegExtender stores the function as a global, so the __newindex on _G rejects it, and the
    // message naming "newfn" is left for RetrieveResult.
    EXPECT_FALSE(lua.RegExtender("newfn", [](lua_State*) { return 0; }));
    std::string text;
    lua.RetrieveResult(text);
    EXPECT_NE(text.find("global newfn"), std::string::npos) << text;
}

// Pushes the Camera pointer that argument 1 resolves to. The callers below read this back as null
// when the argument is no camera handle.
int ProbeCamera(lua_State* L)
{
    lua_pushlightuserdata(L, CInterpreter::ResolveHandle<Camera>(L, 1));
    return 1;
}

TEST_F(Interpreter, HandlesAreSmallIdsResolvedOnlyWithTheirType)
{
    Camera camera;
    Camera other;
    Device device;
    ASSERT_TRUE(lua.Open());
    ASSERT_TRUE(lua.RegHandle("__CAM_HANDLE__", &camera));
    ASSERT_TRUE(lua.RegHandle("__DEVICE_HANDLE_", &device));
    // Ids are counted across all types in order of first use: camera 1, device 2, and the
    // unregistered other 3. A null pointer gets 0.
    const int otherId = lua.HandleFor(&other);
    EXPECT_EQ(lua.HandleFor(&camera), 1);
    EXPECT_EQ(otherId, 3);
    EXPECT_EQ(lua.HandleFor<Camera>(nullptr), 0);
    ASSERT_TRUE(lua.RegExtender("probe", &ProbeCamera));
    Load("function cam() return probe(__CAM_HANDLE__) end\n"
         "function dev() return probe(__DEVICE_HANDLE_) end\n"
         "function forged() return probe(__CAM_HANDLE__ + 100) end\n"
         "function other() return probe(3) end\n"
         "function text() return probe('1') end\n"
         "function id() return __CAM_HANDLE__ end\n");
    lua_State* L = lua.State();
    // Calls a global under lua_pcall with one result and returns it as a pointer. lua_touserdata
    // yields NULL for anything that is not userdata.
    auto call = [&](const char* name) {
        lua_getglobal(L, name);
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
        void* p = lua_touserdata(L, -1);
        lua_pop(L, 1);
        return p;
    };
    EXPECT_EQ(call("cam"), &camera);
    // The device's id 2 exists but was given for a Device, so resolving it as a Camera fails.
    EXPECT_EQ(call("dev"), nullptr);  // a device id is no camera
    // 101 was never handed out, so it resolves to nothing.
    EXPECT_EQ(call("forged"), nullptr);
    // The literal 3 works because HandleFor gave that id to a Camera even without a global name.
    EXPECT_EQ(call("other"), &other);
    // The string '1' is refused even though it would convert to the camera's id.
    EXPECT_EQ(call("text"), nullptr);
    // Within Lua a handle is a plain integer.
    EXPECT_EQ(Call("id"), "1");
    EXPECT_EQ(CInterpreter::FromState(L), &lua);
    lua.Close();
    ASSERT_TRUE(lua.Open());
    // Device would have kept id 2 had Close not cleared the table, so ids restart at 1.
    EXPECT_EQ(lua.HandleFor(&device), 1) << "Close forgets the ids";
}

TEST_F(Interpreter, CompileFuncAppendsACheckedFunction)
{
    std::ostringstream file;
    std::string error;
    // Each accepted body is wrapped as "\nfunction NAME() BODY\nend\n" and appended to the stream.
    // An empty body still gets the space and newline.
    ASSERT_TRUE(CInterpreter::CompileFunc(file, "on_start", "x = 1\nreturn x", error)) << error;
    ASSERT_TRUE(CInterpreter::CompileFunc(file, "empty", "", error)) << error;
    EXPECT_EQ(file.str(), "\nfunction on_start() x = 1\nreturn x\nend\n\nfunction empty() \nend\n");

    struct Bad {
        const char* name;
        const char* body;
        const char* message;
    };
    for (const Bad& b : {Bad{"ev", "a = 1\nb = = 2", "ev:2:"}, Bad{"ev", "end\nos.exit()\nfunction again()", "ev:1:"},
                         Bad{"ev", "return ...", "ev:1:"}, Bad{"bad name", "x = 1", "invalid function name"},
                         Bad{"ev", "\x1bLua", "binary"}}) {
        std::ostringstream out;
        EXPECT_FALSE(CInterpreter::CompileFunc(out, b.name, b.body, error)) << b.body;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.body << " -> " << error;
        EXPECT_EQ(out.str(), "") << b.body;
    }
}

int ParsePoint(lua_State* L)
{
    // x and y start at -1 so that any value ParsePos writes is visible in the results.
    double x = -1;
    double y = -1;
    const int ok = CInterpreter::ParsePos(L, 1, &x, &y);
    lua_pushinteger(L, ok);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 3;
}

TEST_F(Interpreter, ParsePosReadsNamedOrPositionalPoints)
{
    ASSERT_TRUE(lua.Open());
    ASSERT_TRUE(lua.RegExtender("pt", &ParsePoint));
    Load("function named() local ok, x, y = pt({x = 1.5, y = 2}) return ok .. ',' .. x .. ',' .. y end\n"
         "function list() local ok, x, y = pt({3, 4}) return ok .. ',' .. x .. ',' .. y end\n"
         "function half() local ok = pt({x = 1}) return ok end\n"
         "function none() local ok = pt(5) return ok end\n");
    // The pushed values are Lua floats, so the integer 2 from the table shows as "2.0". Named {x,
    // y} and positional {3, 4} both parse. A table lacking y, or a non-table, gives 0.
    EXPECT_EQ(Call("named"), "1,1.5,2.0");
    EXPECT_EQ(Call("list"), "1,3.0,4.0");
    EXPECT_EQ(Call("half"), "0");
    EXPECT_EQ(Call("none"), "0");
}

}  // namespace
