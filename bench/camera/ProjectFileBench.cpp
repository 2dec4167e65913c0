// Saving and opening a project of 4 sights, each with a 5 MP colour frame and 60 elements.
//
// BM_SaveProject writes the whole file through the project writer, synced to disk before the
// rename (goal: under 1 s). BM_OpenProject reads it back into fresh headless sights, frames
// decoded and every element recreated and recalculated (goal: under 0.5 s). The file is written
// in the system's temporary folder.
#include "CDiskHelper.h"
#include "HeadlessSights.h"
#include "ProjectFile.h"
#include "SightSamples.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSights = 4;
constexpr int kWidth = 2592, kHeight = 1944;  // 5 MP

QString BenchPath() { return QDir::tempPath() + QStringLiteral("/quel-bench-project.ybx"); }

// Per sight: 31 measuring elements, 8 marks, every 2nd tool kind (12) and 9 more lines: 60.
void MakeSights(HeadlessSights& sights)
{
    for (int i = 0; i < kSights; ++i) {
        CSightView* view = sights.Add(QStringLiteral("sight%1").arg(i + 1),
                                      {QStringLiteral("Gigegrab"), i, QStringLiteral("Gigegrab%1").arg(i)});
        FillSampleSight(*view, i, RIT_RGB, kWidth, kHeight, 1, 2);
        for (int extra = 0; extra < 9; ++extra) {
            CUCObj* e = CreateLineElement(2306);
            e->Create(view, nullptr, 0, 0);
            view->AddMeasureElement(e, QString(), false);
        }
    }
}

void BM_SaveProject(benchmark::State& state)
{
    HeadlessSights sights;
    MakeSights(sights);
    for (auto _ : state)
        if (!WriteProjectFile(BenchPath(), sights).ok)
            state.SkipWithError("the project could not be written");
    state.counters["elements_per_sight"] =
        double(sights.View(0)->GetMeasureList().size() + sights.View(0)->GetMarkList().size() +
               sights.View(0)->GetToolList().size());
    state.counters["file_MB"] = double(QFileInfo(BenchPath()).size()) / 1e6;
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenProject(benchmark::State& state)
{
    {
        HeadlessSights sights;
        MakeSights(sights);
        if (!WriteProjectFile(BenchPath(), sights).ok) {
            state.SkipWithError("the project could not be written");
            return;
        }
    }
    for (auto _ : state) {
        HeadlessSights sights;
        sights.cameras = {QStringLiteral("Gigegrab")};
        if (!ReadProjectFile(BenchPath(), sights, QDir::tempPath()).ok)
            state.SkipWithError("the project could not be read");
        state.PauseTiming();  // tearing the sights down is not part of opening
        sights.sights.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The stream alone: the file checked and read into memory, no item decoded.
void BM_OpenStreamOnly(benchmark::State& state)
{
    for (auto _ : state) {
        ZkStream* stream = CDiskHelper::OpenFile(BenchPath().toUtf8().constData(), nullptr);
        if (!stream)
            state.SkipWithError("run BM_OpenProject first: it leaves the file");
        CDiskHelper::CloseFile(stream);
    }
    QFile::remove(BenchPath());
}
BENCHMARK(BM_OpenStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
