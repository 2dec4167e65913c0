// The camera property dialog's logic without widgets: parameter-file rows, grid rows and apply rules.
#pragma once

#include "CameraBridge.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

/// One row of a module's parameter file ("name;description;type;options;access;").
struct CamParam {
    QString name;
    QString description;
    int type = 0;     ///< 0 list (E), 1 boolean (B), 2 number (N), 4 text (T)
    QString options;  ///< comma-terminated items of a list row
    int access = 1;   ///< 1 read, 2 write, 3 both
};

int ParseParamType(const QString& letter);      ///< E 0, B 1, N 2, T 4 (any case), otherwise -1
int ParseParamAccess(const QString& letters);   ///< "W" 2, "RW"/"WR" 3, anything else 1
/// The items of a comma-terminated list: text after the last comma is no item; the list ends at
/// the first empty item. Items are trimmed.
QStringList ParamListItems(const QString& list);
int ParamListIndexOf(const QString& item, const QString& list);  ///< -1 when absent (case-sensitive)
/// The item at `index`, or the last item for an index out of range; "" without items.
QString ParamListItemAt(const QString& list, int index);
/// The item whose text is "%d" of `number`, or the last item; "" without items.
QString ParamListItemMatching(const QString& list, int number);
/// A parameter-file line as a row: five ";"-ended non-empty trimmed fields and a known type.
std::optional<CamParam> ParseParamLine(const QString& line);

/// A row as the grid shows it.
struct CamParamRow {
    CamParam param;
    QString value;        ///< the shown text
    QStringList choices;  ///< the offered items (boolean and list rows)
    bool editable = true; ///< free editing of the text
};

/// A common parameter on a trackbar.
struct CamSlider {
    QString key;   ///< "exposure", "bright", "contrast", "gain"
    bool enabled = false;
    int min = 0, max = 0, value = 0;
};

/// The parameters of one sight's camera. Every change goes to the camera at once; a change of the
/// frame format calls `setupChanged`. Thread: GUI.
class CameraPropertyModel {
public:
    /// `sightRunning` tells whether the dialog's sight acquires (format changes are refused then).
    CameraPropertyModel(ZcbCamera camera, QString module, QString paramFile, int deviceIndex,
                        std::function<bool()> sightRunning, std::function<void()> setupChanged);

    /// Reads the file again: the common part refreshes the trackbars, the list part replaces the
    /// grid rows. A missing file loads nothing.
    void Load(bool common, bool list);
    const std::vector<CamParamRow>& Rows() const { return m_rows; }
    const std::vector<CamSlider>& Sliders() const { return m_sliders; }
    const CamSlider* Slider(const QString& key) const;

    /// A trackbar moved: writes the value; false when the camera refused (the slider then holds
    /// the camera's value again).
    bool SetCommon(const QString& key, int value);
    /// A grid row edited: applies the text by the rules of its row and returns the text the row
    /// shows afterwards (the camera's value again for a refused write).
    QString ApplyRow(const QString& name, const QString& text);

    /// Writes [CAMERA<device>] when save_camera_params is set, the device is 0 or 1 and the
    /// module is physical.
    void SaveCameraParams() const;

private:
    void AddRow(const CamParam& param);
    CamParamRow* FindRow(const QString& name);
    std::optional<int> Read(const QString& key) const;
    QString ResolutionText(int index) const;
    QString RowText(const CamParam& param, int value) const;
    void SetupSlider(const QString& key);

    ZcbCamera m_camera;
    QString m_module;
    QString m_paramFile;
    int m_deviceIndex;
    std::function<bool()> m_sightRunning;
    std::function<void()> m_setupChanged;
    std::vector<CamParamRow> m_rows;
    std::vector<CamSlider> m_sliders;
};
