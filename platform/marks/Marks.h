// The marks (kinds -4095 to -4055): labels, pictures, lines, comments, shapes and position marks.
#pragma once

#include "CIndicater.h"

/// -4095: a cross-hair at a position, drawn in the body colour.
class CMark : public CIndicater {
public:
    CMark();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The marked position (the centre of the client rectangle).
    __zk_point_ GetCurPos() const;
    void SetCurPos(int x, int y);

protected:
    CMark(const CMark&) = default;
    _zk_dim_ DefaultSize() const override { return {30, 30}; }
};

/// -4094: a text (the caption) in the text colour at the client rectangle's top-left.
class CLabel : public CIndicater {
public:
    CLabel();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    __zk_rgba_ GetTextColor() const { return m_textColor; }
    void SetTextColor(__zk_rgba_ color) { m_textColor = color; }
    int GetFontSize() const { return m_fontSize; }
    /// Screen pixels, limited to 6..200.
    void SetFontSize(int pixels);

protected:
    explicit CLabel(int subclassType);
    CLabel(const CLabel&) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    _zk_dim_ DefaultSize() const override { return {120, 24}; }
    __zk_rgba_ m_textColor{255, 255, 0, 0};
    int m_fontSize = 16;
};

/// -4093: a picture stretched over the client rectangle. The picture owns a copy of its image.
class CPicture : public CIndicater {
public:
    CPicture();
    ~CPicture() override;
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    /// The picture's own image (null when none).
    ZkImage GetImage() const { return m_image; }
    /// Takes a copy of `image`; null or the picture's own image changes nothing. False without memory.
    bool SetImage(ZkImage image);

protected:
    CPicture(const CPicture& other);
    int SerializeBody(ZkStream* stream, int read) override;
    ZkImage m_image = nullptr;
};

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

/// -4084: the zero position: axes through the client rectangle's centre.
class CZeroPos : public CIndicater {
public:
    CZeroPos();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CZeroPos(const CZeroPos&) = default;
    _zk_dim_ DefaultSize() const override { return {60, 60}; }
};

/// -4083: a reference position: a circle with a cross at the client rectangle's centre.
class CReferPos : public CIndicater {
public:
    CReferPos();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CReferPos(const CReferPos&) = default;
    _zk_dim_ DefaultSize() const override { return {40, 40}; }
};

/// -4073: a text box: the caption in the text colour inside a border (line width, type and
/// border colour) filled with the body colour.
class CComment : public CLabel {
public:
    CComment();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;

protected:
    CComment(const CComment&) = default;
    _zk_dim_ DefaultSize() const override { return {160, 48}; }
};

/// Shape types of `CShapeEx`.
enum ZkShapeType : int { ZST_RECT = 0, ZST_ELLIPSE = 1, ZST_TRIANGLE = 2, ZST_DIAMOND = 3, ZST_CROSS = 4 };

/// -4055: a filled shape over the client rectangle.
class CShapeEx : public CIndicater {
public:
    CShapeEx();
    CUCObj* Clone(CDelegate* delegate) const override;
    void Draw(ZkPainter& painter) const override;
    int GetShapeType() const { return m_shapeType; }
    /// Unknown types draw a rectangle.
    void SetShapeType(int type) { m_shapeType = type; }
    /// Rebuilds the drawn outline after the type or rectangle changed; `flags` has no effect.
    void UpdateMask(int flags);

protected:
    CShapeEx(const CShapeEx&) = default;
    int SerializeBody(ZkStream* stream, int read) override;
    int m_shapeType = ZST_RECT;
    std::vector<__zk_point_f64_> m_outline;
};
