// One run of an element script: the checked file, a local engine under the budget, its function.
#pragma once

#include "ElementScriptComposer.h"

#include <QString>

#include <vector>

/// How far a run came.
enum class ElementScriptOutcome {
    Done,          ///< the function ran; `text` is its value as text (may be empty)
    BodyRejected,  ///< the body does not compile alone; nothing written; `text` the compiler's message
    FileFailed,    ///< the script file could not be written
    EngineFailed,  ///< no engine, the file did not load or the host functions did not register; `text` the message, if any
    CallFailed,    ///< the function raised an error; `text` the message
};

struct ElementScriptResult {
    ElementScriptOutcome outcome = ElementScriptOutcome::Done;
    QString text;
};

/// Writes `path` for `use` over `body`, the shipped AppFolder/escript/math.esi and `elements`,
/// then loads it into a new local engine under a ScriptBudget of the default limit (user
/// functions also get delay, msgwin and trace) and calls its function. The file stays in place.
/// Shows nothing: each caller answers an outcome its own way. Thread: GUI (msgwin).
ElementScriptResult RunElementScript(ElementScriptUse use, const QString& body, const QString& path,
                                     const std::vector<ScriptElement>& elements);
