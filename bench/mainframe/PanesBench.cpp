// The result panes' share of the GUI thread, offscreen.
//
// BM_PanesPerInspection: what the done handler asks of the panes for one quality result with 20
// tools of readings on the bound sight, the record saved, a 1920x1080 push into 11 slots and the
// strip's repaint (median_ms, p99_ms). Goal: under 2 ms median.
// BM_StripPush / BM_StripShiftCopy: the push that copies only the new image against copying every
// slot's image one place left. Goal: at least 10x faster.
// BM_AddRecordAt: one row added to a table of 1 or 100,000 rows (bytes_per_row). Goal: the same
// cost, at most 400 bytes a row.
#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CCanvasWidget.h"
#include "CInspectImageListView.h"
#include "CPageInspectImagelist.h"
#include "CPaneReading.h"
#include "CPaneReport.h"
#include "CSightView.h"
#include "ReadingTable.h"
#include "RecordTableModel.h"
#include "ZkImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

ZkImage Filled(int width, int height, int value)
{
    ZkImage image = zkCreateImage(RIT_RGB, width, height);
    std::memset(zkiGetData(image), value, zkiGetSize(image));
    return image;
}

struct Folder {
    Folder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("records"));
        QDir(dir.path()).mkpath(QStringLiteral("tmp"));
        QDir(dir.path()).mkpath(QStringLiteral("resource"));
        // the strip's two arrows, as the staged program folder holds them
        for (const char* arrow : {"thumb_page_left.bmp", "thumb_page_right.bmp"})
            QFile::copy(QStringLiteral(QUEL_SOURCE_DIR "/res/zol/resource/") + QLatin1String(arrow),
                        dir.path() + QStringLiteral("/resource/") + QLatin1String(arrow));
        AppFolder = dir.path();
    }
    QTemporaryDir dir;
};

void Percentiles(benchmark::State& state, std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_PanesPerInspection(benchmark::State& state)
{
    Folder folder;
    CAppVarsManager store;
    store.Open((AppFolder + QStringLiteral("/appvars.zoldb")).toStdString(), 1);
    CSightView view;
    view.SetSightFormat(RIT_RGB, 640, 480);
    view.SetViewType(-5, 0);
    for (int i = 0; i < 20; ++i)
        view.CreateTool(358, false);
    CPaneReport report(nullptr);
    CPaneReading readings(nullptr);
    readings.BindView(&view);
    RecordTableModel records;
    records.SetSettings({true, false, QStringLiteral("records")});
    records.ResetColumns(1, &store, std::string());
    CPageInspectImagelist strip;
    strip.resize(1850, 128);
    strip.show();
    QCoreApplication::processEvents();
    report.ShowPage(1);
    report.ShowInspecting();
    ZkImage frame = Filled(1920, 1080, 90);
    std::vector<double> ms;
    std::vector<std::vector<double>> parts(5);
    bool good = false;
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    for (auto _ : state) {
        store.SetBool(store.FindByProgramName("good", -1), good = !good);
        const auto begin = Clock::now();
        auto t = Clock::now();
        report.UpdateResult(&store);
        parts[0].push_back(since(t));
        t = Clock::now();
        readings.UpdateReadingValues();
        parts[1].push_back(since(t));
        t = Clock::now();
        records.AddRecord(store);
        parts[2].push_back(since(t));
        t = Clock::now();
        strip.Strip()->PushImage(frame, good ? 1 : 2);
        parts[3].push_back(since(t));
        t = Clock::now();
        strip.Canvas()->repaint();
        parts[4].push_back(since(t));
        ms.push_back(since(begin));
    }
    Percentiles(state, ms);
    const char* names[] = {"report_ms", "readings_ms", "record_ms", "push_ms", "paint_ms"};
    for (int i = 0; i < 5; ++i) {
        std::sort(parts[i].begin(), parts[i].end());
        state.counters[names[i]] = parts[i][parts[i].size() / 2];
    }
    state.counters["slots"] = static_cast<double>(strip.Strip()->Slots().size());
    zkDestroyImage(frame);
}
BENCHMARK(BM_PanesPerInspection)->Iterations(300)->Unit(benchmark::kMillisecond);

class StripFixture {
public:
    StripFixture()
    {
        page.resize(1850, 128);
        page.show();
        QCoreApplication::processEvents();
    }
    Folder folder;  // before the page: its strip loads the arrows from the folder's resource
    CPageInspectImagelist page;
};

void BM_StripPush(benchmark::State& state)
{
    StripFixture f;
    ZkImage frame = Filled(1920, 1080, 40);
    for (auto _ : state)
        f.page.Strip()->PushImage(frame, 1);
    zkDestroyImage(frame);
}
BENCHMARK(BM_StripPush)->Unit(benchmark::kMillisecond);

// Every slot holds a full-size copy and each push copies all of them one place left.
void BM_StripShiftCopy(benchmark::State& state)
{
    ZkImage frame = Filled(1920, 1080, 40);
    std::vector<ZkImage> strip(11);
    for (ZkImage& slot : strip)
        slot = Filled(1920, 1080, 0);
    for (auto _ : state) {
        for (std::size_t i = 1; i < strip.size(); ++i)
            zkiClone(strip[i], strip[i - 1]);
        zkiClone(frame, strip.back());
        benchmark::DoNotOptimize(zkiGetData(strip.front()));
    }
    for (ZkImage slot : strip)
        zkDestroyImage(slot);
    zkDestroyImage(frame);
}
BENCHMARK(BM_StripShiftCopy)->Unit(benchmark::kMillisecond);

void BM_AddRecordAt(benchmark::State& state)
{
    Folder folder;
    CAppVarsManager store;
    store.Open((AppFolder + QStringLiteral("/appvars.zoldb")).toStdString(), 1);
    RecordTableModel records;
    records.ResetColumns(1, &store, std::string());
    const int rows = static_cast<int>(state.range(0));
    for (int i = 1; i < rows; ++i)
        records.AddRecord(store);
    const std::size_t bytesBefore = records.BufferBytes();
    for (auto _ : state) {
        state.PauseTiming();
        if (records.rowCount() >= rows)
            records.UndoLastRecord(store);
        state.ResumeTiming();
        records.AddRecord(store);
    }
    state.counters["bytes_per_row"] = rows > 1 ? double(bytesBefore) / (rows - 1) : 0.0;
}
BENCHMARK(BM_AddRecordAt)->Arg(1)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
