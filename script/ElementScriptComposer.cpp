// Composes the element-expression script: the checked function, the library lines and the element tables.
#include "ElementScriptComposer.h"

#include "AppLog.h"
#include "LuaLiteral.h"
#include "NumberText.h"
#include "ZkReadings.h"

#include <lua.hpp>

#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr int kAttachIgnored = 2;  // an attachment of this kind keeps its reading out of the calculator

const std::set<std::string>& LuaKeywords()
{
    static const std::set<std::string> words{"and",   "break", "do",  "else", "elseif", "end",   "false", "for",
                                             "function", "goto", "if", "in",  "local",  "nil",   "not",   "or",
                                             "repeat", "return", "then", "true", "until", "while"};
    return words;
}

// Globals an element table must not replace: Lua's own, the keypad library's, the host functions a
// user function gets, the three generated functions, and the chunk's environment.
const std::set<std::string>& ReservedGlobals()
{
    static const std::set<std::string> names{
        "_G",       "_VERSION", "assert",    "collectgarbage", "dofile",   "error",    "getmetatable", "ipairs",
        "load",     "loadfile", "next",      "pairs",          "pcall",    "print",    "rawequal",     "rawget",
        "rawlen",   "rawset",   "require",   "select",         "setmetatable", "tonumber", "tostring", "type",
        "xpcall",   "coroutine", "debug",    "io",             "math",     "os",       "package",      "string",
        "table",    "utf8",     "bit32",     "h2d",            "h2b",      "d2h",      "d2b",          "b2d",
        "b2h",      "sin",      "cos",       "tan",            "deg",      "delay",    "msgwin",       "trace",
        "calc_elem2", "select_op_rdg", "user_func", "_ENV"};  // _ENV would move every later global
    return names;
}

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || LuaKeywords().count(name))
        return false;
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(name[0]))
        return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// A table key: the tag itself when Lua reads it as a name, else a quoted key, so no tag becomes code.
std::string Key(const std::string& tag) { return IsIdentifier(tag) ? tag : "[" + LuaLiteral::Quote(tag) + "]"; }

std::string Real(double value)
{
    if (std::isnan(value))
        return "(0/0)";
    if (std::isinf(value))
        return value > 0 ? "(1/0)" : "(-1/0)";
    return NumberText::FormatDouble("%f", value);
}

std::string Whole(std::int64_t value)
{
    if (value == INT64_MIN)
        return "(-9223372036854775807-1)";  // its plain literal would read as a float
    return std::to_string(value);
}

bool IgnoredAttachment(const ZkReadings* record, int index)
{
    const void* attach = zrdGetAttach(record, index);
    if (!attach)
        return false;
    int kind = 0;
    std::memcpy(&kind, attach, sizeof kind);
    return kind == kAttachIgnored;
}

// The value part of each type's line; every '%' takes the next number of the reading's first value.
const char* Layout(int type)
{
    switch (type) {
    case ZRD_INT:
    case ZRD_INT64:
    case ZRD_REAL: return "= %  ";
    case ZRD_COLOR: return "={red=%, green=%, blue=%} ";
    case ZRD_SIZE:
    case ZRD_POINT: return "={x=%, y=% } ";
    case ZRD_LINE: return "={p1 ={x=%, y=%}, p2 ={x=%, y=% }  } ";
    case ZRD_RECT: return "={left=%, top=% , right=%, bottom=% } ";
    case ZRD_ELLIPSE: return "={center={x=%, y=%}, rx=%, ry=% } ";
    default: return nullptr;
    }
}

// The numbers of a reading's first value as the record's getter gives them: whole numbers for the
// integer, colour and size types, "%f" for the others (points and shapes as floats).
bool FirstNumbers(const ZkReadings* record, int index, int type, std::vector<std::string>& out)
{
    unsigned char value[32] = {};
    const int bytes = zrdGetElemValue(record, index, 0, value, sizeof value);
    const int count = zrdNumbersPerElement(type);
    const auto take = [&](auto sample, auto text) {
        if (bytes != count * static_cast<int>(sizeof sample))
            return false;
        for (int i = 0; i < count; ++i) {
            std::memcpy(&sample, value + i * sizeof sample, sizeof sample);
            out.push_back(text(sample));
        }
        return true;
    };
    const auto whole = [](auto v) { return Whole(static_cast<std::int64_t>(v)); };
    const auto real = [](auto v) { return Real(static_cast<double>(v)); };
    switch (type) {
    case ZRD_INT:
    case ZRD_SIZE: return take(std::int32_t{}, whole);
    case ZRD_INT64: return take(std::int64_t{}, whole);
    case ZRD_REAL: return take(double{}, real);
    case ZRD_COLOR: return take(std::uint8_t{}, whole);
    default: return take(float{}, real);
    }
}

// The value part of one reading's line; false when the reading has no value or an unknown type.
bool ValueText(const ZkReadings* record, int index, std::string& out)
{
    const int type = zrdGetType(record, index);
    if (type == ZRD_TEXT) {
        const ZkReadings::Reading* reading = record->At(index);
        if (!reading || reading->texts.empty())
            return false;
        out = "=" + LuaLiteral::Quote(reading->texts.front()) + "  ";
        return true;
    }
    const char* layout = Layout(type);
    std::vector<std::string> numbers;
    if (!layout || !FirstNumbers(record, index, type, numbers))
        return false;
    out.clear();
    std::size_t next = 0;
    for (const char* c = layout; *c; ++c)
        out += *c == '%' && next < numbers.size() ? numbers[next++] : std::string(1, *c);
    return true;
}

// The function's one line: the expression returned, or the block as written.
std::string BodyLine(ElementScriptUse use, const std::string& body)
{
    return use == ElementScriptUse::UserFunction ? "\t " + body + " \n" : "\t return " + body + " \n";
}

struct StateClose {
    void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace

const char* ElementScriptComposer::FunctionName() const
{
    switch (m_use) {
    case ElementScriptUse::Calculator: return "calc_elem2";
    case ElementScriptUse::SelectReadings: return "select_op_rdg";
    case ElementScriptUse::UserFunction: return "user_func";
    }
    return "calc_elem2";
}

std::string ElementScriptComposer::FunctionText(const std::string& body) const
{
    return std::string("\nfunction ") + FunctionName() + "() \n" + BodyLine(m_use, body) + "end  \n";
}

bool ElementScriptComposer::CheckBody(const std::string& body, std::string& error) const
{
    const std::string line = BodyLine(m_use, body);
    std::unique_ptr<lua_State, StateClose> L(luaL_newstate());
    if (!L) {
        error = "no memory for the script check";
        return false;
    }
    const std::string chunk = std::string("=") + FunctionName();
    // alone, so it cannot close the function; then in its function, where "..." is no longer valid.
    // Text mode only: a precompiled chunk is no expression.
    const std::string function = FunctionText(body);
    for (const std::string* text : {&line, &function}) {
        if (luaL_loadbufferx(L.get(), text->data(), text->size(), chunk.c_str(), "t") != LUA_OK) {
            const char* message = lua_tostring(L.get(), -1);
            error = message ? message : "syntax error";
            return false;
        }
        lua_settop(L.get(), 0);
    }
    error.clear();
    return true;
}

bool ElementScriptComposer::IsUsableElementName(const std::string& name)
{
    return IsIdentifier(name) && !ReservedGlobals().count(name);
}

std::string ElementScriptComposer::LibraryText(const std::string& library)
{
    std::string out;
    std::size_t start = 0;
    while (start < library.size()) {
        std::size_t end = library.find('\n', start);
        const std::size_t next = end == std::string::npos ? library.size() : end + 1;
        if (end == std::string::npos)
            end = library.size();
        std::size_t length = end - start;
        if (length > 0 && library[start + length - 1] == '\r')
            --length;  // a line as a text-mode read gives it
        out.append(library, start, length);
        out += " \n";
        start = next;
    }
    return out;
}

std::string ElementScriptComposer::ElementTables(const std::vector<ScriptElement>& elements,
                                                 std::vector<std::string>* leftOut) const
{
    std::string out;
    std::string value;
    for (const ScriptElement& element : elements) {
        if (!IsUsableElementName(element.name)) {
            if (leftOut)
                leftOut->push_back(element.name);
            continue;
        }
        out += element.name + " ={ \n";
        const int count = zrdGetCount(element.readings);
        for (int i = 0; i < count; ++i) {
            if (m_use == ElementScriptUse::Calculator && IgnoredAttachment(element.readings, i))
                continue;
            if (!ValueText(element.readings, i, value))
                continue;
            out += "\t\t" + Key(element.readings->At(i)->tag) + value;  // the whole tag, NUL bytes too
            out += i < count - 1 ? ", \n" : "\n";
        }
        out += "}  \n";
    }
    return out;
}

bool ElementScriptComposer::Compose(const std::string& body, const std::string& library,
                                    const std::vector<ScriptElement>& elements, std::string& script,
                                    std::string& error, std::vector<std::string>* leftOut) const
{
    script.clear();
    if (!CheckBody(body, error))
        return false;
    script = FunctionText(body);
    if (UsesLibrary())
        script += LibraryText(library);
    script += ElementTables(elements, leftOut);
    return true;
}

ElementScriptStatus ElementScriptComposer::WriteFile(const QString& path, const std::string& body,
                                                     const QString& libraryPath,
                                                     const std::vector<ScriptElement>& elements,
                                                     std::string& error) const
{
    if (!CheckBody(body, error))
        return ElementScriptStatus::BodyRejected;
    std::string library;
    if (UsesLibrary() && !libraryPath.isEmpty()) {
        QFile file(libraryPath);
        if (file.open(QIODevice::ReadOnly))
            library = file.readAll().toStdString();
    }
    std::vector<std::string> leftOut;
    std::string script;
    Compose(body, library, elements, script, error, &leftOut);
    for (const std::string& name : leftOut)
        PostLog(-2, QStringLiteral("元素名“%1”不能用作脚本名称，计算中不可用").arg(QString::fromStdString(name)));
    // a scratch file, written again for every evaluation: a short write is reported, and the script
    // is then not run, so it needs no flush to the disk
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script.data(), static_cast<qint64>(script.size())) != static_cast<qint64>(script.size()) ||
        !file.flush()) {
        error = file.errorString().toStdString();
        return ElementScriptStatus::FileFailed;
    }
    return ElementScriptStatus::Written;
}
