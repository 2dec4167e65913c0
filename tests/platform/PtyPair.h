// A pseudo-terminal pair for serial tests: the slave's path is the port, the master is the peer.
#pragma once

#include <chrono>
#include <cstdlib>
#include <pty.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

class PtyPair {
public:
    PtyPair()
    {
        int slave = -1;
        char name[128] = {};
        if (openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            termios raw{};
            tcgetattr(slave, &raw);
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
            // Keep one slave fd open so the master never sees a hang-up between opens of the port.
            m_slaveHold = slave;
        }
    }
    ~PtyPair()
    {
        if (m_master >= 0) close(m_master);
        if (m_slaveHold >= 0) close(m_slaveHold);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0; }
    const std::string& Path() const { return m_path; }
    int Master() const { return m_master; }
    /// A fd on the port side: the line settings are the tty's, so this reads what the port set.
    int SlaveFd() const { return m_slaveHold; }

    void Send(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    /// Reads until `count` bytes came or `limit` passed.
    std::string Receive(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[512];
            const ssize_t n = read(m_master, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int m_master = -1;
    int m_slaveHold = -1;
    std::string m_path;
};
