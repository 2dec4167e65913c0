// A Modbus RTU slave on a pty master: libmodbus's own server, with each request frame recorded
// and the reply held back, delayed or corrupted on demand.
#pragma once

#include <modbus.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The constructor starts the serving thread last, after the context and tables exist. The
// destructor stops and joins that thread before freeing the context and tables it uses.
class RtuPeer {
public:
    // Silent records a request but never answers. Late answers after lateBy. BadCrc answers with a
    // fixed frame whose CRC bytes are FF FF.
    enum class Mode { Reply, Silent, Late, BadCrc };

    explicit RtuPeer(int masterFd) : m_fd(masterFd)
    {
        // The device name is never opened, because no connect is made; all traffic goes through
        // the pty fd set as the socket below.
        m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
        modbus_set_slave(m_ctx, 1);
        modbus_set_socket(m_ctx, masterFd);
        // Each table (coils, discrete inputs, holding registers, input registers) has 64 entries.
        m_map = modbus_mapping_new(64, 64, 64, 64);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RtuPeer()
    {
        m_stop = true;
        m_thread.join();
        modbus_set_socket(m_ctx, -1);
        modbus_free(m_ctx);
        modbus_mapping_free(m_map);
    }
    void SetMode(Mode mode, std::chrono::milliseconds lateBy = std::chrono::milliseconds(0))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = mode;
        m_lateBy = lateBy;
    }
    std::vector<std::string> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    void ClearFrames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }
    /// Runs `f` on the register and coil tables while no reply is being built.
    template <class F> void WithMap(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f(*m_map);
    }
    int LateRepliesSent() const { return m_lateSent; }

private:
    // Polls in 20 ms steps so that a stop request is seen while idle. Returns false on stop, end
    // of file or a read error.
    bool ReadExactly(unsigned char* out, std::size_t n)
    {
        std::size_t got = 0;
        while (got < n && !m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t r = read(m_fd, out + got, n - got);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return got == n;
    }
    void Serve()
    {
        unsigned char frame[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            // Requests for functions 15 and 16 carry a byte count at offset 6, so their size is 7
            // header bytes + count + 2 CRC bytes. For example, writing two registers gives 9 + 4 =
            // 13 bytes. All other requests are taken as a fixed 8 bytes. A partial read drops what
            // was read and starts over.
            if (!ReadExactly(frame, 2)) continue;
            std::size_t size = 8;
            if (frame[1] == 15 || frame[1] == 16) {
                if (!ReadExactly(frame + 2, 5)) continue;
                size = 9u + frame[6];
                if (!ReadExactly(frame + 7, size - 7)) continue;
            } else if (!ReadExactly(frame + 2, 6)) {
                continue;
            }
            Mode mode;
            std::chrono::milliseconds lateBy;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The frame is recorded and the mode read under one lock, so a SetMode during a
                // request takes effect from the next request on.
                m_frames.emplace_back(reinterpret_cast<char*>(frame), size);
                mode = m_mode;
                lateBy = m_lateBy;
            }
            if (mode == Mode::Silent) continue;
            if (mode == Mode::BadCrc) {
                // The fixed reply is address, function, a byte count of 2, data 0 and 7, then FF
                // FF in place of a valid CRC.
                const unsigned char bad[] = {frame[0], frame[1], 2, 0, 7, 0xFF, 0xFF};
                (void)!write(m_fd, bad, sizeof bad);
                continue;
            }
            // The delay runs outside the lock, so Frames, SetMode and WithMap are not blocked
            // while a late reply waits.
            if (mode == Mode::Late) std::this_thread::sleep_for(lateBy);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The reply reads and writes the tables, so it holds the same lock that WithMap
                // takes.
                modbus_reply(m_ctx, frame, static_cast<int>(size), m_map);
            }
            // The count rises only after the delayed reply has been written, so a test can wait on
            // it.
            if (mode == Mode::Late) ++m_lateSent;
        }
    }

    int m_fd;
    modbus_t* m_ctx = nullptr;
    std::mutex m_mutex;  // guards m_map, m_frames, m_mode, m_lateBy
    modbus_mapping_t* m_map = nullptr;
    std::vector<std::string> m_frames;
    Mode m_mode = Mode::Reply;
    std::chrono::milliseconds m_lateBy{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lateSent{0};
    std::thread m_thread;
};
