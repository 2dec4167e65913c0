// The camera property dialog "相机参数": common parameters on trackbars and every listed parameter in a grid.
#pragma once

#include "CameraPropertyModel.h"

#include <QDialog>

#include <memory>

class CChildFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;

/// Modal dialog over one sight's camera. Every change goes to the camera at once; a format change
/// posts MsgCameraSetupChanged to the dialog's own sight. Closing it saves [CAMERA<device>] (see
/// CameraPropertyModel::SaveCameraParams). For the image-folder and video-file modules button
/// "图像源" picks a new source, which the caller reads from `m_imageSource` after the dialog was
/// accepted. Thread: GUI.
class CDlgCameraProperty : public QDialog {
    Q_OBJECT
public:
    CDlgCameraProperty(CChildFrame* sight, ZcbCamera camera, const QString& module, const QString& paramFile,
                       int deviceIndex, QWidget* parent = nullptr);
    ~CDlgCameraProperty() override;

    QString m_imageSource;

    CameraPropertyModel& Model() { return *m_model; }
    /// 1009: common parameters or the parameter list.
    void OnToggleList();
    bool IsListMode() const { return m_listMode; }
    /// 1011: the module's own window (none here) or, for Mockgrab and Reelgrab, the source chooser.
    void OnOptionWindow();
    /// 1013: one white balance after a confirmation.
    void OnWhiteBalance();
    QTreeWidget* Grid() const { return m_grid; }
    QSlider* Trackbar(int index) const { return m_sliders[index]; }
    QPushButton* OptionButton() const { return m_optionButton; }
    QPushButton* BalanceButton() const { return m_balanceButton; }
    /// Applies a grid row as an edit would; the row then shows the returned text.
    QString EditRow(const QString& name, const QString& text);

private:
    void FillGrid();
    void ShowSliders();
    void ApplySlider(int index);
    void ShowMode();
    QTreeWidgetItem* FindItem(const QString& name) const;

    CChildFrame* m_sight;
    ZcbCamera m_camera;
    QString m_module;
    std::unique_ptr<CameraPropertyModel> m_model;
    bool m_listMode = false;
    QSlider* m_sliders[4] = {};
    QLineEdit* m_edits[4] = {};
    QLabel* m_labels[4] = {};
    QLabel* m_unitLabel = nullptr;
    QTreeWidget* m_grid = nullptr;
    QPushButton* m_listButton = nullptr;
    QPushButton* m_optionButton = nullptr;
    QPushButton* m_balanceButton = nullptr;
    bool m_filling = false;
};
