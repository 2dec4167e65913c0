// A small IP camera for tests: multipart/x-mixed-replace JPEG frames over HTTP on 127.0.0.1, behind
// Basic authentication.
#pragma once

#include "LoopbackListener.h"

#include <opencv2/imgcodecs.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Serves `frame` (a colour picture) as a live MJPEG stream to every client that sends the
/// expected "Authorization: Basic ..." header, and 401 with a Basic challenge to any other. The
/// port is picked by the system; every client has a thread, joined by the destructor.
class MjpegHttpServer {
public:
    MjpegHttpServer(const cv::Mat& frame, std::string basicToken) : m_token(std::move(basicToken))
    {
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", frame, jpeg);
        m_jpeg.assign(jpeg.begin(), jpeg.end());
        m_listener = OpenLoopbackListener(m_port);
        if (m_listener < 0)
            return;
        m_thread = std::thread([this] { Accept(); });
    }
    ~MjpegHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread& client : m_clients)
            client.join();
        if (m_listener >= 0)
            close(m_listener);
    }
    int Port() const { return m_port; }
    int Refused() const { return m_refused.load(); }
    int Served() const { return m_served.load(); }

private:
    void Accept()
    {
        while (!m_stop) {
            pollfd ready{m_listener, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_clients.emplace_back([this, client] { Serve(client); });
        }
    }
    static bool SendAll(int socket, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t put = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }
    void Serve(int client)
    {
        std::string request;
        char chunk[512];
        pollfd incoming{client, POLLIN, 0};
        while (!m_stop && request.find("\r\n\r\n") == std::string::npos && poll(&incoming, 1, 2000) > 0) {
            const ssize_t got = recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        if (request.find("Authorization: Basic " + m_token + "\r\n") == std::string::npos) {
            ++m_refused;
            SendAll(client, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"camera\"\r\n"
                            "Content-Length: 0\r\nConnection: close\r\n\r\n");
            close(client);
            return;
        }
        ++m_served;
        bool ok = SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=frame\r\n"
                                  "Cache-Control: no-cache\r\nConnection: close\r\n\r\n");
        while (ok && !m_stop) {
            ok = SendAll(client, "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                     std::to_string(m_jpeg.size()) + "\r\n\r\n" + m_jpeg + "\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the peer's frame rate
        }
        close(client);
    }

    std::string m_token;
    std::string m_jpeg;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_refused{0};
    std::atomic<int> m_served{0};
    std::thread m_thread;
    std::vector<std::thread> m_clients;  // only the accept thread adds; joined after it ended
};
