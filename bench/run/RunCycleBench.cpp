// The run's overhead per cycle: one 640x480 grey sight without tools, three empty hooks and the real
// engine; MsgInspectDone goes to a receiver on the thread of a QCoreApplication.
//
// BM_TriggerToDone: from setting the trigger event to the done handler, per cycle and back to back
// (overhead_median_us, overhead_p99_us, cycles_per_s). Goal: median under 1 ms, 1,000 cycles/s.
// BM_StopDuringRun: from the stop (the run state cleared, ScriptStopping raised) to the worker's
// end, while cycles keep coming (stop_latency_ms). Goal: under 250 ms.
#include "AppGlobals.h"
#include "AppMessages.h"
#include "CAppVarsManager.h"
#include "CInterpreteZol.h"
#include "CSightView.h"
#include "InspectRunContext.h"
#include "InspectionCycle.h"
#include "InspectionWorker.h"
#include "ManualResetEvent.h"
#include "ProcessScriptComposer.h"
#include "ScriptRunHost.h"
#include "SightImage.h"
#include "ZkImageRec.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct IdleRunHost : ScriptRunHost {
    void ZolSnapshot() override {}
    void ZolInspect() override {}
    void ZolRefresh() override {}
};

class DoneReceiver : public QObject {
public:
    Clock::time_point doneAt;
    int done = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(MsgInspectDone)) {
            doneAt = Clock::now();
            ++done;
        }
    }
};

// One sight, a loaded process script and a running worker.
class BenchRun {
public:
    BenchRun()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("tmp"));
        AppFolder = m_folder.path();
        ZkImage frame = zkCreateImage(RIT_GRAY, 640, 480);
        std::memset(zkiGetData(frame), 128, zkiGetSize(frame));
        m_view.SetName(QStringLiteral("bench"));
        m_view.SetViewType(-5, 0);
        m_view.FeedFrame(frame, 0);
        zkDestroyImage(frame);
        m_store.Open((m_folder.path() + QStringLiteral("/appvars.zoldb")).toStdString(), 0);
        m_ok = ProcessScriptComposer(m_engine, &m_host).BuildProcessScript(m_store, {&m_view}, 0);
        RunSight sight;
        sight.name = m_view.GetName();
        sight.module = QStringLiteral("Netgrab");  // a live camera: the cycle copies the view's frame
        sight.view = &m_view;
        sight.image = &m_image;
        m_context.mainWindow = &receiver;
        m_context.store = &m_store;
        m_context.saveImages = 0;
        m_context.scratchImage = zkCreateImage(24, 120, 80);
        m_cycle = std::make_unique<InspectionCycle>(m_context, std::vector<RunSight>{sight}, m_engine);
        TriggerType = 3;
        ScriptStopping = 0;
        m_running = true;
        InspectionWorker::Links links;
        links.context = &m_context;
        links.cycle = m_cycle.get();
        links.engine = &m_engine;
        links.trigger = &trigger;
        links.running = [this] { return m_running.load(); };
        m_worker.Start(std::move(links));
    }
    ~BenchRun()
    {
        Stop();
        zkDestroyImage(m_context.scratchImage);
    }
    bool Ok() const { return m_ok; }
    void Stop()
    {
        m_running = false;
        ScriptStopping = 1;
        m_worker.Join();
        ScriptStopping = 0;
    }
    // One cycle from the trigger to the done handler.
    double CycleUs()
    {
        const int before = receiver.done;
        const Clock::time_point fired = Clock::now();
        trigger.Set();
        while (receiver.done == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return std::chrono::duration<double, std::micro>(receiver.doneAt - fired).count();
    }

    DoneReceiver receiver;
    ManualResetEvent trigger;

private:
    QTemporaryDir m_folder;
    IdleRunHost m_host;
    CInterpreteZol m_engine;
    CAppVarsManager m_store;
    CSightView m_view;
    SightImage m_image;
    InspectRunContext m_context;
    std::unique_ptr<InspectionCycle> m_cycle;
    std::atomic<bool> m_running{false};
    InspectionWorker m_worker;
    bool m_ok = false;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

void BM_TriggerToDone(benchmark::State& state)
{
    BenchRun run;
    if (!run.Ok()) {
        state.SkipWithError("the process script did not load");
        return;
    }
    std::vector<double> overheads;
    for (auto _ : state)
        overheads.push_back(run.CycleUs());
    state.counters["overhead_median_us"] = Percentile(overheads, 0.5);
    state.counters["overhead_p99_us"] = Percentile(overheads, 0.99);
    state.counters["cycles_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TriggerToDone)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StopDuringRun(benchmark::State& state)
{
    std::vector<double> latencies;
    for (auto _ : state) {
        state.PauseTiming();
        BenchRun run;
        for (int i = 0; i < 5; ++i)
            run.CycleUs();
        run.trigger.Set();  // a cycle may be in flight as the stop comes
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        run.Stop();
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    state.counters["stop_latency_ms"] = Percentile(latencies, 1.0);
}
BENCHMARK(BM_StopDuringRun)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
