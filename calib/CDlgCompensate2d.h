// "检测图像补正": the sight's position compensation: mode, locating tools, tools to move.
#pragma once

#include <QDialog>

class CSightView;
class QCheckBox;
class QComboBox;
class QListWidget;

/// Set `m_pSight` (borrowed, with a frame) before running it. OK learns the reference on a copy
/// of the current frame and stores the set-up in the sight's compensation record; a failure
/// shows its message and "补正参数不合要求" and keeps the dialog open. Cancel changes nothing.
/// Thread: GUI.
class CDlgCompensate2d : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCompensate2d(QWidget* parent = nullptr);

    void OnInitDialog();
    void OnModeChanged();
    void OnAddTool();
    void OnAddAllTools();
    void OnRemoveTool();
    void OnRemoveAllTools();
    void OnConfirm();

    CSightView* m_pSight = nullptr;

    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* Mark1Combo() const { return m_mark1; }
    QComboBox* Mark2Combo() const { return m_mark2; }
    QCheckBox* NoRotationBox() const { return m_noRotation; }
    QCheckBox* AlignImageBox() const { return m_alignImage; }
    QListWidget* AvailableList() const { return m_available; }
    QListWidget* MovingList() const { return m_moving; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillMarkCombos();
    void FillToolCombo();
    void FillToolLists();
    bool IsSightTool(const QString& name) const;
    void MoveItems(QListWidget* from, QListWidget* to, bool all, bool onlySightTools);

    QComboBox* m_mode = nullptr;
    QComboBox* m_mark1 = nullptr;
    QComboBox* m_mark2 = nullptr;
    QCheckBox* m_noRotation = nullptr;
    QCheckBox* m_alignImage = nullptr;
    QListWidget* m_available = nullptr;
    QListWidget* m_moving = nullptr;
    QList<QWidget*> m_modeDependent;
    bool m_initialised = false;
};
