// The TCP free slave's request-to-reply time on 127.0.0.1 with CR LF and a stub cycle, against a bare
// poll() echo on the same loopback.
//
// BM_FreeSlaveRequestToReply: slave_median_us, slave_p99_us; BM_BarePollEcho: echo_median_us,
// echo_p99_us. Goal: the slave's p99 less than 1 ms above the echo's (beyond_echo_p99_us, printed by
// the slave's run from the echo's last figures).
#include "AppGlobals.h"
#include "CAppVarsManager.h"
#include "CTcpFreeSlave.h"
#include "FreeSlaveServer.h"
#include "InspectRunContext.h"
#include "ResultOutput.h"
#include "Settings.h"
#include "TriggerSource.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRequests = 5000;
// BM_BarePollEcho is registered first and writes this value. When the echo benchmark is filtered
// out it stays 0, and beyond_echo_p99_us then equals the slave's p99.
double g_echoP99Us = 0;

double Percentile(std::vector<double> values, double q)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The index is q times (n - 1), rounded down; with 10,000 times and q = 0.99 it is index 9899.
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    // Returns -1 when the connection fails.
    if (connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    // TCP_NODELAY stops small requests and replies from waiting to be coalesced, which would
    // otherwise add delay to each round trip.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

/// One request after another; the time of each until its reply's CR LF came.
std::vector<double> Exchange(int fd)
{
    std::vector<double> times;
    char buffer[256];
    for (int i = 0; i < kRequests; ++i) {
        const auto begin = Clock::now();
        // A partial send ends the exchange with the times gathered so far.
        if (send(fd, "TRIG\r\n", 6, MSG_NOSIGNAL) != 6) break;
        std::string got;
        while (got.find("\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            // When the peer closes or recv fails, the times gathered so far are returned.
            if (n <= 0) return times;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        // The time spans from just before the send to the arrival of the CR LF.
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    return times;
}

/// The stub cycle: each trigger is done at once.
class InstantLink : public TriggerLink {
public:
    // Fire marks the cycle as done and wakes the waiter. WaitResultDone waits at most one slice
    // and clears the flag, so each Fire is reported once.
    explicit InstantLink(InspectRunContext& context) : m_context(context) {}
    bool Running() const override { return m_running; }
    void Fire() override
    {
        m_context.cycleOk = 1;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_wake.notify_all();
    }
    bool WaitResultDone(std::chrono::milliseconds slice) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_wake.wait_for(lock, slice, [this] { return m_done; })) return false;
        m_done = false;
        return true;
    }
    InspectRunContext& Context() override { return m_context; }
    ResultOutput& Output() override { return m_output; }  // kind none: writes nothing
    // This is written by the benchmark thread while the server thread reads it through Running(),
    // which is why it is atomic.
    std::atomic<bool> m_running{true};

private:
    InspectRunContext& m_context;
    ResultOutput m_output;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
};

void BM_FreeSlaveRequestToReply(benchmark::State& state)
{
    QTemporaryDir folder;
    AppFolder = folder.path();
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("request"), QStringLiteral("TRIG"));
    ProfileWriteText(QStringLiteral("SLAVECOMM"), QStringLiteral("response"), QStringLiteral("OK"));
    ProfileWriteInt(QStringLiteral("SLAVECOMM"), QStringLiteral("delimiter"), 3);
    CAppVarsManager store;
    store.Open((folder.path() + QStringLiteral("/appvars.zoldb")).toStdString(), 1);
    InspectRunContext context;
    context.store = &store;
    std::vector<double> times;
    for (auto _ : state) {
        CTcpFreeSlave slave;
        // Port 0 lets the system pick a free port, and BoundPort reports which one.
        slave.SetListen("127.0.0.1", 0);
        std::string error;
        if (!slave.Open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        InstantLink link(context);
        FreeSlaveServer server(slave);
        // The server runs on its own thread while this thread acts as the client.
        std::thread trigger([&] { server.Run(link); });
        const int fd = Connect(slave.BoundPort());
        const std::vector<double> run = Exchange(fd);
        times.insert(times.end(), run.begin(), run.end());
        close(fd);
        // The order is: close the client, clear the running flag, join the server thread, then
        // close the slave.
        link.m_running = false;
        trigger.join();
        slave.Close();
    }
    state.counters["slave_median_us"] = Percentile(times, 0.5);
    state.counters["slave_p99_us"] = Percentile(times, 0.99);
    // This compares against the echo's last p99; the goal is under goal_beyond_us, 1000 µs.
    state.counters["beyond_echo_p99_us"] = Percentile(times, 0.99) - g_echoP99Us;
    state.counters["goal_beyond_us"] = 1000;
}

void BM_BarePollEcho(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
        // The zeroed sin_port means port 0, so the system picks a port and getsockname below reads
        // it back.
        bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where);
        listen(listener, 1);
        socklen_t length = sizeof where;
        getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
        std::thread echo([listener] {
            const int peer = accept(listener, nullptr, nullptr);
            const int one = 1;
            setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buffer[256];
            for (;;) {
                pollfd p{peer, POLLIN, 0};
                // The loop ends when poll reports an error or 1000 ms pass with no data.
                if (poll(&p, 1, 1000) <= 0) break;
                const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
                // Every received chunk is answered with one OK CR LF, whatever it holds; recv
                // returning 0 after the client closes ends the loop.
                if (n <= 0 || send(peer, "OK\r\n", 4, MSG_NOSIGNAL) != 4) break;
            }
            close(peer);
        });
        const int fd = Connect(ntohs(where.sin_port));
        const std::vector<double> run = Exchange(fd);
        times.insert(times.end(), run.begin(), run.end());
        close(fd);
        echo.join();
        close(listener);
    }
    g_echoP99Us = Percentile(times, 0.99);
    state.counters["echo_median_us"] = Percentile(times, 0.5);
    state.counters["echo_p99_us"] = g_echoP99Us;
}

}  // namespace

// The echo benchmark must run first so that its p99 is set before the slave's run reads it. Each
// of the two iterations makes 5000 requests.
BENCHMARK(BM_BarePollEcho)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FreeSlaveRequestToReply)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
