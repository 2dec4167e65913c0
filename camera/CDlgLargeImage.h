// The large-image dialog "超大图像处理": how an image larger than the sight is put into it.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

/// Modal; after it was accepted `m_handling` is 0 crop, 1 scale to fit, 2 a new virtual sight, and
/// `m_rotation` 0 none, 1 a quarter turn left, 2 a quarter turn right. Both 0 at construction.
/// Thread: GUI.
class CDlgLargeImage : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLargeImage(QWidget* parent = nullptr);
    ~CDlgLargeImage() override;

    int m_handling = 0;
    int m_rotation = 0;

    /// Sets the controls (as the user would) before OnOK.
    void Choose(int handling, int rotation);
    void OnOK();

private:
    QButtonGroup* m_handlings = nullptr;
    QComboBox* m_rotations = nullptr;
};
