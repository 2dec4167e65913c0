// Recording costs: the sink's frames per second (scale, convert, encode, write) at the three record
// sizes, colour and grey, on one core; and the camera thread's part (copy into a sample, queue it).
#include "CMediaSink.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

MqSample* MakeSample(const MqVideoDesc& desc, const std::string& pixels, double timestamp)
{
    MqSample* sample = mqCreateSample(&desc, sizeof desc, pixels.data(), desc.dataSize);
    mqSetSampleOptions(sample, timestamp, nullptr, nullptr);
    return sample;
}

std::string Pattern(const MqVideoDesc& desc)
{
    std::string pixels(static_cast<std::size_t>(desc.dataSize), '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return pixels;
}

// args: record width, record height, source bit count; the source is the record size
void BM_SinkFrames(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    MqVideoDesc desc;
    ResetVideoDescEx(&desc, 0x8018, width, height, 400000, static_cast<int>(state.range(2)));
    const std::string pixels = Pattern(desc);
    const std::string path = "/tmp/bench_sink_" + std::to_string(::getpid()) + ".avi";
    CMediaSink sink;
    sink.SetImageSize(width, height);
    sink.SetFrameRate(50);
    sink.SetDuration(3600);
    if (sink.Play(path.c_str()) != 0) {
        state.SkipWithError("the sink cannot write its file");
        return;
    }
    double time = 0.0;
    for (auto _ : state) {
        MqSample* sample = MakeSample(desc, pixels, time += 0.02);
        if (!sink.Receive(sample))
            mqDestroySample(sample);
        sink.WaitUntilIdle(10000);  // one frame through the whole sink
    }
    sink.Stop();
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SinkFrames)
    ->Args({720, 576, 24})->Args({1280, 720, 24})->Args({1920, 1080, 24})
    ->Args({720, 576, 8})->Args({1280, 720, 8})->Args({1920, 1080, 8})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// What RecordFrame costs the camera thread for a 1920 x 1080 colour frame: the copy and the queueing.
void BM_RecordFrameOnCameraThread(benchmark::State& state)
{
    MqVideoDesc desc;
    ResetVideoDescEx(&desc, 0x8018, 1920, 1080, 400000, 24);
    const std::string pixels = Pattern(desc);
    COutputPad pad;  // not connected: the sample is made and dropped, as when the queue is full
    for (auto _ : state) {
        MqSample* sample = MakeSample(desc, pixels, 0.0);
        if (!pad.IsConnected() || !pad.Pass(sample, nullptr))
            mqDestroySample(sample);
    }
}
BENCHMARK(BM_RecordFrameOnCameraThread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
