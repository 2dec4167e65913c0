// The query language the query page runs over a sight's image: Lua statements with the words of a
// query script (scri4m.esi), each run in a sandbox of its own.
#pragma once

#include "ZkImage.h"

#include <chrono>
#include <string>

/// Load the query script once, then run statements against an image. A statement that compiles
/// as "return <statement>" is an expression (type 0): its values, as text (QueryValueText), are
/// the result. Any other text is a block (type 1), run for its effect; a text that compiles as
/// neither is a type 1 statement that fails with the parser's message. Every statement gets a fresh state
/// (QuerySandbox: no io, os, package, debug or code loading; a memory limit; a time budget, 5 s
/// unless set), the script's globals and a read-only `image` (QueryImage). Thread: one thread at
/// a time; the image must not change while a statement runs.
class CCvql {
public:
    static constexpr int kExpression = 0;
    static constexpr int kStatement = 1;

    /// Reads and compiles the query script; nonzero on success. A failure keeps no script.
    int Load(const char* scriptPath);
    /// Runs `statement` against `image` (`reserved` is unused; callers pass nullptr). 0 on success;
    /// otherwise -1 with GetErrorText. Fails when no script is loaded or there is no image.
    int Excute(const char* statement, ZkImage image, void* reserved);
    /// Type of the last statement: kExpression or kStatement.
    int GetStatementType() const { return m_type; }
    /// The last failure's message ("" after a success).
    std::string GetErrorText() const { return m_error; }
    /// The last expression's values as text ("" for a statement or a failure).
    std::string GetResult() const { return m_result; }

    /// Time each statement may take, the loading of the script's words included.
    void SetBudget(std::chrono::milliseconds budget) { m_budget = budget; }

private:
    int Fail(std::string message);

    std::string m_script;
    std::string m_scriptChunk;
    bool m_loaded = false;
    std::chrono::milliseconds m_budget{5000};
    int m_type = kExpression;
    std::string m_error;
    std::string m_result;
};
