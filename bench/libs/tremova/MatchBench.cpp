// Best-match search of a 64 x 64 template: tremova's coarse grid against OpenCV's exhaustive score map.
#include "tremova.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTemplSide = 64;
constexpr float kDefaultRatio = 0.25f;  // grid steps of a quarter template: 16 pixels

struct Scene {
    cv::Mat gray;
    cv::Mat grayTempl;
    cv::Mat bin;  // 0/1 copies for the XOR method
    cv::Mat binTempl;
    cv::Point plant;
};

// An inspection-like scene: many small parts on a plain, slightly noisy background, a few large soft
// ones, and the template's own part, large and soft as well, so that its score basin is wider than the
// grid step while small parts do not look like it. The template is cut out of the image itself, so the
// plant is an exact match.
Scene MakeScene(int width, int height)
{
    Scene scene;
    cv::RNG rng(width * 7919 + height);
    cv::Mat small(height, width, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < width * height / 400; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        cv::circle(small, centre, rng.uniform(2, 7), cv::Scalar(rng.uniform(40, 160)), cv::FILLED);
    }
    cv::GaussianBlur(small, small, cv::Size(0, 0), 1.5);
    cv::Mat large(height, width, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < width * height / 60000; ++i) {
        const cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
        const cv::Size axes(rng.uniform(10, 30), rng.uniform(10, 30));
        cv::ellipse(large, centre, axes, rng.uniform(0, 180), 0, 360, cv::Scalar(rng.uniform(80, 200)), cv::FILLED);
    }
    scene.plant = cv::Point(width * 61 / 100 | 1, height * 37 / 100 | 1);
    const cv::Point mid = scene.plant + cv::Point(kTemplSide / 2, kTemplSide / 2);
    cv::rectangle(small, cv::Rect(scene.plant, cv::Size(kTemplSide, kTemplSide)), cv::Scalar(0), cv::FILLED);
    cv::rectangle(large, cv::Rect(scene.plant, cv::Size(kTemplSide, kTemplSide)), cv::Scalar(0), cv::FILLED);
    cv::circle(large, mid + cv::Point(-8, 6), 22, cv::Scalar(200), cv::FILLED);
    cv::ellipse(large, mid + cv::Point(10, -12), cv::Size(14, 8), 30, 0, 360, cv::Scalar(130), cv::FILLED);
    cv::GaussianBlur(large, large, cv::Size(0, 0), 6.0);
    cv::Mat noise(height, width, CV_16SC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 5);
    cv::Mat(cv::Mat_<short>(small) + cv::Mat_<short>(large) + noise + 40).convertTo(scene.gray, CV_8UC1);
    scene.grayTempl = scene.gray(cv::Rect(scene.plant, cv::Size(kTemplSide, kTemplSide))).clone();
    cv::threshold(scene.gray, scene.bin, 100, 1, cv::THRESH_BINARY);
    cv::threshold(scene.grayTempl, scene.binTempl, 100, 1, cv::THRESH_BINARY);
    return scene;
}

ZkImageData Record(const cv::Mat& mat, int type)
{
    return {mat.data, mat.rows, mat.cols, static_cast<int>(mat.step), type};
}

struct Outcome {
    double seconds = 0;
    cv::Point found{-1, -1};
};
std::map<std::string, Outcome> g_outcomes;  // by benchmark name, filled as each one ends

std::string Name(const char* who, int width, int height, int method)
{
    return std::string(who) + "/" + std::to_string(width) + "x" + std::to_string(height) + "/method:" +
           std::to_string(method);
}

// A threshold tuned to the part, as a set-up would tune it: the score at the grid corner above and
// left of the plant, the one grid cell from which the re-scoring (growing right and down) reaches it.
double CandidateThreshold(const Scene& scene, int method)
{
    const bool bin = method == 1 || method == -1;
    const ZkImageData image = Record(bin ? scene.bin : scene.gray, bin ? RIT_BIN : RIT_GRAY);
    const ZkImageData templ = Record(bin ? scene.binTempl : scene.grayTempl, bin ? RIT_BIN : RIT_GRAY);
    const int step = static_cast<int>(kTemplSide * kDefaultRatio);
    const int cx = scene.plant.x / step * step + kTemplSide / 2;
    const int cy = scene.plant.y / step * step + kTemplSide / 2;
    const double score = zkMatchSingle(&image, cx, cy, &templ, nullptr, method);
    if (method == 1 || method == 2 || method == 3) {
        return score / zkCalcMinScore(kTemplSide, kTemplSide, nullptr, method);  // a fraction of the worst
    }
    return score;
}

void BenchTremova(benchmark::State& state, const Scene& scene, int method, const std::string& name)
{
    const bool bin = method == 1 || method == -1;
    const ZkImageData image = Record(bin ? scene.bin : scene.gray, bin ? RIT_BIN : RIT_GRAY);
    const ZkImageData templ = Record(bin ? scene.binTempl : scene.grayTempl, bin ? RIT_BIN : RIT_GRAY);
    const double threshold = CandidateThreshold(scene, method);
    MatchResult result{-1, -1, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zkMatchPattern(&image, &templ, nullptr, method, 0, kDefaultRatio, threshold, threshold, &result, 1));
    }
    g_outcomes[name].found = cv::Point(static_cast<int>(result.x), static_cast<int>(result.y));
}

void BenchOpenCv(benchmark::State& state, const Scene& scene, int method, int cvMethod, const std::string& name)
{
    const bool bin = method == 1 || method == -1;
    cv::Mat map;
    cv::Point minLoc, maxLoc;
    for (auto _ : state) {
        cv::matchTemplate(bin ? scene.bin : scene.gray, bin ? scene.binTempl : scene.grayTempl, map, cvMethod);
        cv::minMaxLoc(map, nullptr, nullptr, &minLoc, &maxLoc);
        benchmark::DoNotOptimize(maxLoc);
    }
    const bool lower = cvMethod == cv::TM_SQDIFF || cvMethod == cv::TM_SQDIFF_NORMED;
    g_outcomes[name].found = lower ? minLoc : maxLoc;
}

// Prints the runs as usual and keeps each one's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                g_outcomes[run.benchmark_name()].seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Pairing {
    int method;
    int cvMethod;  // -1: OpenCV has no counterpart
};
// XOR of 0/1 pixels is their squared difference, so TM_SQDIFF is the counterpart of method 1.
const Pairing kPairings[] = {{1, cv::TM_SQDIFF},  {2, -1},  {-2, -1},
                             {3, cv::TM_SQDIFF},  {-3, cv::TM_SQDIFF_NORMED},
                             {4, cv::TM_CCORR},   {-4, cv::TM_CCORR_NORMED},
                             {5, cv::TM_CCOEFF},  {-5, cv::TM_CCOEFF_NORMED}};
const cv::Size kSizes[] = {{640, 480}, {1024, 1024}, {2592, 1944}};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Scene> scenes;
    for (const cv::Size& size : kSizes) {
        scenes.push_back(MakeScene(size.width, size.height));
    }
    for (const Scene& scene : scenes) {
        for (const Pairing& p : kPairings) {
            const std::string ours = Name("tremova", scene.gray.cols, scene.gray.rows, p.method);
            benchmark::RegisterBenchmark(ours.c_str(), [&scene, p, ours](benchmark::State& s) {
                BenchTremova(s, scene, p.method, ours);
            })->Unit(benchmark::kMillisecond);
            if (p.cvMethod >= 0) {
                const std::string theirs = Name("opencv", scene.gray.cols, scene.gray.rows, p.method);
                benchmark::RegisterBenchmark(theirs.c_str(), [&scene, p, theirs](benchmark::State& s) {
                    BenchOpenCv(s, scene, p.method, p.cvMethod, theirs);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nCoarse grid at ratio %.2f, one thread, beside OpenCV's matchTemplate + minMaxLoc (%d threads).\n"
                "Goal: at least 5x on 1024x1024 with the same position as OpenCV.\n",
                kDefaultRatio, cv::getNumThreads());
    std::printf("%-12s %7s %12s %12s %9s  %s\n", "image", "method", "tremova ms", "opencv ms", "speed-up",
                "positions (plant / tremova / opencv)");
    for (const Scene& scene : scenes) {
        for (const Pairing& p : kPairings) {
            const std::string size = std::to_string(scene.gray.cols) + "x" + std::to_string(scene.gray.rows);
            const auto ours = g_outcomes.find(Name("tremova", scene.gray.cols, scene.gray.rows, p.method));
            const auto theirs = g_outcomes.find(Name("opencv", scene.gray.cols, scene.gray.rows, p.method));
            if (ours == g_outcomes.end() || ours->second.seconds <= 0) {
                continue;  // filtered out of this run
            }
            const bool paired = theirs != g_outcomes.end() && theirs->second.seconds > 0;
            const cv::Point f = ours->second.found;
            std::printf("%-12s %7d %12.3f", size.c_str(), p.method, ours->second.seconds * 1e3);
            if (paired) {
                const cv::Point o = theirs->second.found;
                std::printf(" %12.3f %8.1fx  (%d,%d) / (%d,%d) / (%d,%d) %s\n", theirs->second.seconds * 1e3,
                            theirs->second.seconds / ours->second.seconds, scene.plant.x, scene.plant.y, f.x, f.y,
                            o.x, o.y, f == o ? "same" : "DIFFERENT");
            } else {
                std::printf(" %12s %9s  (%d,%d) / (%d,%d) %s\n", "-", "-", scene.plant.x, scene.plant.y, f.x, f.y,
                            f == scene.plant ? "found" : "MISSED");
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
