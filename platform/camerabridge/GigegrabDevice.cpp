// GigE Vision through Aravis: discovery, stream buffers, software trigger, features and pixel formats.
#include "GigegrabDevice.h"

#include "CameraBridge.h"
#include "DiscoveryRounds.h"

#include <arv.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Buffers queued on each stream at StartStream. Read keeps one back in m_held until its next call,
// so the camera fills the others meanwhile.
constexpr int kStreamBuffers = 4;

// Also guards the cached list g_discovered and its time g_discoveredAt, so concurrent callers wait
// for one discovery instead of running their own.
std::mutex g_discoveryMutex;  // Aravis keeps one device list for the whole process

// True when no error was raised; frees the error.
bool Ok(GError*& error)
{
    if (!error)
        return true;
    // g_clear_error frees the error and nulls the pointer, so the same variable can be passed to
    // the next Aravis call.
    g_clear_error(&error);
    return false;
}

// `id` is what arv_camera_new opens; `text` is the device string DeviceString returns and Open
// keeps as the description.
struct Discovered {
    std::string id;
    std::string text;
};

// A discovery round waits on the network for about a second; an open or a device text right after
// an enumeration (start-up opens every device of the module in turn) takes the list just found.
constexpr std::chrono::seconds kDiscoveryReuse{5};
std::vector<Discovered> g_discovered;                    // guarded by g_discoveryMutex
// A default time point means no discovery has run yet, and Discover never reuses the list then.
std::chrono::steady_clock::time_point g_discoveredAt;    // guarded by g_discoveryMutex

// One round: Aravis asks the network and waits about a second for answers.
std::vector<Discovered> DiscoveryRound()
{
    // Refreshes the process-wide list before it is counted and indexed; the indices below refer to
    // this update only.
    arv_update_device_list();
    std::vector<Discovered> devices;
    const unsigned count = arv_get_n_devices();
    for (unsigned i = 0; i < count; ++i) {
        const char* protocol = arv_get_device_protocol(i);
        // Devices of any other protocol are skipped, so the indices DeviceString and Open use
        // count GigE Vision devices only.
        if (!protocol || std::string(protocol) != "GigEVision")
            continue;
        // Aravis can answer null for an unknown field; it becomes empty text rather than a
        // std::string built from null.
        auto field = [](const char* value) { return std::string(value ? value : ""); };
        Discovered device;
        device.id = field(arv_get_device_id(i));
        // Fields always appear in this order, any of them empty when unknown, e.g.
        // "model=,vendor=,id=...".
        device.text = "model=" + field(arv_get_device_model(i)) + ",vendor=" + field(arv_get_device_vendor(i)) +
                      ",id=" + device.id + ",address=" + field(arv_get_device_address(i)) +
                      ",serial=" + field(arv_get_device_serial_nbr(i));
        devices.push_back(device);
    }
    return devices;
}

// `fresh` forces new rounds; otherwise a list younger than kDiscoveryReuse is returned as it is.
// With a list found at t=0, a call at t=3 s reuses it and one at t=6 s discovers again. The lock
// is held throughout, up to two rounds.
std::vector<Discovered> Discover(bool fresh)
{
    std::lock_guard<std::mutex> lock(g_discoveryMutex);
    const auto now = std::chrono::steady_clock::now();
    if (!fresh && g_discoveredAt != std::chrono::steady_clock::time_point() && now - g_discoveredAt < kDiscoveryReuse)
        return g_discovered;
    // DiscoverInRounds runs a second round only when the first finds no GigE device.
    std::vector<Discovered> devices = DiscoverInRounds(DiscoveryRound);
    g_discovered = devices;
    // The time is taken after the rounds end, so the 5 s reuse window starts when the list was
    // complete.
    g_discoveredAt = std::chrono::steady_clock::now();
    return devices;
}

// Formats that WrapBuffer turns into 8-bit grey; ReadFormat reports depth 8 for these and 24 for
// every other format.
bool IsMono(ArvPixelFormat format)
{
    return format == ARV_PIXEL_FORMAT_MONO_8 || format == ARV_PIXEL_FORMAT_MONO_10 ||
           format == ARV_PIXEL_FORMAT_MONO_12 || format == ARV_PIXEL_FORMAT_MONO_16;
}

// The formats WrapBuffer can convert; Open switches a camera in any other format to MONO_8.
bool IsSupported(ArvPixelFormat format)
{
    return IsMono(format) || format == ARV_PIXEL_FORMAT_RGB_8_PACKED || format == ARV_PIXEL_FORMAT_BGR_8_PACKED ||
           format == ARV_PIXEL_FORMAT_BAYER_RG_8 || format == ARV_PIXEL_FORMAT_BAYER_GR_8 ||
           format == ARV_PIXEL_FORMAT_BAYER_GB_8 || format == ARV_PIXEL_FORMAT_BAYER_BG_8;
}

}  // namespace

std::unique_ptr<CameraDevice> GigegrabDevice::Create(const char* source, int&)
{
    // A null source becomes empty text, which makes Open choose a discovered device by index; a
    // non-empty source is a fixed device id.
    return std::make_unique<GigegrabDevice>(source ? source : "");
}

GigegrabDevice::GigegrabDevice(std::string deviceId) : m_deviceId(std::move(deviceId)) {}

GigegrabDevice::~GigegrabDevice() { Close(); }

// Always discovers afresh, which refreshes the cache that DeviceString and Open reuse for the next
// 5 s.
int GigegrabDevice::CountDevices() { return static_cast<int>(Discover(true).size()); }

bool GigegrabDevice::DeviceString(int index, std::string& text)
{
    const std::vector<Discovered> devices = Discover(false);
    // An index outside the list answers false and leaves `text` untouched.
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return false;
    text = devices[static_cast<std::size_t>(index)].text;
    return true;
}

int GigegrabDevice::Open(int index)
{
    std::string id = m_deviceId;
    if (id.empty()) {
        const std::vector<Discovered> devices = Discover(false);
        // Without a fixed id, the index picks from the (possibly cached) list; an index past its
        // end gives ZCB_E_NO_DEVICE.
        if (index >= static_cast<int>(devices.size()))
            return ZCB_E_NO_DEVICE;
        id = devices[static_cast<std::size_t>(index)].id;
        m_description = devices[static_cast<std::size_t>(index)].text;
    } else {
        // A fixed id doubles as the description.
        m_description = id;
    }
    GError* error = nullptr;
    m_camera = arv_camera_new(id.c_str(), &error);
    if (!Ok(error) || !m_camera) {
        if (m_camera)
            g_object_unref(m_camera);
        m_camera = nullptr;
        // A discovered device that fails to open answers ZCB_E_DEVICE; a fixed id that fails
        // answers ZCB_E_SOURCE, pointing at the source text.
        return m_deviceId.empty() ? ZCB_E_DEVICE : ZCB_E_SOURCE;
    }
    const ArvPixelFormat format = arv_camera_get_pixel_format(m_camera, &error);
    const bool formatRead = Ok(error);  // frees the error: Aravis refuses a call handed a set one
    // An unreadable or unconvertible format is replaced by MONO_8. If even that is refused, Close
    // releases the camera and Open fails.
    if (!formatRead || !IsSupported(format)) {
        arv_camera_set_pixel_format(m_camera, ARV_PIXEL_FORMAT_MONO_8, &error);
        if (!Ok(error)) {
            Close();
            return ZCB_E_DEVICE;
        }
    }
    m_openId = id;
    // Read after any format change, so the cached depth reflects MONO_8 when it was set.
    ReadFormat();
    return ZCB_OK;
}

void GigegrabDevice::ReadFormat()
{
    GError* error = nullptr;
    gint x = 0, y = 0, width = 0, height = 0;
    // The region's offset is ignored; only its size is cached, and a failed read caches 0 by 0.
    arv_camera_get_region(m_camera, &x, &y, &width, &height, &error);
    if (!Ok(error))
        width = height = 0;
    m_width = width;
    m_height = height;
    const ArvPixelFormat format = arv_camera_get_pixel_format(m_camera, &error);
    // Depth 24 only when the format is readable and not mono, e.g. BAYER_RG_8 gives 24 and MONO_12
    // gives 8; colour formats reach the handle as BGR.
    m_depth = Ok(error) && !IsMono(format) ? 24 : 8;
    const double fps = arv_camera_get_frame_rate(m_camera, &error);
    // An unreadable or non-positive rate is cached as 0.
    m_fps = Ok(error) && fps > 0.0 ? fps : 0.0;
}

void GigegrabDevice::Close()
{
    // The stream goes first: StopStream needs m_camera to stop acquisition, and the camera is
    // released just after.
    StopStream();
    if (m_camera)
        g_object_unref(m_camera);
    m_camera = nullptr;
}

int GigegrabDevice::StartStream(bool triggered)
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    // Triggered streams use the software trigger, so each FireTrigger releases one frame. A camera
    // refusing it answers ZCB_E_UNSUPPORTED; a free-running stream clears triggers instead.
    if (triggered)
        arv_camera_set_trigger(m_camera, "Software", &error);
    else
        arv_camera_clear_triggers(m_camera, &error);
    if (!Ok(error))
        return triggered ? ZCB_E_UNSUPPORTED : ZCB_E_DEVICE;
    m_stream = arv_camera_create_stream(m_camera, nullptr, nullptr, &error);
    if (!Ok(error) || !m_stream) {
        // StopStream releases a stream created despite an error, and does nothing when none was
        // created.
        StopStream();
        return ZCB_E_DEVICE;
    }
    // The payload is the byte size of one frame; each queued buffer is allocated with exactly that
    // size.
    const guint payload = arv_camera_get_payload(m_camera, &error);
    if (!Ok(error) || payload == 0) {
        StopStream();
        return ZCB_E_DEVICE;
    }
    // Buffers are queued before acquisition starts, so the first frames have somewhere to land.
    for (int i = 0; i < kStreamBuffers; ++i)
        arv_stream_push_buffer(m_stream, arv_buffer_new(payload, nullptr));
    arv_camera_set_acquisition_mode(m_camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
    Ok(error);  // cameras without the feature stream continuously anyway
    arv_camera_start_acquisition(m_camera, &error);
    if (!Ok(error)) {
        StopStream();
        return ZCB_E_DEVICE;
    }
    return ZCB_OK;
}

void GigegrabDevice::StopStream()
{
    // Without a stream there is nothing to do, so Close may call this whether or not a stream is
    // running.
    if (!m_stream)
        return;
    GError* error = nullptr;
    if (m_camera)
        arv_camera_stop_acquisition(m_camera, &error);
    Ok(error);  // the stream goes away either way
    // The buffer the last Read popped is not in the stream's queue, so it is released here
    // separately.
    if (m_held)
        g_object_unref(m_held);
    m_held = nullptr;
    // Frames wrapped straight from stream buffers lose their pixels here; CaptureOne clones its
    // frame before calling this for that reason.
    g_object_unref(m_stream);
    m_stream = nullptr;
}

int GigegrabDevice::FireTrigger()
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    // Meant for a stream started with StartStream(true); the frame it releases arrives through the
    // next Read.
    arv_camera_software_trigger(m_camera, &error);
    return Ok(error) ? ZCB_OK : ZCB_E_DEVICE;
}

// MONO_8 and BGR_8 frames point straight at the buffer, valid while it is held. Other formats are
// converted into m_converted, reused by every Read. Null data, a zero size, too few bytes or an
// unknown format answers false.
bool GigegrabDevice::WrapBuffer(ArvBuffer* buffer, RawFrame& frame)
{
    size_t size = 0;
    auto* data = static_cast<unsigned char*>(const_cast<void*>(arv_buffer_get_image_data(buffer, &size)));
    const int width = arv_buffer_get_image_width(buffer);
    const int height = arv_buffer_get_image_height(buffer);
    const ArvPixelFormat format = arv_buffer_get_image_pixel_format(buffer);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!data || width < 1 || height < 1)
        return false;
    switch (format) {
    case ARV_PIXEL_FORMAT_MONO_8:
        // Sizes are checked against width times height times bytes per pixel, e.g. 640x480 needs
        // 307200 bytes in MONO_8 and 921600 in BGR.
        if (size < pixels) return false;
        frame.image = cv::Mat(height, width, CV_8UC1, data);
        return true;
    case ARV_PIXEL_FORMAT_BGR_8_PACKED:
        if (size < pixels * 3) return false;
        frame.image = cv::Mat(height, width, CV_8UC3, data);
        return true;
    case ARV_PIXEL_FORMAT_RGB_8_PACKED:
        if (size < pixels * 3) return false;
        // Channels are swapped into m_converted, since frames are delivered in BGR order.
        cv::cvtColor(cv::Mat(height, width, CV_8UC3, data), m_converted, cv::COLOR_RGB2BGR);
        break;
    case ARV_PIXEL_FORMAT_BAYER_RG_8:
    case ARV_PIXEL_FORMAT_BAYER_GR_8:
    case ARV_PIXEL_FORMAT_BAYER_GB_8:
    case ARV_PIXEL_FORMAT_BAYER_BG_8: {
        if (size < pixels) return false;
        // GenICam names the first two pixels of the first row; OpenCV names the second row's.
        const int code = format == ARV_PIXEL_FORMAT_BAYER_RG_8   ? cv::COLOR_BayerBG2BGR
                         : format == ARV_PIXEL_FORMAT_BAYER_GR_8 ? cv::COLOR_BayerGB2BGR
                         : format == ARV_PIXEL_FORMAT_BAYER_GB_8 ? cv::COLOR_BayerGR2BGR
                                                                 : cv::COLOR_BayerRG2BGR;
        // Demosaics the one-channel mosaic into three-channel BGR.
        cv::cvtColor(cv::Mat(height, width, CV_8UC1, data), m_converted, code);
        break;
    }
    case ARV_PIXEL_FORMAT_MONO_10:
    case ARV_PIXEL_FORMAT_MONO_12:
    case ARV_PIXEL_FORMAT_MONO_16: {
        if (size < pixels * 2) return false;
        const int bits = format == ARV_PIXEL_FORMAT_MONO_10 ? 10 : format == ARV_PIXEL_FORMAT_MONO_12 ? 12 : 16;
        // Scales by 1/2^(bits-8) and saturates, e.g. MONO_12 4095/16 = 255.9 gives 255, and
        // MONO_10 1023/4 gives 255.
        cv::Mat(height, width, CV_16UC1, data).convertTo(m_converted, CV_8UC1, 1.0 / (1 << (bits - 8)));
        break;
    }
    default:
        return false;
    }
    // The frame shares m_converted's pixels, which the next conversion of the same size
    // overwrites; hence they stay valid only until the next Read.
    frame.image = m_converted;
    return true;
}

ReadResult GigegrabDevice::Read(RawFrame& frame, std::chrono::milliseconds timeout, int& error)
{
    if (!m_stream) {
        error = ZCB_E_NOT_OPEN;
        return ReadResult::Failed;
    }
    // The buffer delivered last time goes back to the stream first; this is what ends the previous
    // frame's pixels.
    if (m_held)
        arv_stream_push_buffer(m_stream, m_held);
    m_held = nullptr;
    // A negative timeout waits 0 µs; e.g. 250 ms becomes 250000 µs.
    const guint64 timeoutUs = static_cast<guint64>(std::max<long long>(timeout.count(), 0)) * 1000u;
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(m_stream, timeoutUs);
    // A timeout leaves `error` unset.
    if (!buffer)
        return ReadResult::Timeout;
    // The buffer is held even when bad, so the next Read or StopStream returns it to the stream.
    m_held = buffer;
    if (arv_buffer_get_status(buffer) != ARV_BUFFER_STATUS_SUCCESS || !WrapBuffer(buffer, frame)) {
        error = ZCB_E_DEVICE;  // a frame with lost packets is not delivered torn
        return ReadResult::Failed;
    }
    // Nanoseconds to seconds, e.g. 1500000000 gives 1.5.
    frame.timestamp = static_cast<double>(arv_buffer_get_system_timestamp(buffer)) / 1e9;
    return ReadResult::Frame;
}

int GigegrabDevice::GetParam(const std::string& key, int& value)
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    double number = 0.0;
    // Exposure is read in µs and reported in ms; lround then gives whole ms, e.g. 12500 µs gives
    // 12.5 and then 13.
    if (key == "exposure")
        number = arv_camera_get_exposure_time(m_camera, &error) / 1000.0;
    else if (key == "gain")
        number = arv_camera_get_gain(m_camera, &error);
    else if (key == "framerate")
        number = arv_camera_get_frame_rate(m_camera, &error);
    else
        return ZCB_E_UNSUPPORTED;
    // A camera that cannot answer a known key is reported as not supporting it.
    if (!Ok(error))
        return ZCB_E_UNSUPPORTED;
    value = static_cast<int>(std::lround(number));
    return ZCB_OK;
}

int GigegrabDevice::SetParam(const std::string& key, int value)
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    if (key == "width" || key == "height") {
        gint x = 0, y = 0, width = 0, height = 0;
        arv_camera_get_region(m_camera, &x, &y, &width, &height, &error);
        if (!Ok(error))
            return ZCB_E_DEVICE;
        // Only the named side changes; offset and other side stay, e.g. region 0,0,1280,1024 with
        // width 640 becomes 0,0,640,1024.
        arv_camera_set_region(m_camera, x, y, key == "width" ? value : width, key == "height" ? value : height, &error);
    } else if (key == "exposure") {
        // Milliseconds to the camera's µs, e.g. 5 becomes 5000.
        arv_camera_set_exposure_time(m_camera, value * 1000.0, &error);
    } else if (key == "gain") {
        arv_camera_set_gain(m_camera, value, &error);
    } else if (key == "framerate") {
        arv_camera_set_frame_rate(m_camera, value, &error);
    } else {
        return ZCB_E_UNSUPPORTED;
    }
    const bool ok = Ok(error);
    // The cache is refreshed even after a failure, so the reported size matches what the camera
    // now has.
    ReadFormat();
    return ok ? ZCB_OK : ZCB_E_ARGUMENT;
}

int GigegrabDevice::ParamRange(const std::string& key, int& min, int& max)
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    double low = 0.0, high = 0.0;
    gint lowInt = 0, highInt = 0;
    if (key == "width" || key == "height") {
        if (key == "width")
            arv_camera_get_width_bounds(m_camera, &lowInt, &highInt, &error);
        else
            arv_camera_get_height_bounds(m_camera, &lowInt, &highInt, &error);
        low = lowInt;
        high = highInt;
    } else if (key == "exposure") {
        arv_camera_get_exposure_time_bounds(m_camera, &low, &high, &error);
        low /= 1000.0;
        high /= 1000.0;
    } else if (key == "gain") {
        arv_camera_get_gain_bounds(m_camera, &low, &high, &error);
    } else if (key == "framerate") {
        arv_camera_get_frame_rate_bounds(m_camera, &low, &high, &error);
    } else {
        return ZCB_E_UNSUPPORTED;
    }
    if (!Ok(error))
        return ZCB_E_UNSUPPORTED;
    // Ceil and floor keep the integer range inside the camera's, e.g. exposure 10..1000000 µs
    // gives 0.01..1000 ms, then min 1 and max 1000; max is capped at INT_MAX.
    min = static_cast<int>(std::ceil(low));
    max = static_cast<int>(std::min(std::floor(high), 2147483647.0));
    return ZCB_OK;
}

int GigegrabDevice::Balance()
{
    if (!m_camera)
        return ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    // One-shot automatic white balance; a camera without BalanceWhiteAuto answers
    // ZCB_E_UNSUPPORTED.
    const gboolean available = arv_camera_is_feature_available(m_camera, "BalanceWhiteAuto", &error);
    if (!Ok(error) || !available)
        return ZCB_E_UNSUPPORTED;
    arv_camera_set_string(m_camera, "BalanceWhiteAuto", "Once", &error);
    return Ok(error) ? ZCB_OK : ZCB_E_DEVICE;
}

namespace {

ArvGcNode* FindFeature(ArvCamera* camera, const std::string& name)
{
    // Without a camera there is no node; the callers turn that into ZCB_E_NOT_OPEN.
    ArvDevice* device = camera ? arv_camera_get_device(camera) : nullptr;
    return device ? arv_device_get_feature(device, name.c_str()) : nullptr;
}

int ClampToInt(double value)
{
    // Rounds, then clamps to the int range, e.g. 12.6 gives 13 and 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

}  // namespace

int GigegrabDevice::GetFeature(const std::string& name, int& value)
{
    ArvGcNode* node = FindFeature(m_camera, name);
    if (!node)
        return m_camera ? ZCB_E_UNSUPPORTED : ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    double number = 0.0;
    // Enumerations are tested before integers and read as their current entry's integer value.
    if (ARV_IS_GC_ENUMERATION(node))
        number = static_cast<double>(arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(node), &error));
    else if (ARV_IS_GC_BOOLEAN(node))
        number = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), &error) ? 1.0 : 0.0;
    else if (ARV_IS_GC_INTEGER(node))
        number = static_cast<double>(arv_gc_integer_get_value(ARV_GC_INTEGER(node), &error));
    else if (ARV_IS_GC_FLOAT(node))
        number = arv_gc_float_get_value(ARV_GC_FLOAT(node), &error);
    else
        return ZCB_E_UNSUPPORTED;
    // Unlike GetParam, a read error on an existing feature answers ZCB_E_DEVICE.
    if (!Ok(error))
        return ZCB_E_DEVICE;
    value = ClampToInt(number);
    return ZCB_OK;
}

int GigegrabDevice::SetFeature(const std::string& name, int value)
{
    ArvGcNode* node = FindFeature(m_camera, name);
    if (!node)
        return m_camera ? ZCB_E_UNSUPPORTED : ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    if (ARV_IS_GC_ENUMERATION(node))
        arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(node), value, &error);
    else if (ARV_IS_GC_BOOLEAN(node))
        arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value != 0, &error);
    else if (ARV_IS_GC_INTEGER(node))
        arv_gc_integer_set_value(ARV_GC_INTEGER(node), value, &error);
    else if (ARV_IS_GC_FLOAT(node))
        arv_gc_float_set_value(ARV_GC_FLOAT(node), value, &error);
    else
        return ZCB_E_UNSUPPORTED;
    const bool ok = Ok(error);
    ReadFormat();  // a region feature may have changed the frame size
    // An existing feature that refuses the value answers ZCB_E_ARGUMENT.
    return ok ? ZCB_OK : ZCB_E_ARGUMENT;
}

int GigegrabDevice::FeatureRange(const std::string& name, int& min, int& max)
{
    ArvGcNode* node = FindFeature(m_camera, name);
    if (!node)
        return m_camera ? ZCB_E_UNSUPPORTED : ZCB_E_NOT_OPEN;
    GError* error = nullptr;
    double low = 0.0, high = 0.0;
    if (ARV_IS_GC_BOOLEAN(node)) {
        // A boolean's range is 0..1.
        high = 1.0;
    } else if (ARV_IS_GC_INTEGER(node) && !ARV_IS_GC_ENUMERATION(node)) {
        low = static_cast<double>(arv_gc_integer_get_min(ARV_GC_INTEGER(node), &error));
        // The maximum is read only when the minimum succeeded; the check below catches a failure
        // in either.
        if (Ok(error))
            high = static_cast<double>(arv_gc_integer_get_max(ARV_GC_INTEGER(node), &error));
    } else if (ARV_IS_GC_FLOAT(node)) {
        low = arv_gc_float_get_min(ARV_GC_FLOAT(node), &error);
        if (Ok(error))
            high = arv_gc_float_get_max(ARV_GC_FLOAT(node), &error);
    } else {
        return ZCB_E_UNSUPPORTED;  // an enumeration has entries, not a range
    }
    if (!Ok(error))
        return ZCB_E_DEVICE;
    // The integer range stays inside the feature's, e.g. a float 0.5..99.7 gives 1..99.
    min = ClampToInt(std::ceil(low));
    max = ClampToInt(std::floor(high));
    return ZCB_OK;
}
