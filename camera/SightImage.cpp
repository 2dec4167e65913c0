// The sight image: taking camera frames, triggered shots and captures in, with rot90 and force grey.
#include "SightImage.h"

#include "CWindowDelegate.h"
#include "ZkImageOps.h"

#include <cstring>
#include <utility>

namespace {
constexpr int kTriggerTimeoutMs = 520;

ZkImage MakeWhiteImage(int type, int width, int height)
{
    ZkImage image = zkCreateImage(type, width, height);
    // The whole buffer is set to 255, row padding included; a failed creation returns null
    // unfilled.
    if (image)
        std::memset(zkiGetData(image), 255, zkiGetSize(image));
    return image;
}
}  // namespace

SightImage::SightImage() : m_image(MakeWhiteImage(RIT_RGB, 320, 240)) {}

SightImage::~SightImage()
{
    zkDestroyImage(m_image);
    zkDestroyImage(m_grey);
    zkDestroyImage(m_scratch);
}

bool SightImage::Reset(int type, int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    // The new image is built before the lock is taken, so allocation never holds up the frame
    // callback; after the swap `image` holds the old buffer, which is destroyed.
    ZkImage image = MakeWhiteImage(type, width, height);
    if (!image)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::swap(image, m_image);
    zkDestroyImage(image);
    return true;
}

int SightImage::Width() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zkiGetWidth(m_image);
}

int SightImage::Height() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zkiGetHeight(m_image);
}

int SightImage::Type() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zkiGetImageType(m_image);
}

std::size_t SightImage::FrameBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool turned = m_rot90;
    // Camera frames arrive unturned: a 480 x 640 sight image with rot90 expects frames 640 wide
    // and 480 high, so the stride for width 640 times 480 rows.
    const int cameraWidth = turned ? zkiGetHeight(m_image) : zkiGetWidth(m_image);
    const int cameraHeight = turned ? zkiGetWidth(m_image) : zkiGetHeight(m_image);
    return static_cast<std::size_t>(zkiStrideFor(zkiGetImageType(m_image), cameraWidth)) * cameraHeight;
}

void SightImage::ApplyForceGrey()
{
    if (!m_forceGrey || zkiGetImageType(m_image) == RIT_GRAY)
        return;
    // The grey buffer is created once at 1 x 1 and reused for every later frame.
    if (!m_grey)
        m_grey = zkCreateImage(RIT_GRAY, 1, 1);
    // the cast takes the source size, and casting back keeps the image's own type
    if (m_grey && zkCastImage(m_image, m_grey))
        zkCastImage(m_grey, m_image);
}

bool SightImage::TakeFrame(const void* data, int size, CWindowDelegate* view)
{
    if (!data || size <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_image)
        return false;
    // rot90 is read once so both rotations around the copy use the same value even if SetRot90
    // changes it meanwhile.
    const bool turned = m_rot90;
    const int cameraWidth = turned ? zkiGetHeight(m_image) : zkiGetWidth(m_image);
    const int cameraHeight = turned ? zkiGetWidth(m_image) : zkiGetHeight(m_image);
    const std::size_t expected =
        static_cast<std::size_t>(zkiStrideFor(zkiGetImageType(m_image), cameraWidth)) * cameraHeight;
    if (static_cast<std::size_t>(size) != expected)
        return false;  // another format (a resolution change): dropped, the image stays as it was
    // Turning the buffer back to camera orientation first lets the raw camera bytes be copied
    // straight in with a matching layout; the second rotation restores sight orientation.
    if (turned)
        zkRotate(m_image, -1);
    std::memcpy(zkiGetData(m_image), data, expected);
    if (turned)
        zkRotate(m_image, 1);
    ApplyForceGrey();
    // Feeding happens with the image lock held (flag 0, no refresh), which fixes the
    // image-then-view lock order.
    if (view)
        view->FeedFrame(m_image, 0);
    return true;
}

bool SightImage::PrepareScratch(int cameraWidth, int cameraHeight, int type)
{
    // A scratch image of the same size and type is reused; otherwise the existing one is reshaped
    // rather than recreated.
    if (m_scratch && zkiGetWidth(m_scratch) == cameraWidth && zkiGetHeight(m_scratch) == cameraHeight &&
        zkiGetImageType(m_scratch) == type)
        return true;
    if (!m_scratch)
        m_scratch = zkCreateImage(type, cameraWidth, cameraHeight);
    else if (!zkiReshape(m_scratch, type, cameraWidth, cameraHeight))
        return false;
    return m_scratch != nullptr;
}

bool SightImage::TakeCameraImage(ZkImage cameraFrame)
{
    // The clone takes the camera frame's type and size, so m_image is in camera orientation until
    // the rotation below.
    if (!zkiClone(cameraFrame, m_image))
        return false;
    if (m_rot90)
        zkRotate(m_image, 1);
    ApplyForceGrey();
    return true;
}

bool SightImage::TriggerShot(ZcbCamera camera, ZkImage copy)
{
    // The shot lock serialises TriggerShot and Capture, which share m_scratch; the image lock is
    // held only to read the layout, so frames keep flowing during the trigger wait.
    std::lock_guard<std::mutex> shot(m_shotMutex);
    int width = 0, height = 0, type = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        width = zkiGetWidth(m_image);
        height = zkiGetHeight(m_image);
        type = zkiGetImageType(m_image);
    }
    if (m_rot90)
        std::swap(width, height);
    // the bridge is called without the image lock: the shot lands in the scratch image first
    if (!PrepareScratch(width, height, type) || !zcbTrigger(camera, kTriggerTimeoutMs) || !zcbShot(camera, m_scratch))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!TakeCameraImage(m_scratch))
        return false;
    // The copy is taken after rotation and force grey, so it matches the sight image; with no copy
    // the result is true.
    return !copy || zkiClone(m_image, copy);
}

bool SightImage::Capture(ZcbCamera camera, CWindowDelegate* view)
{
    std::lock_guard<std::mutex> shot(m_shotMutex);
    int width = 0, height = 0, type = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        width = zkiGetWidth(m_image);
        height = zkiGetHeight(m_image);
        type = zkiGetImageType(m_image);
    }
    if (m_rot90)
        std::swap(width, height);
    // Same path as TriggerShot, but a still capture needs no trigger.
    if (!PrepareScratch(width, height, type) || !zcbCapture(camera, m_scratch))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!TakeCameraImage(m_scratch))
        return false;
    if (view)
        view->FeedFrame(m_image, 0);
    return true;
}

bool SightImage::Feed(CWindowDelegate* view, int flag)
{
    if (!view)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image && view->FeedFrame(m_image, flag);
}

bool SightImage::CopyTo(ZkImage destination) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zkiClone(m_image, destination);
}

ZkImage SightImage::Clone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return zkCloneImage(m_image);
}

bool SightImage::Fill(std::uint32_t argb, CWindowDelegate* view)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_image || !zkSetPixelEx(m_image, argb))
        return false;
    ApplyForceGrey();
    // Flag 1 makes the view refresh, unlike the frame path.
    return !view || view->FeedFrame(m_image, 1);
}

MqSample* SightImage::CreateSample(const MqVideoDesc& desc) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t size = zkiGetSize(m_image);
    // The sample is only made when the image's byte size equals the descriptor's data size
    // exactly.
    if (!m_image || size != static_cast<std::size_t>(desc.dataSize))
        return nullptr;
    return mqCreateSample(&desc, sizeof desc, zkiGetData(m_image), static_cast<int>(size));
}
