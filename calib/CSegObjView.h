// The image view of the segmented-object dialog: the frame with each object's turned box.
#pragma once

#include "CRealView.h"

#include <functional>
#include <vector>

/// Boxes are in work-image pixels and drawn scaled by 2^level. While editing is locked a left drag
/// pans; otherwise a double click picks the first box that holds the point and reports its index.
/// Thread: UI.
class CSegObjView : public CRealView {
public:
    int MsgProc(const ZkInputEvent& event, int* result) override;
    void Render(ZkPainter& painter) override;
    void Refresh(int type) override;

    double GetScale() const { return double(1 << m_level); }
    void SetLevel(int level) { m_level = level; }
    int GetLevel() const { return m_level; }
    void AddBox(const __zk_box_2d_& box) { m_boxes.push_back(box); }
    void ClearBoxes() { m_boxes.clear(); }
    const std::vector<__zk_box_2d_>& Boxes() const { return m_boxes; }
    /// Called with the picked box's index.
    void SetPickNotify(std::function<void(int)> notify) { m_notify = std::move(notify); }
    /// The index of the first box holding the canvas point, or -1.
    int BoxAt(double x, double y) const;

private:
    int m_level = 0;
    std::vector<__zk_box_2d_> m_boxes;
    std::function<void(int)> m_notify;
    __zk_rgba_ m_pen{255, 0, 0, 0};
    int m_lastX = 0, m_lastY = 0;
};
