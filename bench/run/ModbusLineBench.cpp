// Modbus RTU reads through a line emulator: a relay between two pseudo-terminals that passes each byte
// at the time a real line at the baud would deliver it. The figure is the ratio of a transaction's
// time to the line's floor: the bytes both ways times the bits per character (10 for 8N1) over the
// baud. Our master (ModbusRtu) and bare libmodbus on its own fd run the same reads.
//
// BM_ModbusThroughLine/<baud>: ratio_median, ratio_p99 for ours; bare_ratio_median for bare
// libmodbus; ours_over_bare, our median over bare libmodbus's, both measured in this run through the
// same emulator (the line's floor itself is out of reach: libmodbus waits out the inter-frame gap).
// Goal: at most 1.05. BM_ModbusRawPty: transaction time on an unpaced pty for ours against bare
// libmodbus (ours_over_bare). Goal: at most 1.2.
#include "ModbusRtu.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerChar = 10;
constexpr int kRequestBytes = 8;   // 01 03 00 00 00 01 CRC
constexpr int kReplyBytes = 7;     // 01 03 02 hi lo CRC

struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    ~Pty()
    {
        close(master);
        close(slave);
    }
};

/// Copies bytes from `from` to `to`, each released one character time after the previous one
/// (or after it arrived, when the line was idle).
void Pace(int from, int to, std::chrono::nanoseconds charTime, const std::atomic<bool>& stop)
{
    Clock::time_point next = Clock::now();
    unsigned char byte[256];
    while (!stop) {
        pollfd p{from, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(from, byte, sizeof byte);
        for (ssize_t i = 0; i < n; ++i) {
            next = std::max(next, Clock::now()) + charTime;
            std::this_thread::sleep_until(next);
            if (write(to, byte + i, 1) != 1) return;
        }
    }
}

/// libmodbus's own server on `fd`, holding register 0.
class Slave {
public:
    explicit Slave(int fd)
    {
        m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
        modbus_set_slave(m_ctx, 1);
        modbus_set_socket(m_ctx, fd);
        m_map = modbus_mapping_new(0, 0, 8, 0);
        m_map->tab_registers[0] = 1234;
        m_thread = std::thread([this, fd] {
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            while (!m_stop) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                const int rc = modbus_receive(m_ctx, query);
                if (rc > 0) modbus_reply(m_ctx, query, rc, m_map);
            }
        });
    }
    ~Slave()
    {
        m_stop = true;
        m_thread.join();
        modbus_set_socket(m_ctx, -1);
        modbus_free(m_ctx);
        modbus_mapping_free(m_map);
    }

private:
    modbus_t* m_ctx;
    modbus_mapping_t* m_map;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/// Bare libmodbus on its own raw fd of `path`.
class BareMaster {
public:
    explicit BareMaster(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios raw{};
        tcgetattr(m_fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
        m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
        modbus_set_slave(m_ctx, 1);
        modbus_set_socket(m_ctx, m_fd);
        modbus_set_response_timeout(m_ctx, 1, 0);
    }
    ~BareMaster()
    {
        modbus_set_socket(m_ctx, -1);
        modbus_free(m_ctx);
        close(m_fd);
    }
    bool Read()
    {
        std::uint16_t value = 0;
        return modbus_read_registers(m_ctx, 0, 1, &value) == 1;
    }

private:
    int m_fd;
    modbus_t* m_ctx;
};

double Percentile(std::vector<double> values, double q)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

template <class F>
std::vector<double> Time(int count, F&& read)
{
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i) {
        const auto begin = Clock::now();
        if (!read()) break;
        seconds.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return seconds;
}

void BM_ModbusThroughLine(benchmark::State& state)
{
    const int baud = static_cast<int>(state.range(0));
    const auto charTime = std::chrono::nanoseconds(1'000'000'000LL * kBitsPerChar / baud);
    const double floor = double(kRequestBytes + kReplyBytes) * kBitsPerChar / baud;
    Pty near, far;  // the master speaks on near, the slave on far; the relay joins their masters
    std::atomic<bool> stop{false};
    std::thread out([&] { Pace(near.master, far.master, charTime, stop); });
    std::thread back([&] { Pace(far.master, near.master, charTime, stop); });
    Slave slave(far.slave);
    ModbusRtu ours;
    std::string error;
    if (!ours.Open(near.path, LineSettings{baud, 8, 0, 0}, 1, std::chrono::seconds(1), &error)) {
        state.SkipWithError(error.c_str());
        stop = true;
        out.join();
        back.join();
        return;
    }
    std::vector<double> mine, bare;
    for (auto _ : state) {
        double value = 0;
        const auto run = Time(20, [&] { return ours.ReadValue(3, 2, 0, &value) && value == 1234; });
        mine.insert(mine.end(), run.begin(), run.end());
    }
    ours.Close();
    {
        BareMaster master(near.path);
        bare = Time(20 * static_cast<int>(state.iterations()), [&] { return master.Read(); });
    }
    stop = true;
    out.join();
    back.join();
    state.counters["ratio_median"] = Percentile(mine, 0.5) / floor;
    state.counters["ratio_p99"] = Percentile(mine, 0.99) / floor;
    state.counters["bare_ratio_median"] = Percentile(bare, 0.5) / floor;
    state.counters["ours_over_bare"] = Percentile(mine, 0.5) / std::max(1e-9, Percentile(bare, 0.5));
    state.counters["goal_over_bare"] = 1.05;
}

void BM_ModbusRawPty(benchmark::State& state)
{
    Pty pty;
    Slave slave(pty.master);
    ModbusRtu ours;
    std::string error;
    if (!ours.Open(pty.path, LineSettings{}, 1, std::chrono::seconds(1), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> mine, bare;
    for (auto _ : state) {
        double value = 0;
        const auto run = Time(200, [&] { return ours.ReadValue(3, 2, 0, &value); });
        mine.insert(mine.end(), run.begin(), run.end());
    }
    ours.Close();
    {
        BareMaster master(pty.path);
        bare = Time(200 * static_cast<int>(state.iterations()), [&] { return master.Read(); });
    }
    state.counters["ours_median_us"] = Percentile(mine, 0.5) * 1e6;
    state.counters["bare_median_us"] = Percentile(bare, 0.5) * 1e6;
    state.counters["ours_over_bare"] = Percentile(mine, 0.5) / std::max(1e-9, Percentile(bare, 0.5));
    state.counters["goal_over_bare"] = 1.2;
}

}  // namespace

BENCHMARK(BM_ModbusThroughLine)->Arg(9600)->Arg(38400)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModbusRawPty)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
