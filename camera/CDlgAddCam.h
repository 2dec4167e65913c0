// The add-camera dialog "添加相机": a physical, virtual or smart camera for a new sight.
#pragma once

#include "AddCameraModel.h"
#include "IpCamRegister.h"

#include <QDialog>

class CFileShellTreeCtrl;
class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

/// Modal dialog; the caller reads `m_module`, `m_source` and GetCameraKind() after it was
/// accepted. It keeps the IP-camera register from construction to destruction and writes it back
/// at destruction (also after Cancel) when it changed. Thread: GUI.
class CDlgAddCam : public QDialog {
    Q_OBJECT
public:
    /// `newSight` gives the caption "新建视场" (the New commands), otherwise "添加相机".
    explicit CDlgAddCam(QWidget* parent = nullptr, bool newSight = false);
    ~CDlgAddCam() override;

    int GetCameraKind() const { return m_kind; }
    AddCameraChoice Choice() const { return {m_kind, m_module, m_source}; }

    QString m_source;
    QString m_module;
    bool m_newSight = false;

    // The handlers, public so the tests drive the dialog as a user does.
    void SetCameraKind(int kind);
    void OnCameraKindChanged();
    void OnVendorChanged();
    void OnTreeSelChanged();
    /// OK: accepts when the choice is complete, otherwise stays open.
    void OnOK();
    /// "+": the IP-camera options dialog, then AddIpCamera.
    void OnAddIpCamera();
    /// Adds one register record and its list line; "已经达到最大数量！" when the register is full.
    bool AddIpCamera(const QString& description, const QString& link);
    /// "-": removes the chosen IP camera.
    void OnRemoveIpCamera();
    /// "相机厂商": the vendor dialog, then RewriteModuleList.
    void OnCameraVendor();
    /// Rewrites profile.cam for the chosen modules and refills the combo and the list.
    void RewriteModuleList(const QStringList& modules);

    QComboBox* Combo() const { return m_combo; }
    QListWidget* List() const { return m_list; }
    CFileShellTreeCtrl* Tree() const { return m_tree; }
    const IpCamRegister& Register() const { return m_register; }

private:
    void FillModuleList();
    QString ChosenModule() const;
    void ShowIpButtons(bool show);

    int m_kind = 0;
    IpCamRegister m_register;
    QButtonGroup* m_kinds = nullptr;
    QComboBox* m_combo = nullptr;
    QLabel* m_comboLabel = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListWidget* m_list = nullptr;
    CFileShellTreeCtrl* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_vendor = nullptr;
};
