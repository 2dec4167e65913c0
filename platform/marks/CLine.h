// The line mark: a segment with optional end marks.
#pragma once

#include "CIndicater.h"

/// -4085: a segment between two end points, with optional end marks (bit 1: point 0, bit 2:
/// point 1), in the body colour.
class CLine : public CIndicater {
public:
    CLine();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    int HitTest(__zk_point_f64_ point, double margin) const override;
    int GetHandleCount() const override { return 2; }
    __zk_point_f64_ GetHandlePos(int index) const override;
    void MoveHandle(int index, __zk_point_f64_ point) override;
    __zk_point_ GetEndPoint(int index) const { return index == 0 ? m_p0 : m_p1; }
    void SetEndPoint(int index, int x, int y);
    /// 3 both marks, 1 only point 0, 2 only point 1, any other value none.
    int GetEndMarks() const { return m_endMarks; }
    void SetEndMarks(int marks) { m_endMarks = (marks >= 0 && marks <= 3) ? marks : 0; }
    /// A horizontal line through the middle of the rectangle.
    void SetClientRect(int x, int y, int width, int height) override;

protected:
    CLine(const CLine&) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    void SaveGeometry(std::vector<double>* out) const override;
    void RestoreGeometry(const std::vector<double>& in, std::size_t* pos) override;
    void TranslateGeometry(double dx, double dy) override;
    void RotateGeometry(double cx, double cy, double angleDeg) override;
    void SyncRect();
    __zk_point_ m_p0{0, 0};
    __zk_point_ m_p1{100, 0};
    int m_endMarks = 0;
};
