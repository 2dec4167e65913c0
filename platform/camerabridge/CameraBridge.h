// The camera bridge: C functions over the built-in camera modules, one opaque handle per camera.
#pragma once

#include "ZkImage.h"

/// Opaque camera handle. Created by zcbCreate, freed by zcbDestroy; never used after zcbDestroy.
typedef struct ZcbCameraRec* ZcbCamera;

/// Frame-arrival callback. Runs on the camera's own delivery thread, only while the camera is
/// started free-running; never in triggered mode and never after zcbStop, zcbClose or zcbDestroy
/// has returned. `data` holds `size` bytes in exactly the ZkImage layout of the camera's width,
/// height and "PixelDepth" (rows top-down, B,G,R, each row padded to a multiple of 4 bytes) and is
/// valid only during the call. Null data with a negative timestamp, sent once, marks the end of a
/// video source. Timestamps are seconds (>= 0). Inside the callback only zcbGetWidth, zcbGetHeight,
/// zcbGetFrameRate, zcbGetPortIndex, zcbGetLastError, zcbGetParam of "PixelDepth", "Flip", "id",
/// "width", "height", zcbSetUserData and zcbSetFrameArrivalCallback work; other calls answer 0
/// with ZCB_E_STATE (stop joins the delivery thread, so they could never be waited for there).
typedef void (*ZcbFrameArrivalProc)(const void* data, int size, double timestamp, void* user);

/// Error codes of zcbGetLastError. Every failing call sets one, on its handle and on the thread.
enum ZcbErrorCode {
    ZCB_OK = 0,
    ZCB_E_ARGUMENT = -1,       ///< null pointer, bad index or value out of range
    ZCB_E_NOT_OPEN = -2,       ///< the handle is not open
    ZCB_E_NO_DEVICE = -3,      ///< no device with that index
    ZCB_E_SOURCE = -4,         ///< the source text names nothing readable
    ZCB_E_UNSUPPORTED = -5,    ///< the module has no such parameter or function
    ZCB_E_STATE = -6,          ///< not allowed while started (or while stopped), or from the callback
    ZCB_E_TIMEOUT = -7,        ///< no frame within the time given
    ZCB_E_DEVICE = -8,         ///< the device or stream failed
    ZCB_E_NO_MODULE = -9,      ///< no built-in module has that name
    ZCB_E_MEMORY = -10,        ///< out of memory
    ZCB_E_END_OF_SOURCE = -11, ///< a video source has no more frames
    ZCB_E_INTERNAL = -12,      ///< an unexpected failure inside the bridge
};

/// Values of the `flags` argument of zcbCreate; kept for the caller's information only.
enum ZcbCreateFlags {
    ZCB_CREATE_ENUMERATE = 0,
    ZCB_CREATE_SIGHT = -1,
    ZCB_CREATE_NEW_SOURCE = 24,
};

/// The 56-byte capability record of zcbGetCapability; fields not named are always 0.
struct CameraCapability {
    int reserved0[6];
    int supportRoi;         ///< byte 24: "width"/"height" select a region of the sensor
    int multiResolution;    ///< byte 28: more than one entry in the resolution list
    int reserved8[2];
    int optionWindow;       ///< byte 40: zcbShowOptionWindow opens a settings window (never here)
    int reserved11;
    int stillCapture;       ///< byte 48: zcbCapture works while stopped
    int reserved13;
};

extern "C" {

// Results are nonzero on success and 0 on failure unless said. Texts are UTF-8. Thread: any; calls
// on one handle are serialised by the bridge. Every call on a handle that is not open answers 0,
// except zcbDestroy, zcbEnumerateDevice, zcbGetDeviceString, zcbGetPortIndex, zcbGetLastError,
// zcbGetErrorDescription, zcbSetUserData and zcbSetFrameArrivalCallback.

/// Creates a camera of a built-in module. `modulePath` is a folder, a separator ('\' or '/') and the
/// module name: only the name counts, compared exactly (case-sensitive), and no library is ever
/// loaded from the folder. `source` is null or a source text: "path::" and an image folder, a bare
/// folder or one image file (Mockgrab), a video file (Reelgrab), a network link (Netgrab), a device
/// id or device path (Gigegrab, Capgrab, Filtergrab: then zcbOpen opens that device whatever index
/// it is given). Returns null when the name is unknown (ZCB_E_NO_MODULE) or the module refuses the
/// source (ZCB_E_SOURCE); zcbGetLastError(NULL) then gives the code.
ZcbCamera zcbCreate(const char* modulePath, const char* source, int flags);
/// Stops, closes and frees the camera; null is ignored. No callback runs once it has returned.
/// Must not be called from the frame callback (answers 0 and frees nothing).
int zcbDestroy(ZcbCamera camera);

/// Last error code of the handle, or of the calling thread for a null handle.
int zcbGetLastError(ZcbCamera camera);
/// Text of an error code; never null (static storage).
const char* zcbGetErrorDescription(ZcbCamera camera, int code);

/// Number of devices the module offers now (works on any handle, open or not). The virtual
/// modules Mockgrab and Reelgrab offer 1; Netgrab and Smartgrab offer 0.
int zcbEnumerateDevice(ZcbCamera camera);
/// Device description "key=value,key=value" of device `index`, NUL-terminated and cut to `size`.
/// Returns the bytes written (without the NUL), 0 when there is no such device.
int zcbGetDeviceString(ZcbCamera camera, int index, char* buffer, int size);

/// Opens device `index` (below 0 is refused). The virtual modules accept any index >= 0 as a port
/// number. The first open fixes the frame format of image sources for the handle's whole life.
/// `mainWindow` is unused. Fails on an open handle (ZCB_E_STATE).
int zcbOpen(ZcbCamera camera, int index, void* mainWindow);
/// Stops and closes the camera; settings of the handle (callback, user data, depth, flip) remain.
int zcbClose(ZcbCamera camera);
/// The index last given to zcbOpen (also after zcbClose, so a camera can be reopened); -1 before.
int zcbGetPortIndex(ZcbCamera camera);

/// Frame size in camera orientation; 0 when not open.
int zcbGetWidth(ZcbCamera camera);
int zcbGetHeight(ZcbCamera camera);
/// Frames per second of free running; 0 when not open.
float zcbGetFrameRate(ZcbCamera camera);

/// Parameters by key, compared without regard to ASCII case. Keys every module answers:
/// "PixelDepth" (8 or 24; settable while stopped, frames are converted), "Flip" (-1 both axes,
/// 0 upside down, 1 mirrored, 2 as delivered, the default), "width", "height", "ResolutionIndex",
/// "id" (a number the caller keeps on the handle). Module keys (the module's .param file):
/// "framerate", "exposure" (milliseconds), "gain", "contrast", "bright". Changes of "PixelDepth",
/// "width", "height" and "ResolutionIndex" are refused while started.
int zcbGetParam(ZcbCamera camera, const char* key, int* value);
int zcbSetParam(ZcbCamera camera, const char* key, int value);
int zcbGetParamMin(ZcbCamera camera, const char* key, int* value);
int zcbGetParamMax(ZcbCamera camera, const char* key, int* value);

/// Fills a CameraCapability (`size` must be at least 56; the record is zeroed first).
int zcbGetCapability(ZcbCamera camera, void* record, int size);
/// Number of entries of the resolution list (at least 1 while open).
int zcbGetResolutionCount(ZcbCamera camera);
/// Text of resolution `index` ("640 x 480"), or for -1 the source description (the image file last
/// delivered, the video file, the link, the device), for -2 the source text: a zcbCreate with that
/// source and a zcbOpen with zcbGetPortIndex reopen the same camera. Returns the bytes written
/// (> 0 on success), NUL-terminated and cut to `size` on a UTF-8 character boundary.
int zcbGetResolutionString(ZcbCamera camera, int index, char* buffer, int size);

/// Opens the module's own settings window; no module has one, so this answers 0.
int zcbShowOptionWindow(ZcbCamera camera);
/// One white balance of the camera (mode 0); 0 when the module has none.
int zcbBalance(ZcbCamera camera, int mode);

/// The `user` pointer handed to the frame callback. Takes effect from the next frame.
int zcbSetUserData(ZcbCamera camera, void* user);
/// Installs (or with null removes) the frame callback. Takes effect from the next frame.
int zcbSetFrameArrivalCallback(ZcbCamera camera, ZcbFrameArrivalProc proc);

/// Trigger source for the next start: -1 none (free running), 0 software. Only while stopped.
int zcbSetTriggerType(ZcbCamera camera, int type);
/// Starts acquisition: mode 0 free-running (frames go to the callback), 1 triggered (frames only
/// through zcbTrigger and zcbShot, always a software trigger). Fails when already started.
int zcbStart(ZcbCamera camera, int mode);
/// Stops acquisition and joins the delivery thread: no callback runs once it has returned.
int zcbStop(ZcbCamera camera);

/// Triggered mode only: fires the trigger and answers nonzero when the frame arrived within
/// `timeoutMs`. Image sources take their next image (Mockgrab steps, Reelgrab reads on).
int zcbTrigger(ZcbCamera camera, int timeoutMs);
/// Copies the frame of the last successful zcbTrigger into `image`, which must have the camera's
/// width, height and type (8-bit for depth 8, 24-bit for depth 24).
int zcbShot(ZcbCamera camera, ZkImage image);
/// Stopped only: takes one frame into `image` (same size and type rule as zcbShot). Mockgrab steps
/// to its next image; Reelgrab reads on and starts again at the end of the file.
int zcbCapture(ZcbCamera camera, ZkImage image);
/// Waits until a frame has arrived (callback delivered, trigger or capture) since the last reset.
int zcbWaitForGrabSignal(ZcbCamera camera, int timeoutMs);
/// Clears the grab signal.
int zcbResetGrabSignal(ZcbCamera camera);

}  // extern "C"
