// "目标物体提取": the objects of a frame by one of five segmentation methods, and a picked one's measures.
#pragma once

#include "SegmentObjects.h"

#include <QDialog>

#include <memory>

class CCanvasWidget;
class CSegObjView;
class CWindowDelegate;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;

/// Set `m_pImage` (the frame copy, borrowed and refreshed in place by "刷新") and `m_pSource`
/// (the sight's view, borrowed; may be null) before running it. Thread: GUI.
class CDlgSegObject : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSegObject(QWidget* parent = nullptr);
    ~CDlgSegObject() override;

    void OnInitDialog();
    void Resegment();
    void OnRefresh();
    void OnList();
    /// Lists the measures of object `index` (an index of the last segmentation; a stale one is ignored).
    void ShowObject(int index);

    ZkImage m_pImage = nullptr;
    CWindowDelegate* m_pSource = nullptr;

    QComboBox* MethodCombo() const { return m_method; }
    QSlider* LowerSlider() const { return m_lower; }
    QSlider* UpperSlider() const { return m_upper; }
    QSlider* AreaSlider() const { return m_minArea; }
    QString StatusText() const;
    QListWidget* MeasureList() const { return m_list; }
    CSegObjView* View() const { return m_view.get(); }
    const SegResult& Result() const { return m_result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RebuildBoxes();

    std::unique_ptr<CSegObjView> m_view;
    CCanvasWidget* m_canvas = nullptr;
    SegResult m_result;
    QComboBox* m_method = nullptr;
    QSlider* m_lower = nullptr;
    QSlider* m_upper = nullptr;
    QSlider* m_minArea = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_list = nullptr;
    QCheckBox* m_actual = nullptr;
    QCheckBox* m_move = nullptr;
    bool m_initialised = false;
};
