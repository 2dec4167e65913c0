// Flush throughput of vorlig: clouds of 10^4 to 10^6 points and 10^4 separate segments, off screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "vorlig.h"

namespace {

// The Z3dOffscreen size is passed to z3dCreateContext as its window.
class Surface {
public:
    // The context is created from the address of m_size. This works only because m_size is
    // declared before m_context, so it is initialised first.
    Surface() : m_context(z3dCreateContext(reinterpret_cast<Z3dWindow>(&m_size), 0)) {}
    ~Surface()
    {
        // When the context could not be created, the pointer is null and nothing is destroyed.
        if (m_context) z3dDestroyContext(m_context);
    }
    Z3dContext* Get() const { return m_context; }

private:
    Z3dOffscreen m_size{640, 480};
    Z3dContext* m_context;
};

std::vector<double> RandomPoints(size_t count)
{
    // The fixed seed gives every benchmark and every run the same coordinates.
    std::mt19937 random(1);
    // Coordinates are kept within ±490.
    std::uniform_real_distribution<double> coordinate(-490.0, 490.0);
    std::vector<double> xyz(count * 3);
    for (double& value : xyz) value = coordinate(random);
    return xyz;
}

void BM_FlushCloud(benchmark::State& state)
{
    Surface surface;
    // Without an off-screen context the benchmark is reported as skipped and is not timed.
    if (!surface.Get()) return state.SkipWithError("no off-screen context");
    const auto count = static_cast<int>(state.range(0));
    const std::vector<double> xyz = RandomPoints(static_cast<size_t>(count));
    // The cloud is queued once before the loop, so each iteration times only the flush of the same
    // queued content.
    z3dDrawCloud(surface.Get(), xyz.data(), count, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(z3dFlush(surface.Get()));
    state.SetItemsProcessed(state.iterations() * count);  // points per second
}
BENCHMARK(BM_FlushCloud)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FlushSegments(benchmark::State& state)
{
    Surface surface;
    if (!surface.Get()) return state.SkipWithError("no off-screen context");
    const auto count = static_cast<int>(state.range(0));
    const std::vector<double> xyz = RandomPoints(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        // Each segment takes six consecutive values, two xyz end points, which is why 2 * count
        // points were drawn.
        const double* p = &xyz[static_cast<size_t>(i) * 6];
        z3dDrawLine(surface.Get(), p[0], p[1], p[2], p[3], p[4], p[5], nullptr);
    }
    for (auto _ : state) benchmark::DoNotOptimize(z3dFlush(surface.Get()));
    state.SetItemsProcessed(state.iterations() * count * 2);  // segment end points per second
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlushSegments)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The last argument, 0, keeps any EGL_PLATFORM value the caller already set.
    setenv("EGL_PLATFORM", "surfaceless", 0);  // headless unless the caller chose otherwise
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
