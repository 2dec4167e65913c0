// The inspection worker's loop and its one cycle per trigger.
#include "InspectionWorker.h"

#include "AppMessages.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "InspectDonePayload.h"
#include "InspectRunContext.h"
#include "InspectionCycle.h"
#include "LogLine.h"
#include "ManualResetEvent.h"

#include <system_error>

namespace {
constexpr std::chrono::milliseconds kWaitSlice(100);
}  // namespace

bool InspectionWorker::Start(Links links)
{
    // Joining first ensures an earlier thread has ended before m_links is overwritten. It returns
    // only after that thread's running check turned false.
    Join();
    m_links = std::move(links);
    try {
        // When thread creation throws, m_links is already replaced but no thread runs, and
        // IsStarted stays false.
        m_thread = std::thread(&InspectionWorker::Loop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void InspectionWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void InspectionWorker::Loop() noexcept
{
    try {
        while (m_links.running()) {
            if (!m_links.trigger->Wait(kWaitSlice))
                continue;
            // The event is reset before the cycle, so a trigger set while the cycle runs is kept
            // for the next loop instead of being lost.
            m_links.trigger->Reset();
            RunCycle();
        }
    } catch (...) {
        qWarning("the inspection worker stopped on an error");
    }
}

void InspectionWorker::RunCycle()
{
    InspectRunContext& context = *m_links.context;
    CInterpreteZol& engine = *m_links.engine;
    if (context.store)
        InspectionCycle::CopyParametersToScript(engine, *context.store, context.mainWindow);
    // zol.total gets the counter before InspectSights increments it.
    engine.SetVarVal(QStringLiteral("zol"), QStringLiteral("total"), static_cast<double>(context.imageCounter));
    // ack is preset to 1; the script may overwrite it, and it is read back after the cycle.
    engine.SetVarVal(QStringLiteral("zol"), QStringLiteral("ack"), 1);
    if (m_links.startupEventMode) {
        QString error;
        const bool ok = engine.CallProc(QStringLiteral("on_startup"), error) != 0;
        context.cycleOk = ok ? 1 : 0;
        if (!ok)
            PostAppMessage(context.mainWindow, MsgLogLine, 0, 0, std::make_unique<LogLine>(-1, error));
    } else {
        m_links.cycle->InspectSights(true, true);
        if (context.store &&
            !InspectionCycle::CopyVariablesFromScript(context.store->GetCategory(), *context.store, engine,
                                                      context.mainWindow))
            context.cycleOk = 0;
        int ack = 0;
        // If the read fails, resultCode keeps the previous cycle's value.
        if (engine.GetVarVal(QStringLiteral("zol"), QStringLiteral("ack"), ack))
            context.resultCode = ack;
        m_links.cycle->SaveRecordImages();
    }
    // Posted in both modes; the run serial lets the GUI drop messages from an earlier run.
    PostDone();
}

void InspectionWorker::PostDone()
{
    InspectRunContext& context = *m_links.context;
    PostAppMessage(context.mainWindow, MsgInspectDone, context.cycleOk.load(),
                   reinterpret_cast<std::intptr_t>(context.store),
                   std::make_unique<InspectDonePayload>(context.runSerial));
}
