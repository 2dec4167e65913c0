// The marks: drawing, geometry and body streams of the eight mark kinds.
#include "Marks.h"
#include "CDiskHelper.h"
#include "ZkPainter.h"

#include <algorithm>
#include <cmath>

namespace {

// One helper serves both directions: reading fills *v, and writing stores *v.
int IoInt(ZkStream* s, int read, int* v) { return read ? CDiskHelper::Read(s, v) : CDiskHelper::Write(s, *v); }

// The four channels are packed into one int with red in the low byte and alpha in the high byte. A
// failed transfer leaves the colour unchanged.
int IoColor(ZkStream* s, int read, __zk_rgba_* c)
{
    int packed = c->red | c->green << 8 | c->blue << 16 | c->alpha << 24;
    if (!IoInt(s, read, &packed))
        return 0;
    if (read)
        *c = zkRgba(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, (packed >> 24) & 0xFF);
    return 1;
}

void Arrow(ZkPainter& painter, __zk_point_ tip, __zk_point_ from)
{
    // a is the direction from the tip back toward the other end. The two strokes at plus and minus
    // 0.4 radians around it form the head.
    const double a = std::atan2(double(from.y - tip.y), double(from.x - tip.x));
    // The head length is ten times painter.PixelSize().
    const double len = 10.0 * painter.PixelSize();
    for (double side : {-0.4, 0.4})
        painter.DrawLine(tip.x, tip.y, tip.x + len * std::cos(a + side), tip.y + len * std::sin(a + side));
}

}  // namespace

// --- CMark ---
CMark::CMark() : CIndicater(-4095) { m_bodyColor = {255, 0, 0, 0}; }
CUCObj* CMark::Clone(CDelegate* d) const { return FinishClone(new CMark(*this), d); }

// In this file the position is always the rectangle's centre.
__zk_point_ CMark::GetCurPos() const { return zkgGetCenterPoint(m_rect); }

void CMark::SetCurPos(int x, int y)
{
    const __zk_point_ c = GetCurPos();
    // Moves the mark so that its centre lands on (x, y).
    Move(x - c.x, y - c.y);
}

void CMark::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = GetCurPos();
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    // A full-width and a full-height line through the centre form the cross.
    painter.DrawLine(m_rect.left, c.y, m_rect.right, c.y);
    painter.DrawLine(c.x, m_rect.top, c.x, m_rect.bottom);
}

// --- CLabel ---
CLabel::CLabel() : CLabel(-4094) {}
// The constructor that takes a kind lets CComment pass its own kind; both start from a 120 by 24
// rectangle.
CLabel::CLabel(int subclassType) : CIndicater(subclassType) { m_rect = {0, 0, 120, 24}; }
CUCObj* CLabel::Clone(CDelegate* d) const { return FinishClone(new CLabel(*this), d); }
// Sizes are clamped to 6..200, so 4 becomes 6 and 500 becomes 200.
void CLabel::SetFontSize(int pixels) { m_fontSize = std::clamp(pixels, 6, 200); }

void CLabel::Draw(ZkPainter& painter) const
{
    // Only the caption is drawn, from the top-left corner, with no background or border.
    painter.DrawText(m_rect.left, m_rect.top, m_caption, m_textColor, m_fontSize, ZTA_TOPLEFT);
}

int CLabel::SerializeBody(ZkStream* stream, int read)
{
    // The order is base body, then text colour, then font size; reading and writing must follow
    // the same order.
    if (!CIndicater::SerializeBody(stream, read) || !IoColor(stream, read, &m_textColor) ||
        !IoInt(stream, read, &m_fontSize))
        return 0;
    // Clamping after a read brings an out-of-range stored size back into 6..200.
    m_fontSize = std::clamp(m_fontSize, 6, 200);
    return 1;
}

// --- CPicture ---
CPicture::CPicture() : CIndicater(-4093) {}
// The copy clones the image so that each picture frees only its own.
CPicture::CPicture(const CPicture& other) : CIndicater(other), m_image(zkCloneImage(other.m_image)) {}
CPicture::~CPicture() { zkDestroyImage(m_image); }
CUCObj* CPicture::Clone(CDelegate* d) const { return FinishClone(new CPicture(*this), d); }

bool CPicture::SetImage(ZkImage image)
{
    // Null, or the picture's own image, changes nothing and returns true. The clone is made before
    // the old image is freed, so a failure keeps the current one.
    if (!image || image == m_image)
        return true;
    ZkImage copy = zkCloneImage(image);
    if (!copy)
        return false;
    zkDestroyImage(m_image);
    m_image = copy;
    return true;
}

void CPicture::Draw(ZkPainter& painter) const
{
    if (m_image) {
        painter.DrawImage(m_image, m_rect);
        return;
    }
    painter.SetPen(m_borderColor, 1, ZLT_DOT);
    painter.SetBrush(m_bodyColor, false);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

int CPicture::SerializeBody(ZkStream* stream, int read)
{
    if (!CIndicater::SerializeBody(stream, read))
        return 0;
    // A 0 flag means no image data follows, and reading keeps m_image. On read, the new image
    // replaces the old one only after a successful decode.
    int has = m_image ? 1 : 0;
    if (!IoInt(stream, read, &has))
        return 0;
    if (!has)
        return 1;
    if (!read)
        return CDiskHelper::EncodeImage(stream, m_image, 13);
    ZkImage image = zkCreateImage(RIT_RGB, 1, 1);
    if (!image || !CDiskHelper::DecodeImage(stream, image)) {
        zkDestroyImage(image);
        return 0;
    }
    zkDestroyImage(m_image);
    m_image = image;
    return 1;
}

// --- CLine ---
CLine::CLine() : CIndicater(-4085)
{
    m_bodyColor = {255, 255, 0, 0};
    // Syncing here makes m_rect cover the default endpoints from the start.
    SyncRect();
}

CUCObj* CLine::Clone(CDelegate* d) const { return FinishClone(new CLine(*this), d); }

// m_rect always follows the endpoints: it is the rectangle they span, passed through
// zkgNormalizeRect.
void CLine::SyncRect() { m_rect = zkgNormalizeRect({m_p0.x, m_p0.y, m_p1.x, m_p1.y}); }

void CLine::SetClientRect(int x, int y, int width, int height)
{
    // The line becomes horizontal across the middle of the rectangle. A negative height counts as
    // 0 and the width is at least 1, so (10, 20, 100, 40) gives (10, 40) to (110, 40).
    const int my = y + std::max(height, 0) / 2;
    m_p0 = {x, my};
    m_p1 = {x + std::max(width, 1), my};
    SyncRect();
}

void CLine::SetEndPoint(int index, int x, int y)
{
    (index == 0 ? m_p0 : m_p1) = {x, y};
    SyncRect();
}

void CLine::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_bodyColor, m_lineWidth, m_lineType);
    painter.DrawLine(m_p0.x, m_p0.y, m_p1.x, m_p1.y);
    // The arrowheads are always solid, whatever line type the shaft uses.
    painter.SetPen(m_bodyColor, m_lineWidth, ZLT_SOLID);
    // Bit 1 puts a head at m_p0 and bit 2 puts one at m_p1; both bits give a head at each end.
    if (m_endMarks & 1)
        Arrow(painter, m_p0, m_p1);
    if (m_endMarks & 2)
        Arrow(painter, m_p1, m_p0);
}

// Returns 1 or 2 when p lies within margin of that endpoint's handle square, 0 when it is near the
// segment, and -1 otherwise. Handles are checked first, so they win over the line.
int CLine::HitTest(__zk_point_f64_ p, double margin) const
{
    for (int i = 0; i < 2; ++i) {
        const __zk_point_f64_ h = GetHandlePos(i);
        if (std::fabs(h.x - p.x) <= margin && std::fabs(h.y - p.y) <= margin)
            return i + 1;
    }
    const double lx = m_p1.x - m_p0.x, ly = m_p1.y - m_p0.y, len2 = lx * lx + ly * ly;
    // t projects p onto the segment and is clamped to its ends; a zero-length line uses m_p0. With
    // p0 (0, 0), p1 (10, 0) and p (15, 3), t clamps to 1 and the distance is hypot(5, 3), about
    // 5.83.
    const double t = len2 > 0 ? std::clamp(((p.x - m_p0.x) * lx + (p.y - m_p0.y) * ly) / len2, 0.0, 1.0) : 0.0;
    // The tolerance is never less than half the line width.
    return std::hypot(m_p0.x + t * lx - p.x, m_p0.y + t * ly - p.y) <= std::max(margin, m_lineWidth / 2.0) ? 0 : -1;
}

__zk_point_f64_ CLine::GetHandlePos(int index) const
{
    const __zk_point_ p = index == 0 ? m_p0 : m_p1;
    return {double(p.x), double(p.y)};
}

void CLine::MoveHandle(int index, __zk_point_f64_ point)
{
    // The handle position is rounded to the nearest whole pixel.
    SetEndPoint(index, static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

int CLine::SerializeBody(ZkStream* stream, int read)
{
    // The order is p0.x, p0.y, p1.x, p1.y, then the end-mark bits.
    if (!CIndicater::SerializeBody(stream, read) || !IoInt(stream, read, &m_p0.x) || !IoInt(stream, read, &m_p0.y) ||
        !IoInt(stream, read, &m_p1.x) || !IoInt(stream, read, &m_p1.y) || !IoInt(stream, read, &m_endMarks))
        return 0;
    SetEndMarks(m_endMarks);
    // Rebuilds m_rect from the endpoints that were just read or written.
    SyncRect();
    return 1;
}

void CLine::SaveGeometry(std::vector<double>* out) const
{
    // Appends four values; RestoreGeometry reads the same four in the same order.
    out->insert(out->end(), {double(m_p0.x), double(m_p0.y), double(m_p1.x), double(m_p1.y)});
}

void CLine::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    // Too few values leave both the line and *pos unchanged.
    if (in.size() < *pos + 4)
        return;
    // int() truncates toward zero here, unlike the rounding in the other geometry methods.
    m_p0 = {int(in[*pos]), int(in[*pos + 1])};
    m_p1 = {int(in[*pos + 2]), int(in[*pos + 3])};
    *pos += 4;
    SyncRect();
}

void CLine::TranslateGeometry(double dx, double dy)
{
    // The offset is rounded once and applied to both ends, so the line keeps its exact length.
    const int ix = static_cast<int>(std::lround(dx)), iy = static_cast<int>(std::lround(dy));
    m_p0 = {m_p0.x + ix, m_p0.y + iy};
    m_p1 = {m_p1.x + ix, m_p1.y + iy};
    SyncRect();
}

void CLine::RotateGeometry(double cx, double cy, double angleDeg)
{
    // Each endpoint is rotated about (cx, cy) and rounded. For example, (10, 0) about the origin
    // by 90 degrees becomes (0, 10).
    const double a = angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (__zk_point_* p : {&m_p0, &m_p1}) {
        const double x = p->x - cx, y = p->y - cy;
        *p = {static_cast<int>(std::lround(cx + x * c - y * s)), static_cast<int>(std::lround(cy + x * s + y * c))};
    }
    SyncRect();
}

// --- CZeroPos, CReferPos ---
CZeroPos::CZeroPos() : CIndicater(-4084) { m_borderColor = {0, 255, 255, 0}; }
CUCObj* CZeroPos::Clone(CDelegate* d) const { return FinishClone(new CZeroPos(*this), d); }

void CZeroPos::Draw(ZkPainter& painter) const
{
    // Draws the positive X and Y axes from the centre, each with a letter at its end, plus a
    // handle at the origin.
    const __zk_point_ c = zkgGetCenterPoint(m_rect);
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_SOLID);
    painter.DrawLine(c.x, c.y, m_rect.right, c.y);
    painter.DrawLine(c.x, c.y, c.x, m_rect.top);
    painter.DrawText(m_rect.right, c.y, "X", m_borderColor, 12, ZTA_TOPLEFT);
    painter.DrawText(c.x, m_rect.top, "Y", m_borderColor, 12, ZTA_BOTTOMLEFT);
    painter.DrawHandle(c.x, c.y, m_borderColor);
}

CReferPos::CReferPos() : CIndicater(-4083) { m_borderColor = {255, 0, 255, 0}; }
CUCObj* CReferPos::Clone(CDelegate* d) const { return FinishClone(new CReferPos(*this), d); }

void CReferPos::Draw(ZkPainter& painter) const
{
    const __zk_point_ c = zkgGetCenterPoint(m_rect);
    // Half the smaller side keeps the circle and its cross inside the rectangle.
    const double r = std::min(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top) / 2.0;
    painter.SetPen(m_borderColor, m_lineWidth, ZLT_SOLID);
    painter.SetBrush(m_bodyColor, false);
    painter.DrawEllipse(c.x, c.y, r, r, 0.0);
    painter.DrawLine(c.x - r, c.y, c.x + r, c.y);
    painter.DrawLine(c.x, c.y - r, c.x, c.y + r);
}

// --- CComment ---
CComment::CComment() : CLabel(-4073)
{
    // Overrides the 120 by 24 rectangle that CLabel sets.
    m_rect = {0, 0, 160, 48};
    m_bodyColor = {255, 255, 225, 0};
    m_borderColor = {0, 0, 0, 0};
    m_textColor = {0, 0, 0, 0};
    m_fontSize = 14;
    m_style = 0;
}

CUCObj* CComment::Clone(CDelegate* d) const { return FinishClone(new CComment(*this), d); }

void CComment::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    // Unlike CLabel, the comment fills its rectangle and draws a border before the text.
    painter.SetBrush(FillColor(), true);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    // The text is inset four PixelSize units from the top-left corner.
    const double pad = 4.0 * painter.PixelSize();
    painter.DrawText(m_rect.left + pad, m_rect.top + pad, m_caption, m_textColor, m_fontSize, ZTA_TOPLEFT);
}

// --- CShapeEx ---
CShapeEx::CShapeEx() : CIndicater(-4055)
{
    m_bodyColor = {0, 128, 255, 128};
    // Builds the outline for the first rectangle and type.
    UpdateMask(0);
}

CUCObj* CShapeEx::Clone(CDelegate* d) const { return FinishClone(new CShapeEx(*this), d); }

namespace {

// Returns the corners of a closed polyline for the type. Unknown types, like ZST_RECT, give the
// four corners.
std::vector<__zk_point_f64_> ShapeOutline(const __zk_rect& rect, int type)
{
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const double mx = (l + r) / 2.0, my = (t + b) / 2.0;
    switch (type) {
    case ZST_TRIANGLE: return {{mx, t}, {r, b}, {l, b}};
    case ZST_DIAMOND: return {{mx, t}, {r, my}, {mx, b}, {l, my}};
    case ZST_CROSS: {
        // Each arm is a third of the width or height thick, since w and h are a sixth on each side
        // of the middle.
        const double w = (r - l) / 6.0, h = (b - t) / 6.0;
        return {{mx - w, t}, {mx + w, t}, {mx + w, my - h}, {r, my - h}, {r, my + h}, {mx + w, my + h},
                {mx + w, b}, {mx - w, b}, {mx - w, my + h}, {l, my + h}, {l, my - h}, {mx - w, my - h}};
    }
    default: return {{l, t}, {r, t}, {r, b}, {l, b}};
    }
}

}  // namespace

// The flags are ignored.
void CShapeEx::UpdateMask(int /*flags*/) { m_outline = ShapeOutline(m_rect, m_shapeType); }

void CShapeEx::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(FillColor(), true);
    // The ellipse is drawn straight from the rectangle and never uses an outline.
    if (m_shapeType == ZST_ELLIPSE) {
        painter.DrawEllipse((m_rect.left + m_rect.right) / 2.0, (m_rect.top + m_rect.bottom) / 2.0,
                            (m_rect.right - m_rect.left) / 2.0, (m_rect.bottom - m_rect.top) / 2.0, 0.0);
        return;
    }
    // drawn from the current rectangle, so a moved or resized shape never shows a stale outline
    painter.DrawPolyline(ShapeOutline(m_rect, m_shapeType), true);
}

int CShapeEx::SerializeBody(ZkStream* stream, int read)
{
    if (!CIndicater::SerializeBody(stream, read) || !IoInt(stream, read, &m_shapeType))
        return 0;
    // Keeps m_outline in step with the type that was just streamed.
    UpdateMask(0);
    return 1;
}
