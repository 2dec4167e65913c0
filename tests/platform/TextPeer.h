// A line peer on a pty master: every request ended by CR is recorded and answered by a function.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class TextPeer {
public:
    /// `answer` gets each request without its CR and returns the bytes to send back ("" for none).
    TextPeer(int masterFd, std::function<std::string(const std::string&)> answer)
        : m_fd(masterFd), m_answer(std::move(answer)), m_thread([this] { Serve(); })
    {
    }
    ~TextPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    /// Waits up to 5 s until `count` requests came.
    bool WaitRequests(std::size_t count)
    {
        for (int i = 0; i < 500; ++i) {
            if (Requests().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void Serve()
    {
        std::string pending;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\r')) != std::string::npos) {
                const std::string request = pending.substr(0, end);
                pending.erase(0, end + 1);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(request);
                }
                const std::string reply = m_answer(request);
                if (!reply.empty() && write(m_fd, reply.data(), reply.size()) < 0) return;
            }
        }
    }

    int m_fd;
    std::function<std::string(const std::string&)> m_answer;
    std::mutex m_mutex;  // guards m_requests
    std::vector<std::string> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
