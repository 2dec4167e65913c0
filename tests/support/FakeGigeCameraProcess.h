// Aravis's fake GigE Vision camera as a child process on 127.0.0.1, for tests of the GigE module.
#pragma once

#include "ZcbCameraPtr.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

extern char** environ;

/// Starts the fake camera program (empty path: nothing starts) and kills it when destroyed.
class FakeGigeCameraProcess {
public:
    explicit FakeGigeCameraProcess(const std::string& program)
    {
        if (program.empty())
            return;
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-i"),
                        const_cast<char*>("127.0.0.1"), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }
    ~FakeGigeCameraProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    FakeGigeCameraProcess(const FakeGigeCameraProcess&) = delete;
    FakeGigeCameraProcess& operator=(const FakeGigeCameraProcess&) = delete;

    bool Started() const { return m_pid > 0; }

    /// Waits up to 15 s until `camera` (a Gigegrab handle) discovers a device; false when none answers.
    static bool WaitForDiscovery(ZcbCamera camera)
    {
        // each discovery round waits on the network itself, so this loop does not spin
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (zcbEnumerateDevice(camera) < 1 && std::chrono::steady_clock::now() < deadline) {
        }
        return zcbEnumerateDevice(camera) >= 1;
    }

private:
    pid_t m_pid = -1;
};
