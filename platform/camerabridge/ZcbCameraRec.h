// The camera handle behind ZcbCamera: state, settings, the delivery thread and the frame path.
#pragma once

#include "CameraBridge.h"
#include "FramePacker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CameraDevice;
struct RawFrame;

/// Counters of the free-running frame path, for tests and benchmarks.
struct FramePathStats {
    long long frames = 0;  ///< frames handed to the callback
    long long copies = 0;  ///< of those, frames the bridge had to pack into its own buffer first
};

/// One camera. Methods answer ZCB_OK or a ZCB_E_ code and never throw past the C functions, which
/// catch. Thread: any; control calls take m_apiMutex, and calls from the delivery thread that would
/// need it answer ZCB_E_STATE (stop joins that thread, so waiting there could never end).
struct ZcbCameraRec {
    ZcbCameraRec(std::string module, std::unique_ptr<CameraDevice> device);
    ~ZcbCameraRec();
    ZcbCameraRec(const ZcbCameraRec&) = delete;
    ZcbCameraRec& operator=(const ZcbCameraRec&) = delete;

    const std::string& Module() const { return m_module; }
    bool OnDeliveryThread() const;

    int Enumerate(int& count);
    int DeviceString(int index, std::string& text);

    int Open(int index);
    int Close();
    int PortIndex() const { return m_port.load(); }
    int Width() const { return m_open ? m_width.load() : 0; }
    int Height() const { return m_open ? m_height.load() : 0; }
    int FrameRate(float& fps) const;

    int GetParam(const std::string& key, int& value);
    int SetParam(const std::string& key, int value);
    int ParamRange(const std::string& key, int& min, int& max);

    int Capability(CameraCapability& record);
    int ResolutionCount(int& count);
    int ResolutionString(int index, std::string& text);
    int Balance(int mode);

    void SetUserData(void* user) { m_user.store(user); }
    void SetCallback(ZcbFrameArrivalProc proc) { m_callback.store(proc); }

    int SetTriggerType(int type);
    int Start(int mode);
    int Stop();
    int Trigger(int timeoutMs);
    int Shot(ZkImage image);
    int Capture(ZkImage image);
    int WaitGrabSignal(int timeoutMs);
    int ResetGrabSignal();

    FramePathStats Stats() const { return {m_frames.load(), m_copies.load()}; }

    std::atomic<int> lastError{ZCB_OK};

private:
    /// The guard of every call on an open handle: refused on the delivery thread, then the API
    /// lock, then refused unless open (the lock stays held either way until `lock` goes).
    int LockOpenHandle(std::unique_lock<std::mutex>& lock);
    FrameLayout Layout() const;
    bool Matches(ZkImage image) const;
    void StopLocked();
    void CloseLocked();
    void RefreshSize();
    void DeliveryLoop();
    bool WaitForStop(std::chrono::steady_clock::time_point until);
    void Deliver(const RawFrame& frame);
    void SendEndOfSource();
    void PackInto(const RawFrame& frame, std::uint8_t* target, bool countCopy);
    void RaiseGrabSignal();

    const std::string m_module;
    const std::unique_ptr<CameraDevice> m_device;

    std::mutex m_apiMutex;  // guards the device's control calls, m_shot, m_hasShot, m_thread
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_triggered{false};
    std::atomic<int> m_port{-1};
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_depth{0};  // 0 until the first open takes the module's native depth
    std::atomic<int> m_flip{2};
    std::atomic<int> m_id{0};
    int m_triggerType = -1;
    std::vector<std::uint8_t> m_shot;
    bool m_hasShot = false;

    std::atomic<ZcbFrameArrivalProc> m_callback{nullptr};
    std::atomic<void*> m_user{nullptr};

    std::thread m_thread;  // the delivery thread while free running; joined by StopLocked
    std::atomic<std::thread::id> m_deliveryId{};
    std::vector<std::uint8_t> m_packed;  // delivery thread only
    std::mutex m_stopMutex;  // guards m_stopRequested
    std::condition_variable m_wake;
    bool m_stopRequested = false;

    std::mutex m_signalMutex;  // guards m_signalled
    std::condition_variable m_signal;
    bool m_signalled = false;

    std::atomic<long long> m_frames{0};
    std::atomic<long long> m_copies{0};
};
