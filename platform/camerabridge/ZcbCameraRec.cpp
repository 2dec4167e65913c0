// The camera handle: open/close, start/stop with its delivery thread, triggers, shots and parameters.
#include "ZcbCameraRec.h"

#include "CameraDevice.h"
#include "ParamKey.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// Read blocks for at most this long, so a stop request is seen within about one slice.
constexpr std::chrono::milliseconds kReadSlice{100};     // how long a stop may wait for a blocked read
constexpr std::chrono::milliseconds kRetryPause{200};    // after a failed read, before the next try
// The lower bound of a single Capture's wait, whatever the frame rate.
constexpr std::chrono::milliseconds kMinCaptureWait{2000};

// Keys that change the delivered frame size; like pixeldepth, they are refused while started.
bool IsFormatKey(const std::string& key) { return key == "width" || key == "height" || key == "resolutionindex"; }

}  // namespace

ZcbCameraRec::ZcbCameraRec(std::string module, std::unique_ptr<CameraDevice> device)
    : m_module(std::move(module)), m_device(std::move(device))
{
    assert(m_device);
}

// CloseLocked joins the delivery thread, and std::thread::join from that same thread throws
// resource_deadlock_would_occur.
ZcbCameraRec::~ZcbCameraRec()
{
    assert(!OnDeliveryThread());
    std::lock_guard<std::mutex> lock(m_apiMutex);
    CloseLocked();
}

// DeliveryLoop stores its id on entry and clears it on exit; a default id matches no thread, so
// this is false outside a run.
bool ZcbCameraRec::OnDeliveryThread() const { return m_deliveryId.load() == std::this_thread::get_id(); }

int ZcbCameraRec::LockOpenHandle(std::unique_lock<std::mutex>& lock)
{
    if (OnDeliveryThread())
        return ZCB_E_STATE;
    lock = std::unique_lock<std::mutex>(m_apiMutex);
    return m_open ? ZCB_OK : ZCB_E_NOT_OPEN;
}

// A negative count from the device is reported as 0.
int ZcbCameraRec::Enumerate(int& count)
{
    if (OnDeliveryThread())
        return ZCB_E_STATE;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    count = std::max(0, m_device->CountDevices());
    return ZCB_OK;
}

int ZcbCameraRec::DeviceString(int index, std::string& text)
{
    if (OnDeliveryThread())
        return ZCB_E_STATE;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (index < 0)
        return ZCB_E_ARGUMENT;
    return m_device->DeviceString(index, text) ? ZCB_OK : ZCB_E_NO_DEVICE;
}

// The device's size and depth are checked after its Open, and a format the packer cannot produce
// closes it again.
int ZcbCameraRec::Open(int index)
{
    if (OnDeliveryThread())
        return ZCB_E_STATE;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_open)
        return ZCB_E_STATE;
    if (index < 0)
        return ZCB_E_ARGUMENT;
    const int code = m_device->Open(index);
    if (code != ZCB_OK)
        return code;
    const int depth = m_device->NativeDepth();
    if (m_device->Width() < 1 || m_device->Height() < 1 || (depth != 8 && depth != 24)) {
        m_device->Close();  // a format the frame path cannot deliver
        return ZCB_E_DEVICE;
    }
    m_port = index;
    // The depth is taken from the device only while still 0. A depth chosen while open therefore
    // survives close and reopen: native 24, set to 8, reopen, and it stays 8.
    if (m_depth == 0)
        m_depth = depth;
    RefreshSize();
    m_hasShot = false;
    m_open = true;
    return ZCB_OK;
}

int ZcbCameraRec::Close()
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    CloseLocked();
    return ZCB_OK;
}

// Stopping first joins the delivery thread before the device is closed under it.
void ZcbCameraRec::CloseLocked()
{
    if (!m_open)
        return;
    StopLocked();
    m_device->Close();
    m_open = false;
    m_hasShot = false;
}

void ZcbCameraRec::RefreshSize()
{
    m_width = m_device->Width();
    m_height = m_device->Height();
}

// Reads the device without the API lock, so it also answers on the delivery thread.
int ZcbCameraRec::FrameRate(float& fps) const
{
    if (!m_open)
        return ZCB_E_NOT_OPEN;
    fps = static_cast<float>(m_device->FrameRate());
    return ZCB_OK;
}

// Keys held by the handle itself are answered before the lock, so they also work from the delivery
// thread. Device keys need the lock.
int ZcbCameraRec::GetParam(const std::string& rawKey, int& value)
{
    if (!m_open)
        return ZCB_E_NOT_OPEN;
    const std::string key = ParamKey(rawKey);
    if (key == "pixeldepth") { value = m_depth; return ZCB_OK; }
    if (key == "flip") { value = m_flip; return ZCB_OK; }
    if (key == "id") { value = m_id; return ZCB_OK; }
    if (key == "width") { value = m_width; return ZCB_OK; }
    if (key == "height") { value = m_height; return ZCB_OK; }
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    int code = m_device->GetParam(key, value);
    // The fallback passes the unnormalised rawKey, so feature names keep their own spelling.
    if (code == ZCB_E_UNSUPPORTED && key != "resolutionindex")
        code = m_device->GetFeature(rawKey, value);
    if (code == ZCB_E_UNSUPPORTED && key == "resolutionindex") {
        value = 0;  // the one resolution of a module without a list
        return ZCB_OK;
    }
    return code;
}

// Handle keys are validated and stored here; any other key goes to the device, then to its
// features.
int ZcbCameraRec::SetParam(const std::string& rawKey, int value)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    const std::string key = ParamKey(rawKey);
    if ((key == "pixeldepth" || IsFormatKey(key)) && m_started)
        return ZCB_E_STATE;  // the frame format holds for a whole run
    if (key == "pixeldepth") {
        if (value != 8 && value != 24)
            return ZCB_E_ARGUMENT;
        m_depth = value;
        return ZCB_OK;
    }
    if (key == "flip") {
        // Only -1 through 2 are accepted.
        if (value < -1 || value > 2)
            return ZCB_E_ARGUMENT;
        m_flip = value;
        return ZCB_OK;
    }
    if (key == "id") {
        m_id = value;
        return ZCB_OK;
    }
    int code = m_device->SetParam(key, value);
    if (code == ZCB_E_UNSUPPORTED && key != "resolutionindex")
        code = m_device->SetFeature(rawKey, value);
    if (code == ZCB_E_UNSUPPORTED && key == "resolutionindex")
        code = value == 0 ? ZCB_OK : ZCB_E_ARGUMENT;
    if (code == ZCB_OK && !m_started)
        RefreshSize();  // the delivered size holds for a whole run
    return code;
}

// Handle keys have fixed bounds. If the device has no range for width or height, the current size
// is both bounds: for 640x480, width gives 640..640.
int ZcbCameraRec::ParamRange(const std::string& rawKey, int& min, int& max)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    const std::string key = ParamKey(rawKey);
    if (key == "pixeldepth") { min = 8; max = 24; return ZCB_OK; }
    if (key == "flip") { min = -1; max = 2; return ZCB_OK; }
    if (key == "id") { min = INT_MIN; max = INT_MAX; return ZCB_OK; }
    int code = m_device->ParamRange(key, min, max);
    if (code == ZCB_E_UNSUPPORTED && key != "resolutionindex" && key != "width" && key != "height")
        code = m_device->FeatureRange(rawKey, min, max);
    if (code != ZCB_E_UNSUPPORTED)
        return code;
    if (key == "width" || key == "height") {
        min = max = key == "width" ? m_width.load() : m_height.load();
        return ZCB_OK;
    }
    if (key == "resolutionindex") {
        min = 0;
        // The bounds follow the module's resolution list: three names give 0..2.
        max = static_cast<int>(m_device->Resolutions().size()) - 1;
        return ZCB_OK;
    }
    return code;
}

int ZcbCameraRec::Capability(CameraCapability& record)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    record = CameraCapability{};
    record.supportRoi = m_device->SupportsRoi() ? 1 : 0;
    // Set only for more than one resolution.
    record.multiResolution = m_device->Resolutions().size() > 1 ? 1 : 0;
    record.stillCapture = m_device->SupportsStillCapture() ? 1 : 0;
    return ZCB_OK;
}

int ZcbCameraRec::ResolutionCount(int& count)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    count = static_cast<int>(m_device->Resolutions().size());
    return ZCB_OK;
}

// Index -1 gives the description and -2 the source text; any empty answer is reported as
// ZCB_E_UNSUPPORTED.
int ZcbCameraRec::ResolutionString(int index, std::string& text)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (index == -1) {
        text = m_device->Description();
    } else if (index == -2) {
        text = m_device->SourceText();
    } else {
        const std::vector<std::string> names = m_device->Resolutions();
        if (index < 0 || index >= static_cast<int>(names.size()))
            return ZCB_E_ARGUMENT;
        text = names[static_cast<std::size_t>(index)];
    }
    return text.empty() ? ZCB_E_UNSUPPORTED : ZCB_OK;
}

int ZcbCameraRec::Balance(int mode)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    // Only mode 0 is accepted; the device chooses how to balance.
    if (mode != 0)
        return ZCB_E_ARGUMENT;
    return m_device->Balance();
}

int ZcbCameraRec::SetTriggerType(int type)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (m_started)
        return ZCB_E_STATE;
    // Only types -1 and 0 are accepted, and only while stopped.
    if (type != -1 && type != 0)
        return ZCB_E_UNSUPPORTED;
    m_triggerType = type;
    return ZCB_OK;
}

// Mode 0 runs free with a delivery thread; mode 1 delivers only on Trigger. The pack buffer is
// sized before the device starts, so an allocation failure leaves the device untouched.
int ZcbCameraRec::Start(int mode)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (m_started)
        return ZCB_E_STATE;
    if (mode != 0 && mode != 1)
        return ZCB_E_ARGUMENT;
    const bool triggered = mode == 1;
    if (!triggered) {
        try {
            m_packed.resize(Layout().Bytes());
        } catch (const std::bad_alloc&) {
            return ZCB_E_MEMORY;
        }
    }
    const int code = m_device->StartStream(triggered);
    if (code != ZCB_OK)
        return code;
    m_triggered = triggered;
    m_started = true;
    if (triggered)
        return ZCB_OK;
    // A previous stop left the flag true; it must be cleared before the new thread waits on it.
    m_stopRequested = false;
    try {
        m_thread = std::thread(&ZcbCameraRec::DeliveryLoop, this);
    } catch (const std::system_error&) {
        // If the thread cannot be created, the device stream is undone and the handle stays
        // stopped.
        m_device->StopStream();
        m_started = false;
        return ZCB_E_INTERNAL;
    }
    return ZCB_OK;
}

int ZcbCameraRec::Stop()
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    StopLocked();
    return ZCB_OK;
}

// The flag is set under m_stopMutex so the predicate in WaitForStop sees it; the join then waits
// for any callback in progress. A triggered run has no thread, so only the device stream is
// stopped.
void ZcbCameraRec::StopLocked()
{
    if (!m_started)
        return;
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> stopLock(m_stopMutex);
            m_stopRequested = true;
        }
        m_wake.notify_all();
        m_thread.join();  // after this no callback can run
    }
    m_device->StopStream();
    m_started = false;
    m_triggered = false;
}

// A snapshot of the atomic settings, so one frame is packed with one consistent layout.
FrameLayout ZcbCameraRec::Layout() const
{
    FrameLayout layout;
    layout.width = m_width;
    layout.height = m_height;
    layout.depth = m_depth;
    layout.flip = m_flip;
    return layout;
}

// A null image fails the check, and so do a wrong size, wrong pixel type or byte count.
bool ZcbCameraRec::Matches(ZkImage image) const
{
    const FrameLayout layout = Layout();
    return image && zkiGetWidth(image) == layout.width && zkiGetHeight(image) == layout.height &&
           zkiGetImageType(image) == (layout.depth == 24 ? RIT_RGB : RIT_GRAY) && zkiGetSize(image) == layout.Bytes();
}

// A frame already in the target layout is copied in one block; any other frame is converted by
// PackFrame.
void ZcbCameraRec::PackInto(const RawFrame& frame, std::uint8_t* target, bool countCopy)
{
    const FrameLayout layout = Layout();
    if (CanPassThrough(frame.image, layout)) {
        std::memcpy(target, frame.image.data, layout.Bytes());
    } else {
        PackFrame(frame.image, layout, target);
    }
    if (countCopy)
        ++m_copies;
}

// The API lock is held across the trigger and the read, so other control calls wait up to
// timeoutMs. The packed frame goes to m_shot, and Shot copies it out later.
int ZcbCameraRec::Trigger(int timeoutMs)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (!m_started || !m_triggered)
        return ZCB_E_STATE;
    if (timeoutMs < 0)
        return ZCB_E_ARGUMENT;
    int code = m_device->FireTrigger();
    if (code != ZCB_OK)
        return code;
    RawFrame frame;
    const ReadResult result = m_device->Read(frame, std::chrono::milliseconds(timeoutMs), code);
    if (result == ReadResult::Timeout)
        return ZCB_E_TIMEOUT;
    if (result == ReadResult::End)
        return ZCB_E_END_OF_SOURCE;
    // A failure that left the code at ZCB_OK is reported as ZCB_E_DEVICE.
    if (result == ReadResult::Failed)
        return code == ZCB_OK ? ZCB_E_DEVICE : code;
    m_shot.resize(Layout().Bytes());
    PackInto(frame, m_shot.data(), false);
    m_hasShot = true;
    RaiseGrabSignal();
    return ZCB_OK;
}

int ZcbCameraRec::Shot(ZkImage image)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (!m_hasShot)
        return ZCB_E_STATE;
    if (!Matches(image) || m_shot.size() != zkiGetSize(image))
        return ZCB_E_ARGUMENT;
    std::memcpy(zkiGetData(image), m_shot.data(), m_shot.size());
    return ZCB_OK;
}

// Only while stopped, since the delivery thread owns the reads during a run.
int ZcbCameraRec::Capture(ZkImage image)
{
    std::unique_lock<std::mutex> lock;
    if (const int refused = LockOpenHandle(lock))
        return refused;
    if (m_started)
        return ZCB_E_STATE;
    if (!Matches(image))
        return ZCB_E_ARGUMENT;
    const double fps = m_device->FrameRate();
    // Waits three frame periods but at least kMinCaptureWait. At 30 fps, 3000/30 = 100 ms, so 2000
    // ms is used; at 0.5 fps the wait is 6000 ms.
    const auto framesWait = std::chrono::milliseconds(fps > 0.0 ? static_cast<long long>(3000.0 / fps) : 0);
    RawFrame frame;
    int code = ZCB_OK;
    const ReadResult result = m_device->CaptureOne(frame, std::max(kMinCaptureWait, framesWait), code);
    if (result == ReadResult::Timeout)
        return ZCB_E_TIMEOUT;
    if (result == ReadResult::End)
        return ZCB_E_END_OF_SOURCE;
    if (result == ReadResult::Failed)
        return code == ZCB_OK ? ZCB_E_DEVICE : code;
    PackInto(frame, zkiGetData(image), false);
    RaiseGrabSignal();
    return ZCB_OK;
}

// Uses only m_signalMutex, not the API lock, so any thread may wait. The signal is not cleared
// here: once raised it satisfies every wait until ResetGrabSignal. A negative timeout becomes a
// poll.
int ZcbCameraRec::WaitGrabSignal(int timeoutMs)
{
    if (!m_open)
        return ZCB_E_NOT_OPEN;
    std::unique_lock<std::mutex> lock(m_signalMutex);
    if (!m_signal.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] { return m_signalled; }))
        return ZCB_E_TIMEOUT;
    return ZCB_OK;
}

int ZcbCameraRec::ResetGrabSignal()
{
    if (!m_open)
        return ZCB_E_NOT_OPEN;
    std::lock_guard<std::mutex> lock(m_signalMutex);
    m_signalled = false;
    return ZCB_OK;
}

void ZcbCameraRec::RaiseGrabSignal()
{
    {
        std::lock_guard<std::mutex> lock(m_signalMutex);
        m_signalled = true;
    }
    m_signal.notify_all();
}

// Answers true if a stop was requested by `until`; passing now makes it a poll that never sleeps.
bool ZcbCameraRec::WaitForStop(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return m_wake.wait_until(lock, until, [this] { return m_stopRequested; });
}

// A frame already in the target layout is passed to the callback without a copy. Otherwise it is
// packed into m_packed and counted as a copy. The frame counter and the grab signal advance even
// with no callback set.
void ZcbCameraRec::Deliver(const RawFrame& frame)
{
    const FrameLayout layout = Layout();
    const std::uint8_t* data = frame.image.data;
    if (layout.Bytes() != m_packed.size())
        return;  // the format is fixed while started; never write past the buffer if it was not
    if (!CanPassThrough(frame.image, layout)) {
        PackFrame(frame.image, layout, m_packed.data());
        data = m_packed.data();
        ++m_copies;
    }
    const ZcbFrameArrivalProc callback = m_callback.load();
    if (callback) {
        try {
            callback(data, static_cast<int>(layout.Bytes()), std::max(frame.timestamp, 0.0), m_user.load());
        } catch (...) {
            // The callback's exception is recorded in lastError and the loop goes on.
            lastError = ZCB_E_INTERNAL;  // a throwing callback must not end the delivery thread
        }
    }
    ++m_frames;
    RaiseGrabSignal();
}

// Null data, size 0 and timestamp -1 tell the callback the source has ended.
void ZcbCameraRec::SendEndOfSource()
{
    const ZcbFrameArrivalProc callback = m_callback.load();
    try {
        if (callback)
            callback(nullptr, 0, -1.0, m_user.load());
    } catch (...) {
        lastError = ZCB_E_INTERNAL;
    }
}

// Each pass waits for the next scheduled time on a paced device, or only polls for stop on others,
// reads one slice, delivers, and then schedules the next frame.
void ZcbCameraRec::DeliveryLoop()
{
    m_deliveryId = std::this_thread::get_id();
    using Clock = std::chrono::steady_clock;
    try {
        Clock::time_point next = Clock::now();
        bool ended = false;
        while (!ended) {
            if (m_device->Paced() ? WaitForStop(next) : WaitForStop(Clock::now()))
                break;
            RawFrame frame;
            int code = ZCB_OK;
            ReadResult result = ReadResult::Failed;
            try {
                result = m_device->Read(frame, kReadSlice, code);
                if (result == ReadResult::Frame && !WaitForStop(Clock::now()))
                    Deliver(frame);  // a frame read as the stop came is not handed on
            } catch (...) {
                result = ReadResult::Failed;  // one bad frame must not end the run
                code = ZCB_E_INTERNAL;
            }
            // Checked again so that a stop during the read ends the loop without pausing or
            // rescheduling.
            if (WaitForStop(Clock::now()))
                break;
            if (result == ReadResult::End) {
                SendEndOfSource();
                ended = true;
            } else if (result == ReadResult::Failed) {
                // A failed read is recorded, then retried after kRetryPause unless a stop comes
                // first.
                lastError = code == ZCB_OK ? ZCB_E_DEVICE : code;
                if (WaitForStop(Clock::now() + kRetryPause))
                    break;
            }
            const double fps = m_device->FrameRate();
            // The period follows the current rate: 25 fps gives 40 ms, and a rate of 0 gives 100
            // ms.
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(fps > 0.0 ? 1.0 / fps : 0.1));
            next += period;
            const Clock::time_point now = Clock::now();
            // At a 40 ms period, if `next` has fallen more than 40 ms behind now, it restarts from
            // now.
            if (next + period < now)
                next = now;  // after a stall, go on at the frame rate instead of bursting
        }
        // After the end of the source the thread stays alive until Stop, so StopLocked always
        // finds a thread to join.
        if (ended) {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            m_wake.wait(lock, [this] { return m_stopRequested; });  // nothing more to read: idle until stop
        }
    } catch (...) {
        lastError = ZCB_E_INTERNAL;
    }
    // Cleared so calls from this thread after it leaves the loop are no longer refused.
    m_deliveryId = std::thread::id();
}
