// The matching caliber: a pattern frame with the search area it looks in, base of the matching tools.
#pragma once

#include "CAreaCal.h"
#include "CCaliber.h"

#include <memory>

/// A matching tool's own rectangle is its pattern frame; it carries a rectangular search area
/// (`GetArea`) that the frame lies in, which cuts the image the tool searches (`GetArea()->GetImage`)
/// and which the sight keeps inside the canvas. Both move, align and turn together. Thread: as `CUCObj`.
class CMatchCal : public CCaliber {
public:
    explicit CMatchCal(int subclassType);
    ~CMatchCal() override;

    /// The search area; never null, owned by the tool.
    CAreaCal* GetArea() const;
    int GetDisplayStyle() const { return m_displayStyle; }
    void SetDisplayStyle(int style) { m_displayStyle = style; }

    /// Lays the search area over the rectangle and centres a pattern frame of half its size in it.
    void SetClientRect(int x, int y, int width, int height) override;
    void BindDelegate(CDelegate* delegate) override;
    void Destroy(int flags) override;
    /// The frame and the area together.
    __zk_rect GetCurRect() const override;
    void Shot(ZkImage image) override;
    void Draw(ZkPainter& painter) const override;
    /// Handles 0..7 reshape the pattern frame, 8..15 the search area.
    int GetHandleCount() const override;
    __zk_point_f64_ GetHandlePos(int index) const override;
    void MoveHandle(int index, __zk_point_f64_ point) override;

protected:
    CMatchCal(const CMatchCal& other);
    int SerializeBody(ZkStream* stream, int read) override;
    _zk_dim_ DefaultSize() const override { return {200, 160}; }
    void SaveGeometry(std::vector<double>* out) const override;
    void RestoreGeometry(const std::vector<double>& in, std::size_t* pos) override;
    void TranslateGeometry(double dx, double dy) override;
    void RotateGeometry(double cx, double cy, double angleDeg) override;

private:
    class SearchArea;
    std::unique_ptr<SearchArea> m_area;
    int m_displayStyle = 3;
};
