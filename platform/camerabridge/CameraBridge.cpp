// The zcb C functions: argument checks, error codes, and no exception ever crossing into the caller.
#include "CameraBridge.h"

#include "CameraDevice.h"
#include "ModuleRegistry.h"
#include "ZcbCameraRec.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <string>

namespace {

// Error code of the calling thread, used when there is no handle to record it on. Each thread sees
// only its own code.
thread_local int t_lastError = ZCB_OK;

// Records the code on the thread and, when there is a handle, on the handle too. Returns 0 so
// callers can return its result directly.
int Fail(ZcbCamera camera, int code)
{
    t_lastError = code;
    if (camera)
        camera->lastError = code;
    return 0;
}

// Runs one handle operation that answers a ZCB code; 1 on ZCB_OK, else 0 with the error recorded.
template <typename Operation>
int Run(ZcbCamera camera, Operation&& operation)
{
    if (!camera)
        return Fail(nullptr, ZCB_E_ARGUMENT);
    int code = ZCB_E_INTERNAL;
    // Catching here keeps every exception from crossing into the C caller. bad_alloc becomes
    // ZCB_E_MEMORY and anything else becomes ZCB_E_INTERNAL.
    try {
        code = operation();
    } catch (const std::bad_alloc&) {
        code = ZCB_E_MEMORY;
    } catch (...) {
        code = ZCB_E_INTERNAL;
    }
    return code == ZCB_OK ? 1 : Fail(camera, code);
}

// Copies as much of `text` as fits with its NUL, never splitting a UTF-8 character; the byte count.
int CopyText(const std::string& text, char* buffer, int size)
{
    // TextResult has already checked that size is at least 1, so size - 1 always leaves room for
    // the NUL.
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // Steps back while the cut lands on a UTF-8 continuation byte (10xxxxxx). Example: "aé" is 61
    // C3 A9; with size 3 the length starts at 2, text[2] is A9, so the length drops to 1 and only
    // "a" is copied.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int TextResult(ZcbCamera camera, char* buffer, int size, int (ZcbCameraRec::*get)(int, std::string&), int index)
{
    if (!buffer || size < 1)
        return Fail(camera, ZCB_E_ARGUMENT);
    // Empties the buffer first, so a failed call leaves an empty string rather than old contents.
    buffer[0] = '\0';
    std::string text;
    if (!Run(camera, [&] { return (camera->*get)(index, text); }))
        return 0;
    const int written = CopyText(text, buffer, size);
    // An empty result, or one cut down to nothing, counts as a failure with ZCB_E_ARGUMENT.
    return written > 0 ? written : Fail(camera, ZCB_E_ARGUMENT);
}

}  // namespace

ZcbCamera zcbCreate(const char* modulePath, const char* source, int /*flags*/)
{
    // No handle exists yet, so every failure in zcbCreate is recorded on the thread only.
    if (!modulePath) {
        Fail(nullptr, ZCB_E_ARGUMENT);
        return nullptr;
    }
    try {
        const std::string module = ModuleNameOfPath(modulePath);
        int error = ZCB_OK;
        std::unique_ptr<CameraDevice> device = CreateModuleDevice(module, source, error);
        if (!device) {
            Fail(nullptr, error);
            return nullptr;
        }
        // A success clears the thread's code, so zcbGetLastError(NULL) no longer reports an
        // earlier failure.
        t_lastError = ZCB_OK;
        return new ZcbCameraRec(module, std::move(device));
    } catch (const std::bad_alloc&) {
        Fail(nullptr, ZCB_E_MEMORY);
    } catch (...) {
        Fail(nullptr, ZCB_E_INTERNAL);
    }
    return nullptr;
}

int zcbDestroy(ZcbCamera camera)
{
    if (!camera)
        return 1;
    // A destroy from the callback would have to join the very thread it runs on, so it is refused
    // and the handle is kept.
    if (camera->OnDeliveryThread()) {
        assert(!"zcbDestroy called from the frame callback");
        return Fail(camera, ZCB_E_STATE);
    }
    try {
        delete camera;
    } catch (...) {
        // The handle is already being deleted, so the error goes to the thread only.
        return Fail(nullptr, ZCB_E_INTERNAL);
    }
    return 1;
}

int zcbGetLastError(ZcbCamera camera) { return camera ? camera->lastError.load() : t_lastError; }

const char* zcbGetErrorDescription(ZcbCamera /*camera*/, int code)
{
    // The returned strings are literals with static storage, so callers may keep the pointer. The
    // handle is not consulted.
    switch (code) {
    case ZCB_OK: return "成功";
    case ZCB_E_ARGUMENT: return "参数无效";
    case ZCB_E_NOT_OPEN: return "相机未打开";
    case ZCB_E_NO_DEVICE: return "没有找到相机设备";
    case ZCB_E_SOURCE: return "图像源无法读取";
    case ZCB_E_UNSUPPORTED: return "相机不支持此参数或功能";
    case ZCB_E_STATE: return "相机当前状态不允许此操作";
    case ZCB_E_TIMEOUT: return "等待图像超时";
    case ZCB_E_DEVICE: return "相机设备或图像流出错";
    case ZCB_E_NO_MODULE: return "没有这个相机模块";
    case ZCB_E_MEMORY: return "内存不足";
    case ZCB_E_END_OF_SOURCE: return "视频已经结束";
    case ZCB_E_INTERNAL: return "相机模块内部错误";
    default: return "未知错误";
    }
}

int zcbEnumerateDevice(ZcbCamera camera)
{
    int count = 0;
    // The count is returned only when the operation succeeds, so a failure and zero devices both
    // answer 0.
    return Run(camera, [&] { return camera->Enumerate(count); }) ? count : 0;
}

int zcbGetDeviceString(ZcbCamera camera, int index, char* buffer, int size)
{
    return TextResult(camera, buffer, size, &ZcbCameraRec::DeviceString, index);
}

int zcbOpen(ZcbCamera camera, int index, void* /*mainWindow*/)
{
    return Run(camera, [&] { return camera->Open(index); });
}

int zcbClose(ZcbCamera camera) { return Run(camera, [&] { return camera->Close(); }); }

// For a null handle, the comma expression records ZCB_E_ARGUMENT and then answers -1.
int zcbGetPortIndex(ZcbCamera camera) { return camera ? camera->PortIndex() : (Fail(nullptr, ZCB_E_ARGUMENT), -1); }

int zcbGetWidth(ZcbCamera camera) { return camera ? camera->Width() : 0; }

int zcbGetHeight(ZcbCamera camera) { return camera ? camera->Height() : 0; }

float zcbGetFrameRate(ZcbCamera camera)
{
    float fps = 0.0f;
    return Run(camera, [&] { return camera->FrameRate(fps); }) ? fps : 0.0f;
}

int zcbGetParam(ZcbCamera camera, const char* key, int* value)
{
    // A null key or output pointer is refused before Run, and recorded on the handle when there is
    // one.
    if (!key || !value)
        return Fail(camera, ZCB_E_ARGUMENT);
    return Run(camera, [&] { return camera->GetParam(key, *value); });
}

int zcbSetParam(ZcbCamera camera, const char* key, int value)
{
    if (!key)
        return Fail(camera, ZCB_E_ARGUMENT);
    return Run(camera, [&] { return camera->SetParam(key, value); });
}

int zcbGetParamMin(ZcbCamera camera, const char* key, int* value)
{
    if (!key || !value)
        return Fail(camera, ZCB_E_ARGUMENT);
    int max = 0;
    // ParamRange fills both bounds. Only the minimum reaches the caller; the maximum goes into a
    // local and is discarded.
    return Run(camera, [&] { return camera->ParamRange(key, *value, max); });
}

int zcbGetParamMax(ZcbCamera camera, const char* key, int* value)
{
    if (!key || !value)
        return Fail(camera, ZCB_E_ARGUMENT);
    int min = 0;
    return Run(camera, [&] { return camera->ParamRange(key, min, *value); });
}

int zcbGetCapability(ZcbCamera camera, void* record, int size)
{
    // Callers rely on a fixed 56-byte record layout, and the assertion stops a build whose layout
    // differs.
    static_assert(sizeof(CameraCapability) == 56, "the capability record is 56 bytes");
    if (!record || size < static_cast<int>(sizeof(CameraCapability)))
        return Fail(camera, ZCB_E_ARGUMENT);
    // Zeroing first gives the caller an all-zero record even when the query fails. The filled copy
    // goes out only on success.
    std::memset(record, 0, sizeof(CameraCapability));
    CameraCapability capability{};
    if (!Run(camera, [&] { return camera->Capability(capability); }))
        return 0;
    std::memcpy(record, &capability, sizeof capability);
    return 1;
}

int zcbGetResolutionCount(ZcbCamera camera)
{
    int count = 0;
    return Run(camera, [&] { return camera->ResolutionCount(count); }) ? count : 0;
}

int zcbGetResolutionString(ZcbCamera camera, int index, char* buffer, int size)
{
    return TextResult(camera, buffer, size, &ZcbCameraRec::ResolutionString, index);
}

int zcbShowOptionWindow(ZcbCamera camera)
{
    // This never succeeds: an open camera (width above 0) answers ZCB_E_UNSUPPORTED and a closed
    // one answers ZCB_E_NOT_OPEN.
    return Run(camera, [&] { return camera->Width() > 0 ? ZCB_E_UNSUPPORTED : ZCB_E_NOT_OPEN; });
}

int zcbBalance(ZcbCamera camera, int mode) { return Run(camera, [&] { return camera->Balance(mode); }); }

int zcbSetUserData(ZcbCamera camera, void* user)
{
    // Run is used here for its null check and exception handling; the setter itself always reports
    // success.
    return Run(camera, [&] {
        camera->SetUserData(user);
        return ZCB_OK;
    });
}

int zcbSetFrameArrivalCallback(ZcbCamera camera, ZcbFrameArrivalProc proc)
{
    return Run(camera, [&] {
        camera->SetCallback(proc);
        return ZCB_OK;
    });
}

int zcbSetTriggerType(ZcbCamera camera, int type) { return Run(camera, [&] { return camera->SetTriggerType(type); }); }

int zcbStart(ZcbCamera camera, int mode) { return Run(camera, [&] { return camera->Start(mode); }); }

int zcbStop(ZcbCamera camera) { return Run(camera, [&] { return camera->Stop(); }); }

int zcbTrigger(ZcbCamera camera, int timeoutMs) { return Run(camera, [&] { return camera->Trigger(timeoutMs); }); }

int zcbShot(ZcbCamera camera, ZkImage image) { return Run(camera, [&] { return camera->Shot(image); }); }

int zcbCapture(ZcbCamera camera, ZkImage image) { return Run(camera, [&] { return camera->Capture(image); }); }

int zcbWaitForGrabSignal(ZcbCamera camera, int timeoutMs)
{
    return Run(camera, [&] { return camera->WaitGrabSignal(timeoutMs); });
}

int zcbResetGrabSignal(ZcbCamera camera) { return Run(camera, [&] { return camera->ResetGrabSignal(); }); }
