// The one run context the worker, the trigger side, the done handler and the zol functions share.
#pragma once

#include "ZkImage.h"

#include <QString>

#include <atomic>
#include <cstdint>

class CAppVarsManager;
class QObject;

/// Fields pass between the GUI thread, the worker and the trigger thread by the trigger handshake
/// (a cycle runs only after a trigger, and the next trigger comes only after the result was
/// written out); only the cycle ok flag and the result code, which the trigger side also clears
/// and reads, are atomics.
struct InspectRunContext {
    QObject* mainWindow = nullptr;      ///< receiver of MsgLogLine and MsgInspectDone
    ZkImage scratchImage = nullptr;     ///< the cycle image; exists while a worker runs
    int singleSight = 1;                ///< [COMMON] single_sight_run at worker start
    int saveImages = 1;                 ///< [COMMON] save_image_when_inspect at run start
    int defectImagesOnly = 1;           ///< [COMMON] save_defect_image_only at run start
    int sightCount = 0;                 ///< sights of the application at worker start
    QString imageFolder;                ///< the inspection-image folder
    QString filePrefix;                 ///< local time of the worker start, yyyyMMddHHmmss
    QString extension;                  ///< inspection-image extension without the dot
    CAppVarsManager* store = nullptr;   ///< always AppVars
    std::atomic<int> resultCode{0};     ///< zol.ack read back after each cycle
    std::atomic<int> cycleOk{0};        ///< 1 when the last cycle had no script or image failure
    int currentFrameOnly = 0;           ///< [COMMON] show_current_frame_only
    int frameInfoMode = 0;              ///< [SIGHT] show_frame_info
    std::int64_t imageCounter = 0;      ///< cycles and snapshots since worker start
    int counterLimit = -1;              ///< [COMMON] max_image_count; no wrap when below 1
    std::uint64_t runSerial = 0;        ///< grows with every inspection run; tags MsgInspectDone
};
