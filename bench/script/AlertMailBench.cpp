// ac_mail's cost on the thread that runs the script, through the real engine and alert centre.
//
// BM_AcMailThrottled: an alarm state that has not lasted its seconds yet (nothing queued).
//   Goal: under 5 us.
// BM_AcMailFiring: every call fires with a 1920x1080 picture, which is fitted into 320x320 and
//   saved as JPEG before the mail is queued; the worker "sends" at once. Goal: under 5 ms.
// BM_AcMailStalledPeer: the same with the real mail agent against a local socket that accepts and
//   never answers: the worker hangs in its send, the calling thread must not. Goal: under 5 ms,
//   and the centre's stop ends the hanging send (stop_ms).
// Each reports median_us, p99_us and max_us over its calls after a first one (first_us), and is
// judged by its median.
#include "AppGlobals.h"
#include "CAlertCenter.h"
#include "CInterpreteZol.h"
#include "ScriptMailFunctions.h"
#include "ZkImage.h"
#include "ZkImageRec.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kThrottledGoalUs = 5;
constexpr double kFiringGoalUs = 5000;

struct Figures {
    const char* what;
    double goalUs;
    double firstUs = -1, medianUs = -1, p99Us = -1, maxUs = -1;
};
Figures g_figures[] = {{"throttled", kThrottledGoalUs}, {"firing, 1920x1080", kFiringGoalUs},
                       {"firing, stalled peer", kFiringGoalUs}};
double g_stopMs = -1;

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// A colour frame with a gradient and a bright disc, so the JPEG has something to code.
ZkImage MakeFrame()
{
    constexpr int kWidth = 1920, kHeight = 1080;
    ZkImage frame = zkCreateImage(RIT_RGB, kWidth, kHeight);
    std::uint8_t* pixels = zkiGetData(frame);
    const int stride = zkiGetWidthStep(frame);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = pixels + y * stride + 3 * x;
            const bool disc = (x - 900) * (x - 900) + (y - 500) * (y - 500) < 200 * 200;
            p[0] = static_cast<std::uint8_t>(disc ? 240 : x / 8);
            p[1] = static_cast<std::uint8_t>(disc ? 230 : y / 5);
            p[2] = static_cast<std::uint8_t>(disc ? 220 : (x + y) / 12);
        }
    return frame;
}

// A listener on 127.0.0.1 that accepts connections and never says a word.
class StalledPeer {
public:
    StalledPeer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
        socklen_t length = sizeof where;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0)
            return;
        m_port = ntohs(where.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_listener, POLLIN, 0};
                if (poll(&p, 1, 50) > 0) {
                    const int peer = accept(m_listener, nullptr, nullptr);
                    if (peer >= 0)
                        m_held.push_back(peer);
                }
            }
        });
    }
    ~StalledPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_held)
            close(fd);
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_held;  // the accept thread's
    std::thread m_thread;
};

// The engine with ac_mail over a started alert centre, a 1920x1080 frame as FRAME, and the calls.
class MailBench {
public:
    explicit MailBench(const MailAccount& account, bool stubSend)
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("tmp"));
        AppFolder = m_folder.path();
        ScriptStopping = 0;
        MailAlertsEnabled = 1;
        m_frame = MakeFrame();
        if (stubSend)
            m_alerts.SetSendFunction([](const AlertMail&, std::string&) { return true; });
        m_engine.Open();
        lua_State* L = m_engine.State();
        const char* chunk =
            "function throttled() ac_mail(__ALERT_HANDLE__, 'ops@plant.test', 'door open', 'line 3', 3600, true, FRAME) end\n"
            "local state = false\n"
            "function firing() state = not state "
            "ac_mail(__ALERT_HANDLE__, 'ops@plant.test', 'door open', 'line 3', 0, state, FRAME) end\n";
        m_ok = m_alerts.LoadAccount(nullptr, account) && m_alerts.Start() && RegisterMailFunctions(m_engine, &m_alerts) &&
               luaL_dostring(L, chunk) == LUA_OK;
        lua_pushinteger(L, m_engine.HandleFor<ZkImageRec>(m_frame));
        lua_setglobal(L, "FRAME");
    }
    ~MailBench()
    {
        m_alerts.Stop();
        zkDestroyImage(m_frame);
        AppFolder.clear();
    }
    bool Ok() const { return m_ok; }
    CAlertCenter& Alerts() { return m_alerts; }
    /// One call of the named function, in microseconds; negative when it raised an error.
    double Call(const char* name)
    {
        lua_State* L = m_engine.State();
        const auto begin = Clock::now();
        lua_getglobal(L, name);
        const bool ok = lua_pcall(L, 0, 0, 0) == LUA_OK;
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        lua_settop(L, 0);
        return ok ? us : -1;
    }
    /// Pictures left in tmp.
    int Pictures() const
    {
        return QDir(m_folder.path() + QStringLiteral("/tmp")).entryList({QStringLiteral("fj*.jpg")}, QDir::Files).size();
    }

private:
    QTemporaryDir m_folder;
    ZkImage m_frame = nullptr;
    CInterpreteZol m_engine;
    CAlertCenter m_alerts;
    bool m_ok = false;
};

void Measure(benchmark::State& state, MailBench& bench, const char* function, Figures& figures)
{
    if (!bench.Ok()) {
        state.SkipWithError("the alert centre or the engine did not start");
        return;
    }
    figures.firstUs = bench.Call(function);  // OpenCV's codec and thread pool start on first use
    std::vector<double> times;
    for (auto _ : state) {
        const double us = bench.Call(function);
        if (us < 0) {
            state.SkipWithError("ac_mail raised an error");
            return;
        }
        times.push_back(us);
    }
    figures.medianUs = Percentile(times, 0.5);
    figures.p99Us = Percentile(times, 0.99);
    figures.maxUs = *std::max_element(times.begin(), times.end());
    state.counters["median_us"] = figures.medianUs;
    state.counters["p99_us"] = figures.p99Us;
    state.counters["max_us"] = figures.maxUs;
    state.counters["goal_us"] = figures.goalUs;
    state.counters["first_us"] = figures.firstUs;
}

const MailAccount kStubAccount{"alarm@line.test", "", "127.0.0.1", 25, 0};

void BM_AcMailThrottled(benchmark::State& state)
{
    MailBench bench(kStubAccount, true);
    Measure(state, bench, "throttled", g_figures[0]);
    if (bench.Alerts().QueuedCount() != 0)
        state.SkipWithError("a throttled call queued a mail");
}

void BM_AcMailFiring(benchmark::State& state)
{
    MailBench bench(kStubAccount, true);
    Measure(state, bench, "firing", g_figures[1]);
}

void BM_AcMailStalledPeer(benchmark::State& state)
{
    StalledPeer peer;
    if (peer.Port() == 0) {
        state.SkipWithError("no listener on 127.0.0.1");
        return;
    }
    {
        MailBench bench({"alarm@line.test", "", "127.0.0.1", peer.Port(), 0}, false);
        Measure(state, bench, "firing", g_figures[2]);
        const auto begin = Clock::now();
        bench.Alerts().Stop();
        g_stopMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        state.counters["stop_ms"] = g_stopMs;
        if (bench.Pictures() != 0)
            state.SkipWithError("pictures were left in tmp");
    }
}

}  // namespace

BENCHMARK(BM_AcMailThrottled)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_AcMailFiring)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_AcMailStalledPeer)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Figures& f : g_figures)
        if (f.medianUs >= 0)
            std::printf("ac_mail %s: median %.1f us (goal under %.0f us: %s), p99 %.1f us, max %.1f us, first call %.1f us\n",
                        f.what, f.medianUs, f.goalUs, f.medianUs < f.goalUs ? "met" : "NOT MET", f.p99Us, f.maxUs,
                        f.firstUs);
    if (g_stopMs >= 0)
        std::printf("stop with a send hanging on the stalled peer: %.1f ms\n", g_stopMs);
    return 0;
}
