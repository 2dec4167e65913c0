// One run of an element script: the checked file, a local engine under the budget, its function.
#include "ElementScriptRun.h"

#include "AppGlobals.h"
#include "CInterpreteZol.h"
#include "ScriptBudget.h"
#include "ScriptHostFunctions.h"

// Returns as soon as a step fails, so each outcome names the first step that did not finish; only
// Done means the function ran to its end.
ElementScriptResult RunElementScript(ElementScriptUse use, const QString& body, const QString& path,
                                     const std::vector<ScriptElement>& elements)
{
    const ElementScriptComposer composer(use);
    std::string error;
    // WriteFile checks the body before it creates the file, so a rejected body leaves any earlier
    // file at `path` untouched, and the compiler's message reaches the caller as the result's
    // text.
    switch (composer.WriteFile(path, body.toStdString(), AppFolder + QStringLiteral("/escript/math.esi"), elements,
                               error)) {
    case ElementScriptStatus::Written: break;
    case ElementScriptStatus::BodyRejected: return {ElementScriptOutcome::BodyRejected, QString::fromStdString(error)};
    case ElementScriptStatus::FileFailed: return {ElementScriptOutcome::FileFailed, QString::fromStdString(error)};
    }
    // The engine is local to this call, so every run loads the script into an engine of its own.
    CInterpreteZol engine;
    if (!engine.Open())
        return {ElementScriptOutcome::EngineFailed, {}};
    // Built after Open and before DoEvents, so loading the file and calling the function both run
    // under the limit; it lasts until the function returns.
    const ScriptBudget budget(engine);
    QString text;
    if (!engine.DoEvents(path, text))
        return {ElementScriptOutcome::EngineFailed, text};
    // Only the user function gets the host functions; they are registered after the file has
    // loaded and before the call.
    if (use == ElementScriptUse::UserFunction && !RegisterScriptExtenders(engine))
        return {ElementScriptOutcome::EngineFailed, {}};
    // The name comes from the same composer that wrote the file, so the call finds the function
    // the script defines.
    if (!engine.CallProc(QString::fromLatin1(composer.FunctionName()), text))
        return {ElementScriptOutcome::CallFailed, text};
    return {ElementScriptOutcome::Done, text};
}
