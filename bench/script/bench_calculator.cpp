// The calculator's evaluation over an active sight of 200 measuring elements with 10 readings each:
// composing the checked script file, loading it in a new engine and calling the expression.
//
// BM_CalculatorEvaluation: median_ms (per evaluation). Goal: under 10 ms.
#include "AppGlobals.h"
#include "ElementExpression.h"
#include "ScriptPageHost.h"
#include "ZkReadings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Kept as a constant so the summary line printed by main shows the same element count the host was
// built with.
constexpr int kElements = 200;
constexpr int kReadings = 10;
constexpr double kGoalMs = 10.0;
// Stays -1 unless a run recorded at least one time, so main prints the summary only after a real
// measurement.
double g_lastMedianMs = -1;  // the final run's figure, printed after the table

// An active sight of line elements, each with a mix of reading types.
class BenchHost : public ScriptPageHost {
public:
    // m_records is sized once and never grows, so the &r pointers stored in m_objects stay valid
    // for the host's lifetime.
    BenchHost() : m_records(kElements)
    {
        for (int e = 0; e < kElements; ++e) {
            ZkReadings& r = m_records[static_cast<std::size_t>(e)];
            for (int k = 0; k < kReadings; ++k) {
                const std::string tag = "r" + std::to_string(k);
                // k % 5 cycles five reading types, so with 10 readings each type appears twice (r0
                // and r5 real, r1 and r6 int, r2 and r7 text, r3 and r8 points, r4 and r9 quads).
                switch (k % 5) {
                case 0: r.SetReal(tag, e + k * 0.25); break;
                case 1: r.SetInt(tag, e * k); break;
                case 2: r.SetText(tag, "text \"" + std::to_string(e) + "\""); break;
                case 3: r.SetPoints(tag, {double(e), double(k)}); break;
                default: r.SetQuads(tag, ZRD_LINE, {1, 2, 3, double(e)}); break;
                }
            }
            // Names are 1-based: element 0 becomes "line1" and element 199 becomes "line200".
            m_objects.push_back({"line" + std::to_string(e + 1), 2306, &r, false});
        }
    }
    int WorkMode() const override { return -1; }
    int RunState() const override { return 0; }
    bool HasActiveSight() const override { return true; }
    std::vector<ScriptCanvasObject> ActiveSightObjects() const override { return m_objects; }
    ScriptImage ActiveSightImage() const override { return nullptr; }
    void RefreshActiveSight() override {}
    bool PickReading(QString& reading) override
    {
        reading.clear();
        return false;
    }

private:
    std::vector<ZkReadings> m_records;
    std::vector<ScriptCanvasObject> m_objects;
};

void BM_CalculatorEvaluation(benchmark::State& state)
{
    // The temporary folder is removed when this function returns, so AppFolder points at a live
    // folder only for this benchmark.
    QTemporaryDir folder;
    AppFolder = folder.path();
    QDir().mkpath(AppFolder + QStringLiteral("/escript"));
    QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/escript/math.esi"), AppFolder + QStringLiteral("/escript/math.esi"));
    BenchHost host;
    // line1.r0 is 0 + 0 * 0.25 = 0, and line200 is element 199, whose r3 holds the points {199,
    // 3}; the check below expects 454.0 in total.
    const QString expression = QStringLiteral("line1.r0 + line200.r3.x + h2d(\"ff\")");
    std::vector<double> times;
    // Each iteration is timed by hand so a median can be reported next to the library's mean.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QString result;
        const bool ok = EvaluateElementExpression(&host, expression, result);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // The first wrong or failed result stops the run, but the time of that iteration is
        // already in times.
        if (!ok || result != QStringLiteral("454.0")) {
            state.SkipWithError("the expression did not evaluate to 454.0");
            break;
        }
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    // This picks the upper middle: with 10 samples it is index 5, the sixth smallest.
    g_lastMedianMs = times[times.size() / 2];
    state.counters["median_ms"] = g_lastMedianMs;
}
BENCHMARK(BM_CalculatorEvaluation)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If the benchmark was filtered out or recorded nothing, the figure is still -1 and no summary
    // line is printed.
    if (g_lastMedianMs >= 0)
        std::printf("calculator, %d elements x %d readings: median %.3f ms per evaluation (goal < %.0f ms): %s\n",
                    kElements, kReadings, g_lastMedianMs, kGoalMs, g_lastMedianMs < kGoalMs ? "met" : "MISSED");
    return 0;
}
