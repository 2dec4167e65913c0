// Sight editing at scale: the layout of a 128 x 128 array copy of a blob tool, the OK that adds
// its 16,383 copies to the sight under unique names, and painting a 1920 x 1080 sight with 1,000
// elements. Goals on one core: layout under 0.5 s, adding under 2 s, painting under 25 ms.
#include "ArrangeLayout.h"
#include "CSightView.h"
#include "CUCObj.h"
#include "ZkImage.h"
#include "ZkImagePainter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlobKind = 358;

// One layout as the dialog makes it: a clone of the source per move, moved into place.
std::vector<std::unique_ptr<CUCObj>> LayOut(const CUCObj& source)
{
    const std::vector<__zk_point_> moves = ArrangeMoves(source.GetCurRect(), {1800, 1000}, 0, 128, 128);
    std::vector<std::unique_ptr<CUCObj>> copies;
    copies.reserve(moves.size());
    for (const __zk_point_& m : moves) {
        copies.emplace_back(source.Clone(nullptr));
        copies.back()->Move(m.x, m.y);
    }
    return copies;
}

void BM_ArrayLayout128x128(benchmark::State& state)
{
    CSightView view;
    view.SetSightFormat(RIT_GRAY, 1920, 1080);
    CCaliber* source = view.CreateTool(kBlobKind, false);
    for (auto _ : state) {
        auto copies = LayOut(*source);
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        for (auto& c : copies)
            c->Destroy(0);
        copies.clear();
        state.ResumeTiming();
    }
}

void BM_ArrayOkAdds16383Tools(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CSightView view;
        view.SetSightFormat(RIT_GRAY, 1920, 1080);
        CCaliber* source = view.CreateTool(kBlobKind, false);
        const QString name = QString::fromStdString(source->GetName());
        auto copies = LayOut(*source);
        state.ResumeTiming();
        for (std::size_t i = 1; i < copies.size(); ++i)  // the copy on the source stays out
            view.AddTool(copies[i]->Clone(nullptr), name, false, false);
        state.PauseTiming();
        benchmark::DoNotOptimize(view.GetToolList().size());
        for (auto& c : copies)
            c->Destroy(0);
        state.ResumeTiming();
    }
}

void BM_PaintSightWith1000Elements(benchmark::State& state)
{
    CSightView view;
    view.SetSightFormat(RIT_RGB, 1920, 1080);
    ZkImage frame = zkCreateImage(RIT_RGB, 1920, 1080);
    view.FeedFrame(frame, 0);
    for (int i = 0; i < 1000; ++i) {
        CCaliber* tool = view.CreateTool(kBlobKind, false);
        tool->Move((i % 40) * 45, (i / 40) * 40);
    }
    ZkImage target = zkCreateImage(RIT_RGB, 1920, 1080);
    for (auto _ : state) {
        ZkImagePainter painter(target);
        view.Render(painter);
        benchmark::ClobberMemory();
    }
    zkDestroyImage(target);
    zkDestroyImage(frame);
}

}  // namespace

BENCHMARK(BM_ArrayLayout128x128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayOkAdds16383Tools)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PaintSightWith1000Elements)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
