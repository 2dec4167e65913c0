// Frames per second and copies per frame from a camera's callback into the sight image.
//
// A Mockgrab camera free-runs at its top rate (600 fps) over two images of the format; the callback
// does what the sight's frame callback does: checks the size, takes the sight's lock and copies the
// frame into the sight image. cpu_us_per_frame is the process CPU time per delivered frame (the
// delivery thread and the callback together): below 10000 the path keeps up with 100 fps on one core.
#include "FramePacker.h"
#include "ZcbCameraPtr.h"
#include "ZcbCameraRec.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

struct Format {
    const char* name;
    int width;
    int height;
    int depth;
    int flip;  // 2: as delivered (no bridge copy); otherwise the bridge packs each frame
};

const Format kFormats[] = {
    {"640x480 grey", 640, 480, 8, 2},
    {"1920x1080 colour", 1920, 1080, 24, 2},
    {"2448x2048 grey (5 MP)", 2448, 2048, 8, 2},
    {"1920x1080 colour, flipped", 1920, 1080, 24, 0},
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The sight side of the callback: its image, its lock, and a count of frames taken.
struct Sight {
    ZkImage image = nullptr;
    std::mutex lock;  // guards image contents, as the sight's own lock does
    std::mutex countMutex;  // guards frames
    std::condition_variable arrived;
    long long frames = 0;

    static void OnFrameArrival(const void* data, int size, double, void* user)
    {
        auto* sight = static_cast<Sight*>(user);
        if (!data || static_cast<std::size_t>(size) != zkiGetSize(sight->image))
            return;  // a frame of another size is dropped
        {
            std::lock_guard<std::mutex> guard(sight->lock);
            std::memcpy(zkiGetData(sight->image), data, static_cast<std::size_t>(size));
        }
        std::lock_guard<std::mutex> guard(sight->countMutex);
        ++sight->frames;
        sight->arrived.notify_all();
    }
};

std::string MakeFolder(const Format& format)
{
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("zcbbench-" + std::to_string(format.width) + "x" + std::to_string(format.height) + "-" +
                                 std::to_string(format.depth))).string();
    std::filesystem::create_directories(folder);
    const int type = format.depth == 24 ? CV_8UC3 : CV_8UC1;
    for (int i = 0; i < 2; ++i) {
        cv::Mat image(format.height, format.width, type, cv::Scalar::all(40 + 100 * i));
        cv::rectangle(image, cv::Rect(format.width / 4, format.height / 4, format.width / 2, format.height / 2),
                      cv::Scalar::all(220 - 100 * i), cv::FILLED);
        cv::imwrite(folder + "/" + std::to_string(i) + ".png", image);
    }
    return folder;
}

void BM_CallbackToSightImage(benchmark::State& state)
{
    const Format& format = kFormats[state.range(0)];
    state.SetLabel(format.name);
    const std::string folder = MakeFolder(format);
    ZcbCameraPtr camera = ZcbCreateCamera("Mockgrab", folder.c_str(), -1);
    if (!camera || !zcbOpen(camera.get(), 0, nullptr)) {
        state.SkipWithError("cannot open the image-folder camera");
        return;
    }
    zcbSetParam(camera.get(), "framerate", 600);
    zcbSetParam(camera.get(), "Flip", format.flip);
    Sight sight;
    sight.image = zkCreateImage(format.depth == 24 ? RIT_RGB : RIT_GRAY, format.width, format.height);
    zcbSetUserData(camera.get(), &sight);
    zcbSetFrameArrivalCallback(camera.get(), &Sight::OnFrameArrival);

    constexpr long long kFramesPerIteration = 120;
    long long frames = 0;
    double cpu = 0.0;
    const FramePathStats before = camera->Stats();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        zcbStart(camera.get(), 0);
        {
            std::unique_lock<std::mutex> guard(sight.countMutex);
            const long long target = sight.frames + kFramesPerIteration;
            if (!sight.arrived.wait_for(guard, std::chrono::seconds(30), [&] { return sight.frames >= target; })) {
                state.SkipWithError("frames stopped arriving");
                break;
            }
        }
        zcbStop(camera.get());
        cpu += ProcessCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    {
        std::lock_guard<std::mutex> guard(sight.countMutex);
        frames = sight.frames;
    }
    const FramePathStats after = camera->Stats();
    const double delivered = static_cast<double>(after.frames - before.frames);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_frame"] = frames ? cpu * 1e6 / static_cast<double>(frames) : 0.0;
    // Copies per frame: the bridge's own packing, plus the one copy into the sight image.
    state.counters["copies_per_frame"] =
        delivered > 0 ? static_cast<double>(after.copies - before.copies) / delivered + 1.0 : 0.0;
    camera.reset();
    zkDestroyImage(sight.image);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CallbackToSightImage)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The packing pass alone (depth conversion or flip into the delivered layout), per frame.
void BM_PackFrame(benchmark::State& state)
{
    const Format& format = kFormats[state.range(0)];
    const bool toGrey = state.range(1) != 0;
    state.SetLabel(std::string(format.name) + (toGrey ? ", to grey" : ", flipped"));
    const cv::Mat source(format.height, format.width, format.depth == 24 ? CV_8UC3 : CV_8UC1, cv::Scalar::all(90));
    FrameLayout layout{format.width, format.height, toGrey ? 8 : format.depth, toGrey ? 2 : 0};
    std::vector<std::uint8_t> target(layout.Bytes());
    for (auto _ : state) {
        PackFrame(source, layout, target.data());
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackFrame)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
