// The run globals read from plorin.ini at start-up and again after the Options dialog.
#pragma once

/// [COMMON] device_path (DevicePath = AppFolder + "/" + value when not empty, else unchanged),
/// version, appname, show_douknow (a present non-empty value sets ShowStartupNotice to
/// value == "1"; an empty one leaves it), [SIGHT] trigger_type and auto_trigger_frequence. The
/// serial keys [IOMODULE] comm_port_index and comm_timeout are read by the device opening at each
/// run start. Thread: GUI.
void LoadRunSettings();
/// The trigger keys again (after the Options dialog's OK). Thread: GUI, no run active.
void ReloadRunSettingsAfterOptions();
