// The element-expression script: one function over an expression or block, math.esi and the element tables.
#pragma once

#include <QString>

#include <string>
#include <vector>

class ZkReadings;

/// What the generated function holds and which readings its tables carry.
enum class ElementScriptUse {
    Calculator,      ///< "calc_elem2" returning an expression; math.esi; attached readings of kind 2 left out
    SelectReadings,  ///< "select_op_rdg" returning an expression; no math.esi; every reading
    UserFunction,    ///< "user_func" running a block of statements; math.esi; every reading
};

/// One measuring element or vision tool whose readings the script can use by its name.
struct ScriptElement {
    std::string name;                      ///< the canvas object's name (UTF-8)
    const ZkReadings* readings = nullptr;  ///< borrowed for the call; null writes an empty table
};

/// Outcome of writing the script file.
enum class ElementScriptStatus {
    Written,       ///< the file holds the whole script
    BodyRejected,  ///< the expression or block does not compile alone; nothing was written
    FileFailed,    ///< the file could not be created or written completely
};

/// Writes the generated Lua file of the calculator and the query page:
///   "\nfunction <name>() \n", "\t return <expr> \n" (or "\t <block> \n"), "end  \n",
///   every line of the library followed by " \n" (uses with math.esi), then per element
///   "<name> ={ \n", one line per reading ("\t\t<tag>= <value>  ", joined by ", \n"), "}  \n".
/// Numbers are written without the locale ("%f", whole numbers for integers, sizes and colours,
/// every digit of a 64-bit reading), every text as an escaped literal, so no reading can end its
/// string and become code. Before anything is written the body must compile alone as
/// "return <expr>" (or as the block), so it cannot close the function and add code of its own.
/// Elements whose name is not a Lua identifier, is a keyword, or would replace a global the
/// script needs (Lua's standard globals, the keypad functions, the function itself) are left out.
/// Thread: any; no state is shared between calls.
class ElementScriptComposer {
public:
    explicit ElementScriptComposer(ElementScriptUse use) : m_use(use) {}

    ElementScriptUse Use() const { return m_use; }
    /// "calc_elem2", "select_op_rdg" or "user_func".
    const char* FunctionName() const;
    /// Whether the use appends math.esi after the function.
    bool UsesLibrary() const { return m_use != ElementScriptUse::SelectReadings; }

    /// True when `body` compiles alone as its use's line and also inside its function; otherwise
    /// false and the compiler's message. Runs nothing.
    bool CheckBody(const std::string& body, std::string& error) const;
    /// True when `name` can stand as an element table's global (see the class comment).
    static bool IsUsableElementName(const std::string& name);

    /// The function's three pieces for `body` (unchecked).
    std::string FunctionText(const std::string& body) const;
    /// `library` (a file's bytes) line by line, each line followed by " \n".
    static std::string LibraryText(const std::string& library);
    /// The tables of the usable elements, in the given order; the names left out are appended
    /// to `leftOut` when it is set.
    std::string ElementTables(const std::vector<ScriptElement>& elements,
                              std::vector<std::string>* leftOut = nullptr) const;
    /// CheckBody, then the whole script text (library given as bytes; ignored by uses without
    /// it). False (script empty) when the body is rejected.
    bool Compose(const std::string& body, const std::string& library, const std::vector<ScriptElement>& elements,
                 std::string& script, std::string& error, std::vector<std::string>* leftOut = nullptr) const;

    /// CheckBody; then creates (replaces) `path` and writes the script, the library read from
    /// `libraryPath` (nothing when it cannot be read). Each element left out gives a log line
    /// (level -2). `error` holds the compiler's message or the file's failure.
    ElementScriptStatus WriteFile(const QString& path, const std::string& body, const QString& libraryPath,
                                  const std::vector<ScriptElement>& elements, std::string& error) const;

private:
    ElementScriptUse m_use;
};
