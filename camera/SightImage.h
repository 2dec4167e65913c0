// The sight image: the frame buffer of one sight, written by the camera thread, the run worker and the GUI.
#pragma once

#include "CameraBridge.h"
#include "MediaSample.h"
#include "ZkImage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CWindowDelegate;

/// One sight's frame buffer in sight orientation (width and height exchanged from the camera's
/// when rot90 is set), with the force-grey and rot90 treatment every taken frame gets.
///
/// Locks: the image lock guards the pixels against the frame callback (camera thread), the
/// triggered shot (run worker) and the grab, copies and set-up (GUI). A frame is fed to the view
/// while the image lock is held, so the lock order is image lock, then the view's frame lock;
/// nothing takes them the other way round. Thread: any, unless a method says otherwise.
class SightImage {
public:
    SightImage();  ///< a white 24-bit 320 x 240 placeholder
    ~SightImage();
    SightImage(const SightImage&) = delete;
    SightImage& operator=(const SightImage&) = delete;

    /// Replaces the image by a white one of the type and size (sight orientation). False, with the
    /// old image kept, for a bad type, a size that is not positive, or no memory.
    bool Reset(int type, int width, int height);

    void SetRot90(bool on) { m_rot90 = on; }
    bool IsRot90() const { return m_rot90; }
    void SetForceGrey(bool on) { m_forceGrey = on; }
    bool IsForceGrey() const { return m_forceGrey; }

    int Width() const;
    int Height() const;
    int Type() const;
    /// Bytes a camera frame must have to be taken: the image's layout in camera orientation.
    std::size_t FrameBytes() const;

    /// The frame path of the camera callback: copies `size` bytes of camera-orientation frame data
    /// in, turns and casts as set, and feeds the result to `view` (may be null) without a refresh.
    /// A frame of another byte count, or null data, is dropped and leaves the image as it was.
    /// Returns whether the frame was taken. Thread: the camera's delivery thread.
    bool TakeFrame(const void* data, int size, CWindowDelegate* view);
    /// Software-triggered shot: fires the trigger (waiting up to 520 ms), takes the frame into the
    /// image and, when `copy` is given, into the copy too. False (image unchanged) when the trigger
    /// or the shot fails. The view is not fed. Thread: the run worker.
    bool TriggerShot(ZcbCamera camera, ZkImage copy);
    /// Still capture of a stopped camera into the image; on success the view (may be null) is fed.
    /// Thread: GUI.
    bool Capture(ZcbCamera camera, CWindowDelegate* view);
    /// Fills the image with one colour (0xAARRGGBB), casts it as force grey is set and feeds it to
    /// the view (may be null) with a refresh. Thread: GUI.
    bool Fill(std::uint32_t argb, CWindowDelegate* view);
    /// A media sample holding a copy of the image, when its byte size equals the descriptor's;
    /// null otherwise. Thread: any (the camera's for recording).
    MqSample* CreateSample(const MqVideoDesc& desc) const;
    /// Feeds the image to the view; `flag` 1 also refreshes.
    bool Feed(CWindowDelegate* view, int flag);
    /// Copies the image into `destination` (which takes its type and size).
    bool CopyTo(ZkImage destination) const;
    /// A new copy of the image, owned by the caller; null without memory.
    ZkImage Clone() const;

private:
    bool TakeCameraImage(ZkImage cameraFrame);  // with m_mutex held
    void ApplyForceGrey();                      // with m_mutex held
    bool PrepareScratch(int cameraWidth, int cameraHeight, int type);  // with m_shotMutex held

    mutable std::mutex m_mutex;  // guards m_image, m_grey
    ZkImage m_image = nullptr;
    ZkImage m_grey = nullptr;  // force-grey scratch
    std::mutex m_shotMutex;    // guards m_scratch; held around a trigger or capture, before m_mutex
    ZkImage m_scratch = nullptr;  // camera-orientation frame of a shot or capture
    std::atomic<bool> m_rot90{false};
    std::atomic<bool> m_forceGrey{false};
};
