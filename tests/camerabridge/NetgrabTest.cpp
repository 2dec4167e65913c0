// Netgrab against a real peer: a small HTTP server on 127.0.0.1 that serves a video as a live stream.
#include "BridgeTestSupport.h"
#include "LoopbackListener.h"
#include "ZcbCameraPtr.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Serves one file to every request until destroyed; the port is picked by the system.
class LoopbackHttpServer {
public:
    // OpenLoopbackListener fills m_port. If it fails, the listener stays negative, no thread
    // starts and Port() stays 0, which the test catches with ASSERT_GT before using the port.
    explicit LoopbackHttpServer(std::string body) : m_body(std::move(body))
    {
        m_listener = OpenLoopbackListener(m_port, 4);
        if (m_listener < 0)
            return;
        m_thread = std::thread([this] { Serve(); });
    }
    // The stop flag is set before the join, and the thread sees it within one 50 ms poll slice.
    // The listener is closed only after the join, so the server thread never polls a closed
    // descriptor.
    ~LoopbackHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        // Each loop serves at most one connection and then closes it. Every request gets the same
        // reply, whatever path it names.
        while (!m_stop) {
            pollfd ready{m_listener, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)  // a short slice so the destructor's stop is seen
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char chunk[512];
            pollfd incoming{client, POLLIN, 0};
            // Reads until the blank line that ends the headers. It gives up after 2 s of silence,
            // on a read error or when the peer closes, and then answers anyway, because the
            // request is never parsed.
            while (request.find("\r\n\r\n") == std::string::npos && poll(&incoming, 1, 2000) > 0) {
                const ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                request.append(chunk, static_cast<std::size_t>(got));
            }
            // The HTTP/1.0 reply carries a Content-Length equal to the body size, and closing the
            // socket after sending also marks the end of the stream for the client.
            const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: video/x-msvideo\r\nContent-Length: " +
                                     std::to_string(m_body.size()) + "\r\n\r\n";
            const std::string reply = head + m_body;
            // send may write only part of the reply, so the loop advances by what was written.
            // MSG_NOSIGNAL keeps a peer that hung up from raising SIGPIPE in the test process.
            for (std::size_t sent = 0; sent < reply.size();) {
                const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += static_cast<std::size_t>(put);
            }
            close(client);
        }
    }

    std::string m_body;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the destructor writes it on the test thread while Serve reads it on the
    // server thread.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Netgrab, StreamsFramesFromALoopbackPeer)
{
    TempDir dir;
    const std::string clip = dir.File("stream.avi");
    {
        // The writer sits in its own block so that its destructor finishes the file before
        // ReadFile reads it.
        cv::VideoWriter writer(clip, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(96, 64));
        for (int i = 0; i < 30; ++i)
            writer.write(cv::Mat(64, 96, CV_8UC3, cv::Scalar::all(8 * i)));
    }
    LoopbackHttpServer server(ReadFile(clip));
    ASSERT_GT(server.Port(), 0);
    const std::string link = "http://127.0.0.1:" + std::to_string(server.Port()) + "/stream.avi";

    // A backslash prefix on the module name and an index of 2 still open the single link; the
    // resolution text at -2 gives back that link.
    ZcbCameraPtr camera = ZcbCreateCamera("cameras\\Netgrab", link.c_str(), -1);
    ASSERT_TRUE(camera) << ZcbLastError().text;
    ASSERT_EQ(zcbOpen(camera.get(), 2, nullptr), 1) << ZcbLastError(camera.get()).text;
    EXPECT_EQ(zcbGetWidth(camera.get()), 96);
    EXPECT_EQ(zcbGetHeight(camera.get()), 64);
    EXPECT_EQ(ZcbResolutionText(camera.get(), -2), link);

    FrameRecorder recorder;
    recorder.Attach(camera.get());
    // The recorder is attached before start so that no frame is missed. Each frame must be 96 * 64
    // * 3 = 18432 bytes of three-byte pixels.
    ASSERT_EQ(zcbStart(camera.get(), 0), 1);
    ASSERT_TRUE(recorder.WaitFor(5));
    ASSERT_EQ(zcbStop(camera.get()), 1);
    // After MarkClosed, any callback counts as late. Resetting the camera before reading
    // LateArrivals checks that neither stop nor destruction lets a frame through afterwards.
    recorder.MarkClosed();
    for (const FrameRecorder::Frame& frame : recorder.Frames())
        EXPECT_EQ(frame.bytes.size(), 96u * 64u * 3u);
    camera.reset();
    EXPECT_EQ(recorder.LateArrivals(), 0);
}
