// Every section and key of plorin.ini, with the defaults of each reader, the option pages' read
// defaults and their restore values. Readers and writers are named beside each key.
#pragma once

#include "ProfileKey.h"

#include <vector>

namespace ProfileKeys {

using K = ProfileValueKind;

inline constexpr const char* kCommon = "COMMON";
inline constexpr const char* kSight = "SIGHT";
inline constexpr const char* kAppearance = "APPEARANCE";
inline constexpr const char* kMvop = "MVOP";
inline constexpr const char* kIoModule = "IOMODULE";
inline constexpr const char* kSlaveComm = "SLAVECOMM";
inline constexpr const char* kToolWin = "TOOLWIN";
inline constexpr const char* kShowMenu = "SHOWMENU";
inline constexpr const char* kCameraFormat = "CAMERA%1";  ///< per device index; see CameraSection
inline constexpr const char* kUpdate = "UPDATE";

// [COMMON]: general page writes unless noted.
inline constexpr ProfileKey kSingleSightRun{kCommon, "single_sight_run", K::Flag, "1", "1", "1"};  // GetSingleSightRun
inline constexpr ProfileKey kCopySightWindowForLog{kCommon, "copy_sight_window_for_log", K::Flag, "0", "0", "0"};
inline constexpr ProfileKey kActivateStartupEvent{kCommon, "activate_startup_event", K::Flag, "0", "0", "0"};
inline constexpr ProfileKey kRemoveAllImageAsStart{kCommon, "remove_all_image_as_start", K::Flag, "1", "1", "1"};
inline constexpr ProfileKey kMaxImageSize{kCommon, "max_image_size", K::Real, "10.", "10.", "10.0", 128, 261};
/// GetMaxImageCount reads -1 (no wrap); the page reads and restores 27 and writes at most 27.
inline constexpr ProfileKey kMaxImageCount{kCommon, "max_image_count", K::Int, "-1", "27", "27"};
inline constexpr int kMaxImageCountLimit = 27;
/// GetSaveImageWhenInspect reads 1; the page reads and restores 0.
inline constexpr ProfileKey kSaveImageWhenInspect{kCommon, "save_image_when_inspect", K::Flag, "1", "0", "0"};
inline constexpr ProfileKey kSaveDefectImageOnly{kCommon, "save_defect_image_only", K::Flag, "1", "1", "1"};
/// GetLogImageFolder; the page writes it trimmed, empty as "logimg".
inline constexpr ProfileKey kLogImagePath{kCommon, "log_image_path", K::Text, "logimg", "logimg", "logimg", 261};
/// GetLogImageExtension reads 2 (png); the page restores 0 (jpg).
inline constexpr ProfileKey kLogImageFormat{kCommon, "log_image_format", K::Int, "2", "2", "0"};
/// Options command after OK, report pane.
inline constexpr ProfileKey kEnableAudioReminder{kCommon, "enable_audio_reminder", K::Flag, "0", "0", "0"};
/// Tool-window restore at start-up.
inline constexpr ProfileKey kSaveLogWinsPos{kCommon, "save_log_wins_pos", K::Flag, "0", "0", "0"};
/// Camera set-up (two readers).
inline constexpr ProfileKey kSaveCameraParams{kCommon, "save_camera_params", K::Flag, "0", "0", "0"};
/// Camera start and inspection worker through GetCommonProfileInt; restore leaves it.
inline constexpr ProfileKey kShowCurrentFrameOnly{kCommon, "show_current_frame_only", K::Flag, "0", "0", nullptr};
/// Device opening.
inline constexpr ProfileKey kAutoLoadTrvScript{kCommon, "auto_load_trv_script", K::Flag, "0", "0", "0"};
// Start-up values (LoadRunSettings); never written by the program.
inline constexpr ProfileKey kDevicePath{kCommon, "device_path", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kVersion{kCommon, "version", K::Text, "1.0", nullptr, nullptr, 256};
inline constexpr ProfileKey kAppName{kCommon, "appname", K::Text, "Velto", nullptr, nullptr, 256};
/// "0"/"1": start-up counts only the exact text "1" as set; the notice writes "%d".
inline constexpr ProfileKey kShowDouknow{kCommon, "show_douknow", K::Text, "1", nullptr, nullptr, 256};
/// The start-up notice's own read of the same key: empty default, 126 characters.
inline constexpr ProfileKey kShowDouknowNotice{kCommon, "show_douknow", K::Text, "", nullptr, nullptr, 126};
/// Manual-trigger prompt position, read and written by the prompt; -1: none kept.
inline constexpr ProfileKey kTriggerWinPosX{kCommon, "trigger_win_pos_x", K::Int, "-1"};
inline constexpr ProfileKey kTriggerWinPosY{kCommon, "trigger_win_pos_y", K::Int, "-1"};
// Kept over restarts: read by the tool-window restore, written by the main frame at shut-down.
inline constexpr ProfileKey kPreviousWorkMode{kCommon, "previous_work_mode", K::Int, "-1"};
inline constexpr ProfileKey kSubWorkMode{kCommon, "sub_work_mode", K::Int, "0"};
inline constexpr ProfileKey kInspectTaskType{kCommon, "inspect_task_type", K::Int, "0"};
inline constexpr ProfileKey kSightWinTileType{kCommon, "sight_win_tile_type", K::Int, "-1"};

// [SIGHT]: sight page writes.
inline constexpr ProfileKey kShowFrameInfo{kSight, "show_frame_info", K::Int, "0", "0", "0"};  // GetShowFrameInfo
/// LoadRunSettings and the Options command (TriggerType).
inline constexpr ProfileKey kTriggerType{kSight, "trigger_type", K::Int, "0", "0", "0"};
/// LoadRunSettings and the Options command (AutoTriggerFrequency).
inline constexpr ProfileKey kAutoTriggerFrequence{kSight, "auto_trigger_frequence", K::Int, "60", "60", "60"};
/// Video recording.
inline constexpr ProfileKey kMaxVideoRecordTime{kSight, "max_video_record_time", K::Real, "24.0", "24.0", "24.0", 123};
/// Video recording (two readers); a third reader defaults to 1.
inline constexpr ProfileKey kVideoFileDuration{kSight, "video_file_duration", K::Int, "55", "55", "55"};
inline constexpr ProfileKey kVideoFileDurationThirdReader{kSight, "video_file_duration", K::Int, "1"};
inline constexpr ProfileKey kVideoFileResolution{kSight, "video_file_resolution", K::Int, "0", "0", "0"};
/// Sight creation reads 15; the page reads and restores 22 and writes at most 100.
inline constexpr ProfileKey kRedMagicForce{kSight, "red_magic_force", K::Int, "15", "22", "22"};
inline constexpr ProfileKey kGreenMagicForce{kSight, "green_magic_force", K::Int, "15", "22", "22"};
inline constexpr ProfileKey kBlueMagicForce{kSight, "blue_magic_force", K::Int, "15", "22", "22"};
inline constexpr int kMagicForceLimit = 100;
inline constexpr ProfileKey kDynamicCreateElem2{kSight, "dynamic_create_elem2", K::Flag, "1", "1", "1"};
/// Sight creation reads 0; the page restores 1.
inline constexpr ProfileKey kDynamicCreateAnalyzeWin{kSight, "dynamic_create_analyze_win", K::Flag, "0", "0", "1"};
/// Sight creation reads 32 and 3; the page reads 68 for both; restore leaves both.
inline constexpr ProfileKey kMagnifierSize{kSight, "magnifier_size", K::Int, "32", "68", nullptr};
inline constexpr ProfileKey kMagnifierTimes{kSight, "magnifier_times", K::Int, "3", "68", nullptr};
/// Start-up sights read 0; the page restores 1.
inline constexpr ProfileKey kAutoCreateCameraSight{kSight, "auto_create_camera_sight", K::Flag, "0", "0", "1"};

// [APPEARANCE]: read by the sight frame and the child view, written by the appearance page.
inline constexpr ProfileKey kGridLineColor{kAppearance, "grid_line_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kGridLineRows{kAppearance, "grid_line_rows", K::Int, "0", "18", "18"};
inline constexpr ProfileKey kGridLineCols{kAppearance, "grid_line_cols", K::Int, "0", "24", "24"};
inline constexpr ProfileKey kRulerLineColor{kAppearance, "ruler_line_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kRulerSpaceX{kAppearance, "ruler_space_x", K::Int, "0", "8", "8"};
inline constexpr ProfileKey kRulerSpaceY{kAppearance, "ruler_space_y", K::Int, "0", "8", "8"};
inline constexpr ProfileKey kMeasurerLineColor{kAppearance, "measurer_line_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kAlignerLineColor{kAppearance, "aligner_line_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kDynamicRoiColor{kAppearance, "dynamic_roi_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kBlankFrameColor{kAppearance, "blank_frame_color", K::ColourIndex, "0", "0", "4"};
inline constexpr ProfileKey kLineGaugeColor{kAppearance, "line_gauge_color", K::ColourIndex, "0", "0", "5"};
inline constexpr ProfileKey kLineGaugeBorderType{kAppearance, "line_gauge_border_type", K::LineStyle, "0", "0", "0"};
inline constexpr ProfileKey kAreaGaugeColor{kAppearance, "area_gauge_color", K::ColourIndex, "0", "0", "5"};
inline constexpr ProfileKey kAreaGaugeBorderType{kAppearance, "area_gauge_border_type", K::LineStyle, "0", "0", "0"};
inline constexpr ProfileKey kAreaGaugeFillColor{kAppearance, "area_gauge_fill_color", K::ColourIndex, "0", "0", "6"};
inline constexpr ProfileKey kAreaGaugeFillType{kAppearance, "area_gauge_fill_type", K::FillStyle, "0", "0", "3"};
inline constexpr ProfileKey kAngleGaugeColor{kAppearance, "angle_gauge_color", K::ColourIndex, "0", "0", "5"};
inline constexpr ProfileKey kAngleGaugeBorderType{kAppearance, "angle_gauge_border_type", K::LineStyle, "0", "0", "0"};
inline constexpr ProfileKey kElem2TextColor{kAppearance, "elem2_text_color", K::ColourIndex, "0", "0", "6"};
/// The child view's two readers default to 16; the page reads 22.
inline constexpr ProfileKey kElem2TextSize{kAppearance, "elem2_text_size", K::Int, "16", "22", "16"};
inline constexpr ProfileKey kShowElem2Text{kAppearance, "show_elem2_text", K::Flag, "0", "0", "0"};
// Result display of the report pane; six of these keys spell "inspcect", and the file keeps both.
inline constexpr ProfileKey kInspectDisplayFontSize{kAppearance, "inspect_display_font_size", K::Int, "12", "12", "36"};
inline constexpr ProfileKey kInspectDisplayBackColor{kAppearance, "inspcect_display_back_color", K::ColourValue, "16777215", "16777215", "16777215"};
inline constexpr ProfileKey kInspectDisplayTextColor{kAppearance, "inspcect_display_text_color", K::ColourValue, "0", "0", "16711680"};
inline constexpr ProfileKey kInspectDisplayAlignHori{kAppearance, "inspcect_display_align_hori", K::Int, "256", "256", "512"};
inline constexpr ProfileKey kInspectDisplayAlignVert{kAppearance, "inspcect_display_align_vert", K::Int, "1", "1", "2"};
inline constexpr ProfileKey kInspectDisplayFontStyle{kAppearance, "inspcect_display_font_style", K::Int, "0", "0", "512"};
inline constexpr ProfileKey kInspectDisplayFontName{kAppearance, "inspcect_display_font_name", K::Text, "Arial", "Arial", "黑体", 125};

// [MVOP]: general page writes; the record page reads.
/// GetRecordFolder; the page writes it trimmed, empty as "records".
inline constexpr ProfileKey kRecordPath{kMvop, "record_path", K::Text, "records", "records", "records", 261};
inline constexpr ProfileKey kSaveRecord{kMvop, "save_record", K::Flag, "0", "0", "0"};
inline constexpr ProfileKey kOneFilePerRecord{kMvop, "one_file_per_record", K::Flag, "0", "0", "0"};

// [IOMODULE]: read by the device opening and trigger monitors, written by the device pages, whose
// restore values belong to the device pages themselves.
inline constexpr ProfileKey kCommDeviceType{kIoModule, "comm_device_type", K::Int, "0", "0"};
/// Also read by LoadRunSettings and the Options command.
inline constexpr ProfileKey kCommPortIndex{kIoModule, "comm_port_index", K::Int, "0", "0"};
inline constexpr ProfileKey kCommTimeout{kIoModule, "comm_timeout", K::Int, "500", "500"};
inline constexpr ProfileKey kCommPortRate{kIoModule, "comm_port_rate", K::Int, "9600", "9600"};
inline constexpr ProfileKey kCommParity{kIoModule, "comm_parity", K::Int, "0", "0"};
inline constexpr ProfileKey kCommDataBits{kIoModule, "comm_data_bits", K::Int, "8", "8"};
/// Two readers default to 1, a third to 0.
inline constexpr ProfileKey kCommStopBits{kIoModule, "comm_stop_bits", K::Int, "1", "1"};
inline constexpr ProfileKey kCommStopBitsThirdReader{kIoModule, "comm_stop_bits", K::Int, "0"};
inline constexpr ProfileKey kRemoteAddress{kIoModule, "remote_address", K::Int, "1", "1"};
/// Listen address of the TCP free slave: a fixed private-network address.
inline constexpr ProfileKey kNetAddr{kIoModule, "net_addr", K::Text, "192.168.1.10", "192.168.1.10", nullptr, 123, 65};
inline constexpr ProfileKey kNetPort{kIoModule, "net_port", K::Int, "1001", "1001"};
inline constexpr ProfileKey kTriggerAsFalling{kIoModule, "trigger_as_falling", K::Flag, "0", "0"};
inline constexpr ProfileKey kTrigMemType{kIoModule, "trig_memtype", K::Int, "1", "1"};
inline constexpr ProfileKey kTrigDataType{kIoModule, "trig_datatype", K::Int, "0", "0"};
inline constexpr ProfileKey kTrigMemAddr{kIoModule, "trig_memaddr", K::Int, "0", "0"};
/// Not on a page.
inline constexpr ProfileKey kTrigDataPos{kIoModule, "trig_datapos", K::Int, "-1"};
inline constexpr ProfileKey kCustScommTrigMemType{kIoModule, "cust_scomm_trig_memtype", K::Int, "1", "1"};
inline constexpr ProfileKey kCustScommTrigMemAddr{kIoModule, "cust_scomm_trig_memaddr", K::Int, "0", "0"};
inline constexpr ProfileKey kTrvTrigAddress{kIoModule, "trv_trig_address", K::Int, "5", "5"};
/// The motion-platform trigger monitor reads 100, the result output 300; the page reads 301 and
/// writes at most 1500.
inline constexpr ProfileKey kNotifyDuration{kIoModule, "notify_duration", K::Int, "100", "301"};
inline constexpr ProfileKey kNotifyDurationResultOutput{kIoModule, "notify_duration", K::Int, "300"};
inline constexpr int kNotifyDurationLimit = 1500;
inline constexpr ProfileKey kOutputResult{kIoModule, "output_result", K::Flag, "0", "0"};
inline constexpr ProfileKey kResultMemType{kIoModule, "result_memtype", K::Int, "1", "1"};
inline constexpr ProfileKey kResultDataType{kIoModule, "result_datatype", K::Int, "1", "0"};
inline constexpr ProfileKey kResultMemAddr{kIoModule, "result_memaddr", K::Int, "1", "0"};
inline constexpr ProfileKey kCustScommResultMemType{kIoModule, "cust_scomm_result_memtype", K::Int, "1", "1"};
inline constexpr ProfileKey kCustScommResultMemAddr{kIoModule, "cust_scomm_result_memaddr", K::Int, "1", "0"};

// [SLAVECOMM]: read by the two free-slave monitors, written by the free-slave page; texts of at
// most 128 characters.
inline constexpr ProfileKey kRequest{kSlaveComm, "request", K::Text, "", "", nullptr, 129, 129};
inline constexpr ProfileKey kResponse{kSlaveComm, "response", K::Text, "", "", nullptr, 129, 129};
/// 0 none, 1 CR, 2 LF, 3 CR LF.
inline constexpr ProfileKey kDelimiter{kSlaveComm, "delimiter", K::Int, "0", "0"};

// [TOOLWIN]: read when the tool windows are restored at start, written at shut-down.
inline constexpr ProfileKey kSightNavigatorVisible{kToolWin, "sight_navigator_visible", K::Flag, "1"};
inline constexpr ProfileKey kInspectPanelVisible{kToolWin, "inspect_panel_visible", K::Flag, "1"};
inline constexpr ProfileKey kOutputPanelVisible{kToolWin, "output_panel_visible", K::Flag, "1"};
inline constexpr ProfileKey kMvoperatorBarVisible{kToolWin, "mvoperator_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kMvlocaterBarVisible{kToolWin, "mvlocater_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kIndicaterBarVisible{kToolWin, "indicater_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kAppStatusBarVisible{kToolWin, "app_status_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kCommonToolBarVisible{kToolWin, "common_tool_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kPlayBarVisible{kToolWin, "play_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kControlEditBarVisible{kToolWin, "control_edit_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kSightViewBarVisible{kToolWin, "sight_view_bar_visible", K::Flag, "1"};
inline constexpr ProfileKey kEasyGaugeBarVisible{kToolWin, "easy_gauge_bar_visible", K::Flag, "1"};

// [SHOWMENU]: read once at start by the menu customisation, which defines the value format;
// never written.
inline constexpr ProfileKey kShowMenuHelp{kShowMenu, "help", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuWindow{kShowMenu, "window", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuAssistant{kShowMenu, "assistant", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuVisibility{kShowMenu, "visibility", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuCalibrate{kShowMenu, "calibrate", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuUctrl{kShowMenu, "uctrl", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuCamera{kShowMenu, "camera", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuMode{kShowMenu, "mode", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuEdition{kShowMenu, "edition", K::Text, "", nullptr, nullptr, 256};
inline constexpr ProfileKey kShowMenuFile{kShowMenu, "file", K::Text, "", nullptr, nullptr, 256};

// [CAMERA<n>] (CameraSection): read only when save_camera_params is set, written by the camera
// property dialog. width and height default to the camera's current size, held within its limits.
inline constexpr ProfileKey kCamRot90{kCameraFormat, "rot90", K::Flag, "0"};  // never written
inline constexpr ProfileKey kCamWidth{kCameraFormat, "width", K::Int, nullptr};
inline constexpr ProfileKey kCamHeight{kCameraFormat, "height", K::Int, nullptr};
inline constexpr ProfileKey kCamExposure{kCameraFormat, "exposure", K::Int, "0"};
inline constexpr ProfileKey kCamGain{kCameraFormat, "gain", K::Int, "0"};
inline constexpr ProfileKey kCamContrast{kCameraFormat, "contrast", K::Int, "0"};
inline constexpr ProfileKey kCamBright{kCameraFormat, "bright", K::Int, "0"};
inline constexpr ProfileKey kCamResoIdx{kCameraFormat, "reso_idx", K::Int, "0"};
inline constexpr ProfileKey kCamSuportRoi{kCameraFormat, "suport_roi", K::Int, nullptr};  // written only
inline constexpr ProfileKey kCamMultiReso{kCameraFormat, "multi_reso", K::Int, nullptr};  // written only

// [UPDATE]: read only by the update notice; never written.
inline constexpr ProfileKey kDownloadUrl{kUpdate, "download_url", K::Text, "https://www.example.com/download", nullptr, nullptr, 256};
inline constexpr ProfileKey kNewVersion{kUpdate, "new_version", K::Text, "", nullptr, nullptr, 256};
/// The online pages of the help menu and the About box, beside the download address.
inline constexpr const char* kOnlineManualUrl = "https://www.example.com/zol/tutorial/usermanual.html";
inline constexpr const char* kOnlineTutorialUrl = "https://www.example.com/velto/usermanual.htm";
inline constexpr const char* kOnlineSamplesUrl = "https://www.example.com/velto/examples.htm";
inline constexpr const char* kPdfReaderDownloadUrl = "https://www.example.com/velto/mupdf.rar";
inline constexpr const char* kHelpDownloadUrl = "https://www.example.com/velto/manual.pdf";
/// Release-note lines f1 to f10 ("f%d"), text, default empty.
inline constexpr ProfileKey kReleaseNoteLine{kUpdate, "f%1", K::Text, "", nullptr, nullptr, 256};

/// Every key once (the extra reader records and the patterns excluded), in file order of the
/// tables above.
const std::vector<const ProfileKey*>& AllProfileKeys();

}  // namespace ProfileKeys
