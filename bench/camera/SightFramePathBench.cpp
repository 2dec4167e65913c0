// Frames per second through the sight's own frame path: the camera callback's frame into the sight
// image (under its lock) and on into the view's frame (under the view's frame lock).
//
// BM_SightTakeFrame runs the path alone on one thread over a frame in memory: its fps is what one
// core manages, so 100 or more at 1920x1080 colour means a 100 fps camera is kept up with.
// BM_MockgrabToSightAndView lets a Mockgrab camera free-run at its top rate into the same path and
// counts the copies made per frame: the bridge's packing (none for frames delivered as decoded),
// one into the sight image and one into the view's frame.
#include "CWindowDelegate.h"
#include "SightImage.h"
#include "ZcbCameraPtr.h"
#include "ZcbCameraRec.h"
#include "ZkImageFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Format {
    const char* name;
    int width;
    int height;
    int type;
};

const Format kFormats[] = {
    {"640x480 grey", 640, 480, RIT_GRAY},
    {"1920x1080 colour", 1920, 1080, RIT_RGB},
    {"2448x2048 grey (5 MP)", 2448, 2048, RIT_GRAY},
};

// Copies the sight path makes per frame: into the sight image, then into the view's frame.
constexpr double kSightCopies = 2.0;

void BM_SightTakeFrame(benchmark::State& state)
{
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.name);
    SightImage sight;
    CWindowDelegate view;
    if (!sight.Reset(format.type, format.width, format.height)) {
        state.SkipWithError("no memory for the sight image");
        return;
    }
    std::vector<std::uint8_t> frame(sight.FrameBytes(), 90);
    for (auto _ : state) {
        if (!sight.TakeFrame(frame.data(), static_cast<int>(frame.size()), &view)) {
            state.SkipWithError("frame refused");
            break;
        }
        ++frame[0];
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["copies_per_frame"] = kSightCopies;
}
BENCHMARK(BM_SightTakeFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

struct Sink {
    SightImage image;
    CWindowDelegate view;
    std::mutex mutex;  // guards frames
    std::condition_variable arrived;
    long long frames = 0;

    static void OnFrameArrival(const void* data, int size, double, void* user)
    {
        auto* sink = static_cast<Sink*>(user);
        if (!sink->image.TakeFrame(data, size, &sink->view))
            return;
        std::lock_guard<std::mutex> lock(sink->mutex);
        ++sink->frames;
        sink->arrived.notify_all();
    }
};

std::string MakeFolder(const Format& format)
{
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("sightbench-" + std::to_string(format.width) + "x" + std::to_string(format.height)))
                                   .string();
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 2; ++i) {
        ZkImage image = zkCreateImage(format.type, format.width, format.height);
        std::memset(zkiGetData(image), 40 + 100 * i, zkiGetSize(image));
        zkSaveImage(image, (folder + "/" + std::to_string(i) + ".png").c_str());
        zkDestroyImage(image);
    }
    return folder;
}

void BM_MockgrabToSightAndView(benchmark::State& state)
{
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.name);
    const std::string folder = MakeFolder(format);
    ZcbCameraPtr camera = ZcbCreateCamera("Mockgrab", folder.c_str(), ZCB_CREATE_SIGHT);
    if (!camera || !zcbOpen(camera.get(), 0, nullptr)) {
        state.SkipWithError("cannot open the image-folder camera");
        return;
    }
    zcbSetParam(camera.get(), "framerate", 600);
    Sink sink;
    sink.image.Reset(format.type, format.width, format.height);
    zcbSetUserData(camera.get(), &sink);
    zcbSetFrameArrivalCallback(camera.get(), &Sink::OnFrameArrival);

    constexpr long long kFramesPerIteration = 120;
    const FramePathStats before = camera->Stats();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zcbStart(camera.get(), 0);
        {
            std::unique_lock<std::mutex> lock(sink.mutex);
            const long long target = sink.frames + kFramesPerIteration;
            if (!sink.arrived.wait_for(lock, std::chrono::seconds(30), [&] { return sink.frames >= target; })) {
                state.SkipWithError("frames stopped arriving");
                break;
            }
        }
        zcbStop(camera.get());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const FramePathStats after = camera->Stats();
    const double delivered = static_cast<double>(after.frames - before.frames);
    std::lock_guard<std::mutex> lock(sink.mutex);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(sink.frames), benchmark::Counter::kIsRate);
    state.counters["copies_per_frame"] =
        delivered > 0 ? static_cast<double>(after.copies - before.copies) / delivered + kSightCopies : 0.0;
    camera.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MockgrabToSightAndView)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
