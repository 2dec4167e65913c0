// What the add-camera dialog lists and returns: module rows, device lines, the vendor rewrite of profile.cam.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

/// The dialog's result: camera kind (0 physical, 1 virtual, 2 smart), module and source text, as
/// CQuelmarkApp::CreateCameraSight takes them.
struct AddCameraChoice {
    int kind = 0;
    QString module;
    QString source;
};

/// The kinds of the virtual combo (item data) and the vendor codes of the vendor dialog.
enum class VirtualKind { ImageFolder = 0, VideoFile = 1 };

/// A device description "key=value,key=value" as the values joined by ", " (see the dialog's rule:
/// items are cut at commas after the first character, each keeps its part after "=").
QString FormatDeviceString(const QString& description);

/// One row of the module combo: profile.cam field 1 (kept with the item) and field 3 (shown).
struct ModuleListRow {
    int index = 0;
    QString text;
};
/// The module combo's rows: each line trimmed; comments, empty lines and lines without three
/// ";"-ended non-empty fields skipped. A missing file gives none. Thread: any.
std::vector<ModuleListRow> ReadModuleList(const QString& profilePath);

/// The device lines of a module in enumeration mode: "module:n" (n from 1) for each device whose
/// description can be read, an empty line otherwise. A module that cannot be created gives none.
QStringList ListModuleDevices(const QString& module);
/// The smart cameras: each device's formatted description, or "Smartgrab:n" when it cannot be read.
QStringList ListSmartCameras();

/// The vendor dialog's table: code, module and item text (UTF-8).
struct CameraVendorRow {
    int code;
    const char* module;
    const char* text;
};
const std::vector<CameraVendorRow>& CameraVendorTable();
/// The module of a vendor code: 0 Capgrab, 1 Filtergrab, 2 Gigegrab, 3 Netgrab, any other Filtergrab.
QString VendorModuleName(int code);

/// The bytes of profile.cam (GBK, CR LF) for the chosen modules in order: the seven header lines,
/// then "n;" and each module's fixed text (modules without one are left out).
QByteArray VendorProfileBytes(const QStringList& modules);
/// Replaces profile.cam with VendorProfileBytes atomically; false (file untouched) on failure.
bool WriteVendorProfile(const QString& profilePath, const QStringList& modules);
