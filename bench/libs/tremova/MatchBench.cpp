// tremova's matrix search (coarse at ratio 0.25, and exhaustive) beside OpenCV's matchTemplate and
// beside today's one-window scorer, kept frozen as the baseline. Run it pinned to one core
// (taskset -c N); --benchmark_repetitions=3 keeps the fastest of three runs of each row.
#include "BaselineScorer.h"
#include "BenchScenes.h"
#include "MatchMethods.h"
#include "MatchScorer.h"
#include "MatrixSearch.h"
#include "tremova.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using tremova_bench::Scene;

namespace {

// The coarse grid step is side times this ratio: 8 pixels for a 32 template, 16 for 64 and 32 for
// 128. A ratio of 0 asks the search to score every cell.
constexpr float kCoarseRatio = 0.25f;
// SampleCells steps through the matrix with stride cells / 2048 + 1, so a sample never exceeds
// 2048 cells; for 640x480 with t32 it holds 2041.
constexpr int kBaselineSample = 2048;  // cells the baseline scores to time one cell
constexpr double kMinSeconds = 0.05;   // per benchmark: the whole run stays within minutes
// Compared with Work(s). For example, 640x480 t32 is 609*449*1024, about 2.8e8, so it runs by
// MinTime, while 1024x1024 t64 is 961*961*4096, about 3.8e9, so it runs a single iteration.
constexpr double kLongWork = 2e9;      // pixel visits of an exhaustive search run only once

// A Pairing with cvMethod -1 gets no OpenCV benchmark; PrintSummary then checks the found position
// against the plant instead.
struct Pairing {
    int method;
    int cvMethod;  // -1: OpenCV has no counterpart
};
// XOR of 0/1 pixels is their squared difference, so TM_SQDIFF is the counterpart of methods 1 and -1.
const Pairing kPairings[] = {{1, cv::TM_SQDIFF},  {-1, cv::TM_SQDIFF}, {2, -1}, {-2, -1},
                             {3, cv::TM_SQDIFF},  {-3, cv::TM_SQDIFF_NORMED},
                             {4, cv::TM_CCORR},   {-4, cv::TM_CCORR_NORMED},
                             {5, cv::TM_CCOEFF},  {-5, cv::TM_CCOEFF_NORMED}};
// Together with kSides and kKinds this gives 2 kinds x 3 sizes x 3 sides, so main builds 18
// scenes.
const cv::Size kSizes[] = {{640, 480}, {1024, 1024}, {2592, 1944}};
const int kSides[] = {32, 64, 128};
const char* const kKinds[] = {"parts", "photo"};

// Only methods 1 and -1 work on the 0/1 images; every other method, 2 and -2 included, is given
// the gray ones.
bool IsBinary(int method) { return method == 1 || method == -1; }
// The record points into the Mat's own pixel buffer, so the Scene must outlive every record made
// from it. The row step is narrowed to int.
ZkImageData Record(const cv::Mat& mat, int type) { return {mat.data, mat.rows, mat.cols, static_cast<int>(mat.step), type}; }
ZkImageData Image(const Scene& s, int method) { return IsBinary(method) ? Record(s.bin, RIT_BIN) : Record(s.gray, RIT_GRAY); }
ZkImageData Templ(const Scene& s, int method)
{
    return IsBinary(method) ? Record(s.binTempl, RIT_BIN) : Record(s.grayTempl, RIT_GRAY);
}

// Outcome fields are filled from three places under one name: seconds by SummaryReporter, found by
// BenchSearch or BenchOpenCv, and score, scoredCells and sameBits by BenchSearch only.
struct Outcome {
    double seconds = 0;  // the fastest run of the benchmark (repetitions lower the noise)
    cv::Point found{-1, -1};
    double score = 0;
    std::int64_t scoredCells = 0;
    bool sameBits = true;
};
// Keyed by Name(); operator[] creates a default entry on first touch, so any writer can fill its
// own fields in any order.
std::map<std::string, Outcome> g_outcomes;

std::string SceneName(const Scene& s)
{
    // For example "photo/1024x1024/t64"; the cols by rows text comes from the gray image.
    return s.kind + "/" + std::to_string(s.gray.cols) + "x" + std::to_string(s.gray.rows) + "/t" + std::to_string(s.side);
}
std::string Name(const char* who, const Scene& s, int method)
{
    // For example "coarse/photo/1024x1024/t64/m-3". The registered benchmark names, the reporter's
    // stripped names and PrintSummary's lookups must all build the same string, or Find returns
    // null.
    return std::string(who) + "/" + SceneName(s) + "/m" + std::to_string(method);
}

// A threshold tuned to the part, as a set-up would tune it: the score at the grid corner above and
// left of the plant, the one grid cell from which the re-scoring (growing right and down) reaches it.
double CoarseThreshold(const Scene& s, int method)
{
    const ZkImageData image = Image(s, method);
    const ZkImageData templ = Templ(s, method);
    // With side 32 the step is 8; kSides keeps it at 8 or more, so the division below has a
    // nonzero divisor.
    const int step = static_cast<int>(s.side * kCoarseRatio);
    // The plant is rounded down to the grid and the half side is added because zkMatchSingle is
    // called with centre coordinates. Plant (100,37) with side 32 gives cx = 96 + 16 = 112 and cy
    // = 32 + 16 = 48.
    const int cx = s.plant.x / step * step + s.side / 2;
    const int cy = s.plant.y / step * step + s.side / 2;
    const double score = zkMatchSingle(&image, cx, cy, &templ, nullptr, method);
    // For methods 1, 2 and 3 the score is divided by the worst possible score, which turns it into
    // a fraction; ScoredCells multiplies it back by the worst score.
    if (method == 1 || method == 2 || method == 3) {
        return score / zkCalcMinScore(s.side, s.side, nullptr, method);  // a fraction of the worst
    }
    return score;
}

// Thresholds every cell passes: the search scores every cell.
double ExhaustiveThreshold(int method)
{
    // These values are chosen so that every cell passes: -1 and -2 lie below any score of the
    // correlation methods, -FLT_MAX lies below any unnormalised coefficient score, and 2.0 lies
    // above any score of the lower-better methods.
    switch (method) {
    case 4: return -1.0;
    case -4:
    case -5: return -2.0;
    case 5: return -FLT_MAX;
    default: return 2.0;  // twice the worst score of the lower-better methods
    }
}

// The cells the export's matrix search scores, through the same search with its thresholds scaled as
// the export scales them (no template mask here).
std::int64_t ScoredCells(const Scene& s, int method, float ratio, double threshold)
{
    const ZkImageData image = Image(s, method);
    const ZkImageData templ = Templ(s, method);
    MatchResult r{};
    std::int64_t cells = 0;
    // Methods 1 and 2 of either sign go through the integer search, with the sign dropped.
    const int base = method < 0 ? -method : method;
    if (base == 1 || base == 2) {
        // The threshold fraction becomes an absolute count by multiplying it by the worst score.
        const auto t = static_cast<std::uint32_t>(static_cast<std::int64_t>(threshold * tremova::WorstScore(base, s.side, s.side)));
        tremova::MatchMatrixInt(image, templ, nullptr, base, 0, ratio, t, t, &r, 1, &cells);
    } else {
        // For method 3 the threshold scale is side squared times 255 squared; for side 32 that is
        // 1024 * 65025 = 66,585,600. Other float methods keep their raw threshold.
        const double scale = base == 3 ? static_cast<double>(s.side) * s.side * 65025.0 : 1.0;
        const auto t = static_cast<float>(threshold * scale);
        // Here -3 becomes 3 while the other methods keep their sign. The result itself is
        // discarded: only the cell count written to cells is used.
        tremova::MatchMatrixFloat(image, templ, nullptr, base == 3 ? 3 : method, 0, ratio, t, t, &r, 1, &cells);
    }
    return cells;
}

// Pixel visits of an exhaustive search: cells x template pixels.
double Work(const Scene& s)
{
    // This is the number of cells times the template area; for example 2592x1944 with t128 gives
    // 2465*1817*16384, about 7.3e10.
    return static_cast<double>(s.gray.cols - s.side + 1) * (s.gray.rows - s.side + 1) * s.side * s.side;
}

std::vector<tremova::MatchScorer::Position> SampleCells(const Scene& s)
{
    // mw and mh are the dimensions of the score matrix, one cell per possible top-left corner.
    const int mw = s.gray.cols - s.side + 1;
    const int mh = s.gray.rows - s.side + 1;
    const std::int64_t cells = static_cast<std::int64_t>(mw) * mh;
    const std::int64_t stride = cells / kBaselineSample + 1;
    std::vector<tremova::MatchScorer::Position> sample;
    for (std::int64_t i = 0; i < cells; i += stride) {
        // The flat row-major index i maps to (i % mw, i / mw), so the sample spans every row band
        // rather than only the first rows.
        sample.push_back({static_cast<int>(i % mw), static_cast<int>(i / mw)});
    }
    return sample;
}

void BenchSearch(benchmark::State& state, const Scene& s, int method, bool exhaustive, const std::string& name)
{
    const ZkImageData image = Image(s, method);
    const ZkImageData templ = Templ(s, method);
    // In this benchmark the same threshold is passed as both threshold arguments of
    // zkMatchPattern.
    const float ratio = exhaustive ? 0.0f : kCoarseRatio;
    const double threshold = exhaustive ? ExhaustiveThreshold(method) : CoarseThreshold(s, method);
    // The result starts at (-1,-1) so that a search which finds nothing leaves a recognisable
    // position.
    MatchResult result{-1, -1, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(zkMatchPattern(&image, &templ, nullptr, method, 0, ratio, threshold, threshold, &result, 1));
    }
    // Google Benchmark calls this function several times, once to size the iterations and once per
    // repetition. found and score are rewritten on each call, so the last call's values remain.
    Outcome& o = g_outcomes[name];
    o.found = cv::Point(static_cast<int>(result.x), static_cast<int>(result.y));
    o.score = result.score;
    if (o.scoredCells > 0) {
        // The costly checks below run only on the first call for each name.
        return;  // checked on an earlier call
    }
    // In exhaustive mode every cell counts; 640x480 with t32 gives 609*449 = 273,441 cells.
    o.scoredCells = exhaustive ? static_cast<std::int64_t>(s.gray.cols - s.side + 1) * (s.gray.rows - s.side + 1)
                               : ScoredCells(s, method, ratio, threshold);
    // Same bits: the found cell's score against a single score, and the library's fast paths against
    // the frozen baseline on the sample.
    const double single = zkMatchSingle(&image, o.found.x + s.side / 2, o.found.y + s.side / 2, &templ, nullptr, method);
    // memcmp demands identical bits, which is stricter than ==: for example 0.0 and -0.0 compare
    // equal with == but differ here.
    o.sameBits = std::memcmp(&single, &result.score, sizeof single) == 0;
    if (exhaustive) {
        // -3, -1 and -2 are mapped to their positive method, while -4 and -5 keep their sign.
        // BenchBaseline uses the same mapping.
        const int base = method == -3 ? 3 : (method == -1 || method == -2 ? -method : method);
        const tremova::MatchScorer scorer(image, templ, nullptr, base);
        const tremova_bench::BaselineScorer baseline(image, templ, nullptr, base);
        const auto sample = SampleCells(s);
        std::vector<float> fast(sample.size());
        std::vector<std::uint32_t> fastCounts(sample.size());
        // ScoreMany is called twice on the same positions, once with float output and once with
        // uint32 output. The counts are compared only for methods 1 and 2.
        scorer.ScoreMany(sample.data(), static_cast<int>(sample.size()), fast.data());
        scorer.ScoreMany(sample.data(), static_cast<int>(sample.size()), fastCounts.data());
        const bool counts = base == 1 || base == 2;
        for (std::size_t i = 0; i < sample.size(); ++i) {
            const float one = baseline.ScoreFloat(sample[i].x, sample[i].y);
            o.sameBits = o.sameBits && std::memcmp(&one, &fast[i], sizeof one) == 0;
            o.sameBits = o.sameBits && (!counts || fastCounts[i] == baseline.ScoreInt(sample[i].x, sample[i].y));
        }
    }
}

// Time of one cell of the one-window scorer, from a sample spread over the matrix.
void BenchBaseline(benchmark::State& state, const Scene& s, int method)
{
    const ZkImageData image = Image(s, method);
    const ZkImageData templ = Templ(s, method);
    const int base = method == -3 ? 3 : (method == -1 || method == -2 ? -method : method);
    const tremova_bench::BaselineScorer scorer(image, templ, nullptr, base);
    const auto sample = SampleCells(s);
    const bool counts = base == 1 || base == 2;
    // Each iteration scores the whole sample, so PrintSummary divides the time of one iteration by
    // the sample size to get the time of one cell.
    for (auto _ : state) {
        for (const auto& p : sample) {
            if (counts) {
                benchmark::DoNotOptimize(scorer.ScoreInt(p.x, p.y));
            } else {
                benchmark::DoNotOptimize(scorer.ScoreFloat(p.x, p.y));
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sample.size()));
}

void BenchOpenCv(benchmark::State& state, const Scene& s, int method, int cvMethod, int threads, const std::string& name)
{
    // The thread count is a process-wide OpenCV setting; it is put back to the default with -1
    // after the loop so that later benchmarks do not inherit it.
    cv::setNumThreads(threads);
    const bool bin = IsBinary(method);
    cv::Mat map;
    cv::Point minLoc, maxLoc;
    for (auto _ : state) {
        cv::matchTemplate(bin ? s.bin : s.gray, bin ? s.binTempl : s.grayTempl, map, cvMethod);
        cv::minMaxLoc(map, nullptr, nullptr, &minLoc, &maxLoc);
        benchmark::DoNotOptimize(maxLoc);
    }
    cv::setNumThreads(-1);
    // For the squared-difference modes the lowest score is the best match, so the minimum location
    // is used; for the others it is the maximum.
    const bool lower = cvMethod == cv::TM_SQDIFF || cvMethod == cv::TM_SQDIFF_NORMED;
    g_outcomes[name].found = lower ? minLoc : maxLoc;
}

// Prints the runs as usual and keeps each benchmark's fastest time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregate rows produced by repetitions (mean, median, stddev) are skipped, so that
            // only real runs compete for the fastest time.
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            // The adjusted time is in the benchmark's unit; dividing by the unit multiplier (1e3
            // for milliseconds) gives seconds.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name = run.benchmark_name();
            for (const char* suffix : {"/min_time:", "/iterations:"}) {
                // "coarse/parts/640x480/t32/m1/min_time:0.050" becomes its registered name. When a
                // suffix is absent, find returns npos and substr keeps the whole string.
                name = name.substr(0, name.find(suffix));  // the options Google Benchmark appends
            }
            double& kept = g_outcomes[name].seconds;
            // A kept value of 0 means nothing has been kept yet; after that, the minimum over the
            // repetitions is kept.
            if (kept <= 0 || seconds < kept) {
                kept = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

const Outcome* Find(const std::string& name)
{
    const auto it = g_outcomes.find(name);
    // An entry that has no time, for example one that only BenchSearch wrote to or one filtered
    // out of the run, counts as not measured.
    return it == g_outcomes.end() || it->second.seconds <= 0 ? nullptr : &it->second;
}

struct Worst {
    // The very large start value makes the first Offer win; an empty where means nothing was ever
    // offered.
    double value = 1e300;
    std::string where;
    void Offer(double v, const std::string& at)
    {
        if (v < value) {
            value = v;
            where = at;
        }
    }
};

void PrintSummary(const std::vector<std::unique_ptr<Scene>>& scenes)
{
    std::printf("\nOne thread inside tremova. OpenCV: matchTemplate + minMaxLoc, pinned to one thread for the ratio "
                "(all threads: %d, for reference).\nBaseline: today's one-window scorer, one cell at a time (time per cell "
                "from %d cells spread over the matrix) x the cells the search scores.\n",
                cv::getNumThreads(), kBaselineSample);
    std::printf("%-24s %6s %-10s %10s %9s %11s %8s %10s %10s %8s  %s\n", "scene", "method", "search", "tremova ms",
                "cells", "baseline ms", "vs base", "cv 1t ms", "cv all ms", "vs cv 1t", "check");
    Worst coarse, exhaustive;
    for (const auto& s : scenes) {
        for (const Pairing& p : kPairings) {
            const Outcome* base = Find(Name("baseline", *s, p.method));
            const Outcome* cv1 = Find(Name("opencv1t", *s, p.method));
            const Outcome* cvAll = Find(Name("opencvall", *s, p.method));
            for (bool ex : {false, true}) {
                const Outcome* ours = Find(Name(ex ? "exhaustive" : "coarse", *s, p.method));
                if (!ours) {
                    continue;  // filtered out of this run
                }
                const std::string at = "method " + std::to_string(p.method) + ", " + SceneName(*s);
                std::printf("%-24s %6d %-10s %10.3f %9lld", SceneName(*s).c_str(), p.method, ex ? "exhaustive" : "coarse",
                            ours->seconds * 1e3, static_cast<long long>(ours->scoredCells));
                if (base) {
                    // The baseline's time for one sample pass is divided by the sample size and
                    // multiplied by the search's cell count. For example, 2 ms for 2041 cells is
                    // about 0.98 µs per cell, which times 273,441 cells is about 268 ms.
                    const double baseSeconds = base->seconds / static_cast<double>(SampleCells(*s).size()) *
                                               static_cast<double>(ours->scoredCells);
                    std::printf(" %11.1f %7.1fx", baseSeconds * 1e3, baseSeconds / ours->seconds);
                    if (ex) {
                        // The exhaustive worst case is measured against the baseline, and the
                        // coarse worst case (below) against one-thread OpenCV.
                        exhaustive.Offer(baseSeconds / ours->seconds, at);
                    }
                } else {
                    std::printf(" %11s %8s", "-", "-");
                }
                std::string check = ours->sameBits ? "bits same" : "BITS DIFFER";
                if (cv1) {
                    std::printf(" %10.1f", cv1->seconds * 1e3);
                    if (cvAll) {
                        std::printf(" %10.1f", cvAll->seconds * 1e3);
                    } else {
                        std::printf(" %10s", "-");  // one core visible: no all-thread run
                    }
                    std::printf(" %7.1fx", cv1->seconds / ours->seconds);
                    check += ours->found == cv1->found ? ", position as OpenCV" : ", POSITION DIFFERS FROM OPENCV";
                    if (!ex) {
                        coarse.Offer(cv1->seconds / ours->seconds, at);
                    }
                } else {
                    std::printf(" %10s %10s %8s", "-", "-", "-");
                    // Methods without an OpenCV counterpart are judged by whether they found the
                    // plant.
                    check += ours->found == s->plant ? ", plant found" : ", PLANT MISSED";
                }
                std::printf("  %s (%d,%d)\n", check.c_str(), ours->found.x, ours->found.y);
            }
        }
    }
    const auto text = [](const Worst& w) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.1fx", w.value);
        // When where is empty, nothing was offered and "none measured" is printed instead of the
        // 1e300 start value.
        return w.where.empty() ? std::string("none measured") : std::string(figure) + " (" + w.where + ")";
    };
    std::printf("Worst coarse ratio against one-thread OpenCV: %s; worst exhaustive speed-up over the baseline: %s\n",
                text(coarse).c_str(), text(exhaustive).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // This is read before any benchmark calls setNumThreads, so it holds OpenCV's default thread
    // count.
    const int allThreads = cv::getNumThreads();
    std::vector<std::unique_ptr<Scene>> scenes;
    for (const char* kind : kKinds) {
        for (const cv::Size& size : kSizes) {
            for (int side : kSides) {
                // Each Scene lives behind a unique_ptr so that its address stays fixed while the
                // vector grows. The lambdas below capture the scenes by reference.
                scenes.push_back(std::make_unique<Scene>(std::string(kind) == "parts"
                                                             ? tremova_bench::MakePartsScene(size.width, size.height, side)
                                                             : tremova_bench::MakePhotoScene(size.width, size.height, side)));
            }
        }
    }
    for (const auto& owned : scenes) {
        const Scene& s = *owned;
        for (const Pairing& p : kPairings) {
            for (bool ex : {false, true}) {
                const std::string name = Name(ex ? "exhaustive" : "coarse", s, p.method);
                auto* b = benchmark::RegisterBenchmark(name.c_str(), [&s, p, ex, name](benchmark::State& st) {
                    BenchSearch(st, s, p.method, ex, name);
                });
                b->Unit(benchmark::kMillisecond);
                if (ex && Work(s) > kLongWork) {
                    // A single iteration here; with --benchmark_repetitions each repetition still
                    // adds one run, and the reporter keeps the fastest.
                    b->Iterations(1);  // seconds each: one run, and the summary keeps the fastest repetition
                } else {
                    b->MinTime(kMinSeconds);
                }
            }
            benchmark::RegisterBenchmark(Name("baseline", s, p.method).c_str(), [&s, p](benchmark::State& st) {
                BenchBaseline(st, s, p.method);
            })->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);
            if (p.cvMethod < 0) {
                continue;
            }
            // with one core visible the one-thread run is all there is
            for (int threads : allThreads > 1 ? std::vector<int>{1, allThreads} : std::vector<int>{1}) {
                const std::string name = Name(threads == 1 ? "opencv1t" : "opencvall", s, p.method);
                benchmark::RegisterBenchmark(name.c_str(), [&s, p, threads, name](benchmark::State& st) {
                    BenchOpenCv(st, s, p.method, p.cvMethod, threads, name);
                })->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);
            }
        }
    }
    // Command-line flags such as a filter or repetitions take effect here, after every benchmark
    // is registered.
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // This reads g_outcomes, which the runs and the reporter have filled, and must come before
    // Shutdown.
    PrintSummary(scenes);
    benchmark::Shutdown();
    return 0;
}
