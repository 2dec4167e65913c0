// The interpreter base: one Lua 5.3 state, script loading and calls, table values, handles.
#pragma once

#include "HandleRegistry.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <typeindex>

struct lua_State;
class ReadingRecordView;

/// A colour read from a script table {red=, green=, blue=, alpha=} (alpha optional, 0).
struct ScriptRgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

/// Owns one Lua state (Debian's C++ build, so Lua errors unwind C++ frames). Every entry into
/// Lua runs protected: a script error, a failed conversion or a hostile metatable gives a
/// failure result, never an abort. Integer results: nonzero on success. Texts are UTF-8.
/// Thread: one thread at a time (the caller's); no lock.
class CInterpreter {
public:
    using HostFunction = int (*)(lua_State*);

    CInterpreter();
    virtual ~CInterpreter();
    CInterpreter(const CInterpreter&) = delete;
    CInterpreter& operator=(const CInterpreter&) = delete;

    /// Creates a fresh state with the standard libraries (replacing an open one). Handles
    /// registered before stay valid.
    int Open();
    /// Releases the state and forgets all handles; later calls fail until Open.
    void Close();
    bool IsOpen() const { return m_state != nullptr; }
    /// The open state or nullptr; for host-function registration helpers.
    lua_State* State() const { return m_state.get(); }

    /// Loads a text script (chunk name "@path", so errors read "path:line: message") and runs its
    /// top level. The error text is kept for RetrieveResult.
    int LoadScript(const char* path);
    /// LoadScript, opening a state first when none is open.
    int DoEvents(const char* path, std::string& error);
    /// Calls the global function `name` without arguments; `text` gets its first result as text
    /// ("" for none or nil), or the error message.
    int CallProc(const char* name, std::string& text);
    /// Calls `name`; `result` gets its first result as an integer.
    int CallCriteria(const char* name, int& result, std::string& error);
    /// The text of the last call's result or error.
    void RetrieveResult(std::string& text) const { text = m_lastResult; }

    /// Checks `body` (it must be a complete block of its own) and appends
    /// "\nfunction <name>() <body>\nend\n" to `file`. On a syntax error 0 and the message in
    /// the form "<name>:<line>: ..." with the body's own line numbers. Needs no open state.
    static int CompileFunc(std::ostream& file, const char* name, const char* body, std::string& error);
    /// Appends the reading fields of one tool (ReadingEncoder format) to `file`.
    int CompileBank(std::ostream& file, const char* sight, const char* tool, const ReadingRecordView* readings,
                    std::string& error);
    /// Copies the readings into the state's table "__<sight>_<tool>" (created when missing).
    int SetReadingBank(const char* sight, const char* tool, const ReadingRecordView* readings);

    /// table.key of the open state. Conversions: bool from a boolean or number; int from a
    /// number or numeric text (floats truncated when in range); double from a number or numeric
    /// text; text from a string, number or boolean; colour from a table of numbers.
    int GetVarVal(const char* table, const char* key, bool& value);
    int GetVarVal(const char* table, const char* key, int& value);
    int GetVarVal(const char* table, const char* key, double& value);
    int GetVarVal(const char* table, const char* key, std::string& value);
    int GetVarVal(const char* table, const char* key, ScriptRgba& value);
    /// table.key[index + 1]: `index` is 0-based (the variables store's), Lua's arrays 1-based;
    /// index -1 (a scalar of the store) addresses table.key itself.
    int GetVarVal(const char* table, const char* key, int index, bool& value);
    int GetVarVal(const char* table, const char* key, int index, int& value);
    int GetVarVal(const char* table, const char* key, int index, double& value);
    int GetVarVal(const char* table, const char* key, int index, std::string& value);
    /// Sets table.key; the global table must exist.
    int SetVarVal(const char* table, const char* key, int value);
    int SetVarVal(const char* table, const char* key, double value);
    int SetVarVal(const char* table, const char* key, bool value);
    int SetVarVal(const char* table, const char* key, const char* value);
    /// Sets table.key[index + 1]; table.key must be a table. Index -1 sets table.key.
    int SetVarVal(const char* table, const char* key, int index, int value);
    int SetVarVal(const char* table, const char* key, int index, double value);
    int SetVarVal(const char* table, const char* key, int index, bool value);
    int SetVarVal(const char* table, const char* key, int index, const char* value);

    /// Sets the global `name` to the small integer id of `object` (borrowed; it must outlive the
    /// state or be re-registered). The host function resolves it with ResolveHandle<T>.
    template <class T>
    int RegHandle(const char* name, T* object)
    {
        return RegHandleId(name, HandleFor(object));
    }
    /// The id that stands for `object` in generated script text (0 for null); no global is set.
    template <class T>
    int HandleFor(T* object)
    {
        return m_handles.Register(const_cast<void*>(static_cast<const void*>(object)), typeid(T));
    }
    /// The object behind the integer at stack position `index` when the engine of `L` registered
    /// it with type T; nullptr for anything else (unknown id, other type, not an integer).
    template <class T>
    static T* ResolveHandle(lua_State* L, int index)
    {
        return static_cast<T*>(ResolveHandleId(L, index, typeid(T)));
    }
    /// The id that stands for `object` under the tag type Tag, for an object that a host function
    /// turns into something else when called (a tool whose image changes with every shot).
    template <class Tag>
    int HandleAs(const void* object)
    {
        return m_handles.Register(const_cast<void*>(object), typeid(Tag));
    }
    /// The object registered with HandleAs<Tag> behind the integer at `index`, or nullptr.
    template <class Tag>
    static const void* ResolveAs(lua_State* L, int index)
    {
        return ResolveHandleId(L, index, typeid(Tag));
    }
    /// Sets the global `name` to a host function.
    int RegExtender(const char* name, HostFunction function);

    /// The engine that owns `L` (also inside coroutines), or nullptr.
    static CInterpreter* FromState(lua_State* L);
    /// Reads a point {x=, y=} or {x, y} at stack position `index`; 0 when it is neither.
    static int ParsePos(lua_State* L, int index, double* x, double* y);

    /// Dialect rewriters. Each works on code only: quoted strings, long brackets and //
    /// comments pass unchanged (but RemoveComment removes the comments), and words match whole.
    static void RemoveComment(std::string& text);
    /// Renames the lower-case word `keyword` to "_<keyword>_" so it no longer acts as Lua syntax.
    static void RenameKeyword(std::string& text, const char* keyword);
    static void ReplaceKeyword(std::string& text, const char* keyword, const char* replacement);
    /// A line holding only "name:" becomes the Lua label "::name::".
    static void ReplaceLabel(std::string& text);
    /// "RETURN expr" becomes "do return expr end", so it may stand mid-block; the expression
    /// ends at a line end outside brackets, ';', or a block word. A function written in the
    /// expression keeps its body whole, and RETURNs in that body are translated the same way.
    static void ReplaceReturn(std::string& text);
    /// "goto name:" (a jump written with the label's colon) becomes "goto name".
    static void ReplaceGoto(std::string& text);
    /// which 0: IF -> if; which 1: THEN -> then.
    static void ReplaceIf(std::string& text, int which);
    /// WHILE and the next DO -> while, do.
    static void ReplaceWhile(std::string& text);
    /// FOR and the next DO -> for, do; NEXT -> end.
    static void ReplaceFor(std::string& text);
    /// END -> end.
    static void ReplaceEnd(std::string& text);
    /// AGAIN (loop back, closing WHILE) -> end.
    static void ReplaceRepeat(std::string& text);
    /// UNTIL -> until.
    static void ReplaceUntil(std::string& text);

private:
    struct StateCloser {
        void operator()(lua_State* L) const noexcept;
    };

    int RegHandleId(const char* name, int id);
    static void* ResolveHandleId(lua_State* L, int index, std::type_index type);
    int Fail(std::string message);
    int Succeed(std::string result = {});

    std::unique_ptr<lua_State, StateCloser> m_state;
    HandleRegistry m_handles;
    std::string m_lastResult;
};
