// One-key getters of the settings the run control reads when a run starts.
#pragma once

class QString;

/// Each builds the file path anew, reads one key with its run-time default and returns; none
/// caches. Thread: any.
int GetSingleSightRun();          ///< [COMMON] single_sight_run, 1
int GetCopySightWindowForLog();   ///< [COMMON] copy_sight_window_for_log, 0
int GetShowFrameInfo();           ///< [SIGHT] show_frame_info, 0
int GetCommonProfileInt(const QString& key, int defaultValue);  ///< [COMMON] any key
int GetActivateStartupEvent();    ///< [COMMON] activate_startup_event, 0
int GetRemoveAllImageAtStart();   ///< [COMMON] remove_all_image_as_start, 1
double GetMaxImageSize();         ///< [COMMON] max_image_size, "10.", in units of 10^9 bytes
int GetMaxImageCount();           ///< [COMMON] max_image_count, -1 (below 1: no wrap)
int GetSaveImageWhenInspect();    ///< [COMMON] save_image_when_inspect, 1
int GetSaveDefectImageOnly();     ///< [COMMON] save_defect_image_only, 1; 1 when not 0, else 0
