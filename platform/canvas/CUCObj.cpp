// The canvas object base: common attributes, body stream, alignment and default geometry.
#include "CUCObj.h"
#include "BodyReadRules.h"
#include "CDelegate.h"
#include "CDiskHelper.h"
#include "StreamLimits.h"
#include "ZkPainter.h"
#include "ZkParamInfo.h"
#include "ZkReadings.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Each step runs only while *ok holds, so the first failed read or write skips every later field
// and the caller checks once at the end.
void Io(ZkStream* s, int read, int* v, bool* ok)
{
    if (*ok)
        *ok = read ? CDiskHelper::Read(s, v) != 0 : CDiskHelper::Write(s, *v) != 0;
}

void IoColor(ZkStream* s, int read, __zk_rgba_* c, bool* ok)
{
    // The stream puts red in the low byte and alpha in the high byte, unlike the dialog's
    // 0xRRGGBB. Red 0x12, green 0x34, blue 0x56 and alpha 0 are stored as 0x563412.
    int packed = c->red | c->green << 8 | c->blue << 16 | c->alpha << 24;
    Io(s, read, &packed, ok);
    if (*ok && read)
        *c = zkRgba(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, (packed >> 24) & 0xFF);
}

void IoText(ZkStream* s, int read, std::string* t, std::size_t max, bool* ok)
{
    // The same byte limit bounds both writing and reading.
    if (*ok)
        *ok = read ? CDiskHelper::Read(s, t, max) != 0 : CDiskHelper::Write(s, *t, max) != 0;
}

__zk_point_f64_ RotatePoint(double x, double y, double cx, double cy, double angleDeg)
{
    const double a = angleDeg * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Plain rotation about (cx, cy): (1, 0) turned 90 degrees about the origin lands at about (0,
    // 1).
    return {cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c};
}

}  // namespace

CUCObj::CUCObj(int subclassType) : m_subclassType(subclassType) {}

bool CUCObj::SetName(const std::string& name)
{
    // IoText reads back at most kMaxObjectNameBytes, so a longer name is refused here instead of
    // failing a later read.
    if (name.size() > kMaxObjectNameBytes)
        return false;
    m_name = name;
    return true;
}

bool CUCObj::SetCaption(const std::string& caption)
{
    if (caption.size() > kMaxCaptionBytes)
        return false;
    m_caption = caption;
    return true;
}

CUCObj::CUCObj(const CUCObj& other) = default;

CUCObj::~CUCObj()
{
    if (m_delegate) {
        m_delegate->ForgetUC(this);
        m_delegate->DetachObject(this);
    }
}

// The defaulted copy constructor copies the source's delegate and shot. Clearing m_delegate first
// keeps BindDelegate from detaching the copy from the source's delegate, or from returning early
// when both delegates are the same. The qualified call runs the base version whatever a subclass
// overrides.
CUCObj* CUCObj::FinishClone(CUCObj* copy, CDelegate* delegate)
{
    copy->m_delegate = nullptr;  // the copy was never registered with the source's delegate
    copy->m_shot = nullptr;
    copy->m_selectState = ZSS_NONE;
    copy->CUCObj::BindDelegate(delegate);
    return copy;
}

int CUCObj::Create(CDelegate* delegate, const char* name, int width, int height)
{
    BindDelegate(delegate);
    if (name && *name)
        SetName(name);
    // Either side below 1 takes DefaultSize, so (0, 50) gives a 100 by 80 rectangle at the origin
    // in the base class. A null or empty name keeps the current name.
    const _zk_dim_ size = width >= 1 && height >= 1 ? _zk_dim_{width, height} : DefaultSize();
    SetClientRect(0, 0, size.width, size.height);
    m_created = true;
    return 1;
}

void CUCObj::Destroy(int /*flags*/)
{
    // Clears the borrowed image and the created flag; settings and the delegate binding stay.
    m_shot = nullptr;
    m_created = false;
}

void CUCObj::SerializeCommon(ZkStream* s, int read, bool* ok)
{
    const auto fields = [this] {
        return std::tie(m_name, m_caption, m_rect, m_angle, m_visible, m_lineWidth, m_lineType, m_borderColor,
                        m_bodyColor, m_transparence, m_style);
    };
    // Snapshot of every field read below. fields() ties references to the same eleven members, so
    // one assignment puts them all back.
    const auto before = std::make_tuple(m_name, m_caption, m_rect, m_angle, m_visible, m_lineWidth, m_lineType,
                                        m_borderColor, m_bodyColor, m_transparence, m_style);
    IoText(s, read, &m_name, kMaxObjectNameBytes, ok);
    IoText(s, read, &m_caption, kMaxCaptionBytes, ok);
    Io(s, read, &m_rect.left, ok);
    Io(s, read, &m_rect.top, ok);
    Io(s, read, &m_rect.right, ok);
    Io(s, read, &m_rect.bottom, ok);
    if (*ok)
        *ok = read ? BodyReadRules::ReadFinite(s, &m_angle) != 0 : CDiskHelper::Write(s, m_angle) != 0;
    // The flag travels as an int and is applied only once the whole common part has been read.
    int visible = m_visible ? 1 : 0;
    Io(s, read, &visible, ok);
    Io(s, read, &m_lineWidth, ok);
    Io(s, read, &m_lineType, ok);
    IoColor(s, read, &m_borderColor, ok);
    IoColor(s, read, &m_bodyColor, ok);
    Io(s, read, &m_transparence, ok);
    Io(s, read, &m_style, ok);
    if (*ok && read && !BodyReadRules::IsCoordinateRect(m_rect))
        *ok = false;  // a rectangle's edges and their differences must stay computable
    if (*ok && read) {
        m_visible = visible != 0;
        m_rect = zkgNormalizeRect(m_rect);
        // Clamped to the same ranges SetLineWidth and SetTransparence enforce.
        m_lineWidth = std::clamp(m_lineWidth, 1, 64);
        m_transparence = std::clamp(m_transparence, 0, 255);
    }
    if (read && !*ok)
        fields() = before;  // a refused body leaves the object as it was
}

int CUCObj::Serialize(ZkStream* stream, int read)
{
    // The kind is the tag, so negative kinds such as -1 and -2 are written as their unsigned
    // values.
    const auto tag = static_cast<unsigned>(m_subclassType);
    if (!(read ? CDiskHelper::BEGIN_OBJ_IN(stream, tag) : CDiskHelper::BEGIN_OBJ_OUT(stream, tag)))
        return 0;
    bool ok = true;
    SerializeCommon(stream, read, &ok);
    // If the body fails, 0 comes back with the common fields already replaced.
    if (!ok || !SerializeBody(stream, read))
        return 0;
    // A read object counts as created and drops any saved unaligned geometry, which described the
    // shape it replaced.
    if (read) {
        m_created = true;
        m_aligned = false;
        m_unaligned.clear();
    }
    return read ? CDiskHelper::END_OBJ_IN(stream, tag) : CDiskHelper::END_OBJ_OUT(stream, tag);
}

int CUCObj::SerializeBody(ZkStream*, int) { return 1; }

void CUCObj::BindDelegate(CDelegate* delegate)
{
    // Binding the same delegate again does nothing, so it is not attached twice. Otherwise the old
    // delegate lets go before the new one takes the object.
    if (delegate == m_delegate)
        return;
    if (m_delegate)
        m_delegate->DetachObject(this);
    m_delegate = delegate;
    if (m_delegate)
        m_delegate->AttachObject(this);
}

void CUCObj::SetClientRect(int x, int y, int width, int height)
{
    // Negative sizes become 0: (10, 20, -5, 30) gives {10, 20, 10, 50}.
    m_rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

__zk_rect CUCObj::GetClientRect() const { return m_rect; }
void CUCObj::SetVisible(int visible) { m_visible = visible != 0; }
void CUCObj::SetLineWidth(int width) { m_lineWidth = std::clamp(width, 1, 64); }
void CUCObj::SetLineType(int type) { m_lineType = type; }
void CUCObj::SetBorderColor(__zk_rgba_ color) { m_borderColor = color; }
void CUCObj::SetBodyColor(__zk_rgba_ color) { m_bodyColor = color; }
void CUCObj::SetTransparence(int value) { m_transparence = std::clamp(value, 0, 255); }

void CUCObj::Move(int dx, int dy) { TranslateGeometry(dx, dy); }
void CUCObj::Move(double dx, double dy) { TranslateGeometry(dx, dy); }

__zk_rect CUCObj::GetCurRect() const
{
    if (!(m_style & ZOS_ROTATED) || m_angle == 0.0)
        return m_rect;
    // a turned rectangle: the bounding box of its four corners
    const double cx = (m_rect.left + m_rect.right) / 2.0, cy = (m_rect.top + m_rect.bottom) / 2.0;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [x, y] : {std::pair<int, int>{m_rect.left, m_rect.top}, {m_rect.right, m_rect.top},
                               {m_rect.right, m_rect.bottom}, {m_rect.left, m_rect.bottom}}) {
        const __zk_point_f64_ p = RotatePoint(x, y, cx, cy, m_angle);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Floor and ceiling widen the box outward to whole pixels. {0, 0, 100, 40} turned 90 degrees
    // about its centre (50, 20) gives about {30, -30, 70, 70}.
    return {BodyReadRules::FloorToCanvasInt(minX), BodyReadRules::FloorToCanvasInt(minY),
            BodyReadRules::CeilToCanvasInt(maxX), BodyReadRules::CeilToCanvasInt(maxY)};
}

void CUCObj::BeginAlign()
{
    // Each alignment starts from the saved geometry, so offsets do not pile up. Two rounds of
    // BeginAlign, Offset(5, 0) and EndAlign leave the object 5 pixels from its start, not 10.
    if (m_aligned) {
        std::size_t pos = 0;
        RestoreGeometry(m_unaligned, &pos);
    } else {
        m_unaligned.clear();
        SaveGeometry(&m_unaligned);
        m_aligned = true;
    }
    m_alignTouched = false;
}

void CUCObj::Offset(double dx, double dy, int /*flags*/)
{
    // Offset and Unbias open an alignment themselves when none is open.
    if (!m_aligned)
        BeginAlign();
    TranslateGeometry(dx, dy);
    m_alignTouched = true;
}

void CUCObj::Unbias(double cx, double cy, double angle)
{
    if (!m_aligned)
        BeginAlign();
    RotateGeometry(cx, cy, angle);
    m_alignTouched = true;
}

void CUCObj::EndAlign(int /*flags*/)
{
    // A touched alignment stays in force and keeps the saved geometry for the next BeginAlign to
    // return to.
    if (m_aligned && !m_alignTouched) {
        m_aligned = false;
        m_unaligned.clear();
    }
}

void CUCObj::SaveGeometry(std::vector<double>* out) const
{
    // Six values in a fixed order: the four edges, the angle, and the rotated bit as 0x20 or 0.
    // RestoreGeometry reads them back in this order.
    out->insert(out->end(), {double(m_rect.left), double(m_rect.top), double(m_rect.right), double(m_rect.bottom),
                             m_angle, double(m_style & ZOS_ROTATED)});
}

void CUCObj::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    // With fewer than six values left from *pos, nothing changes and *pos stays put. Otherwise
    // *pos advances by six so a subclass reads its own values next.
    if (in.size() < *pos + 6)
        return;
    const double* v = in.data() + *pos;
    m_rect = {BodyReadRules::FloorToCanvasInt(v[0]), BodyReadRules::FloorToCanvasInt(v[1]),
              BodyReadRules::FloorToCanvasInt(v[2]), BodyReadRules::FloorToCanvasInt(v[3])};
    m_angle = v[4];
    m_style = (m_style & ~ZOS_ROTATED) | (v[5] != 0.0 ? ZOS_ROTATED : 0);
    *pos += 6;
}

void CUCObj::TranslateGeometry(double dx, double dy)
{
    // Fractional offsets are rounded to whole pixels before the edges move, because the base
    // rectangle holds integers.
    const int ix = BodyReadRules::RoundToCanvasInt(dx), iy = BodyReadRules::RoundToCanvasInt(dy);
    m_rect = {BodyReadRules::AddCoordinates(m_rect.left, ix), BodyReadRules::AddCoordinates(m_rect.top, iy),
              BodyReadRules::AddCoordinates(m_rect.right, ix), BodyReadRules::AddCoordinates(m_rect.bottom, iy)};
}

void CUCObj::RotateGeometry(double cx, double cy, double angleDeg)
{
    // Only the rectangle's centre is carried around (cx, cy); the size stays the same and the turn
    // goes into m_angle. A centre at (10, 0) turned 90 degrees about the origin moves by about
    // (-10, 10).
    const double mx = (m_rect.left + m_rect.right) / 2.0, my = (m_rect.top + m_rect.bottom) / 2.0;
    const __zk_point_f64_ c = RotatePoint(mx, my, cx, cy, angleDeg);
    TranslateGeometry(c.x - mx, c.y - my);
    // fmod keeps the sign: 350 plus 20 gives 10, and -30 stays -30.
    m_angle = std::fmod(m_angle + angleDeg, 360.0);
    m_style |= ZOS_ROTATED;
}

void CUCObj::Shot(ZkImage image) { m_shot = image; }

int CUCObj::Inspect(int* error)
{
    // -8 means the base class has nothing to inspect.
    if (error)
        *error = -8;
    return 0;
}

const ZkReadings* CUCObj::GetResult()
{
    static const ZkReadings kEmpty;
    return &kEmpty;
}

void CUCObj::Show(ZkPainter* painter, int /*showArg*/) const
{
    if (painter && m_visible)
        Draw(*painter);
}

void CUCObj::Draw(ZkPainter& painter) const
{
    painter.SetPen(m_borderColor, m_lineWidth, m_lineType);
    painter.SetBrush(FillColor(), false);
    painter.DrawRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
}

int CUCObj::HitTest(__zk_point_f64_ p, double margin) const
{
    // Handles are tested before the body, so a point near a handle reports the handle. On {0, 0,
    // 100, 80} with margin 3, the point (101, 40) is within 3 of handle 3 at (100, 40) and returns
    // 4.
    for (int i = 0; i < GetHandleCount(); ++i) {
        const __zk_point_f64_ h = GetHandlePos(i);
        if (std::fabs(h.x - p.x) <= margin && std::fabs(h.y - p.y) <= margin)
            return i + 1;
    }
    // The body test uses the turned bounding box, widened by the margin on every side.
    const __zk_rect r = GetCurRect();
    return p.x >= r.left - margin && p.x <= r.right + margin && p.y >= r.top - margin && p.y <= r.bottom + margin
               ? 0
               : -1;
}

int CUCObj::GetHandleCount() const { return 8; }

__zk_point_f64_ CUCObj::GetHandlePos(int index) const
{
    const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
    const double mx = (l + r) / 2.0, my = (t + b) / 2.0;
    // The order is top-left, top, top-right, right, bottom-right, bottom, bottom-left, left; any
    // other index gives the centre.
    const __zk_point_f64_ pts[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    return index >= 0 && index < 8 ? pts[index] : __zk_point_f64_{mx, my};
}

void CUCObj::MoveHandle(int index, __zk_point_f64_ point)
{
    const int x = BodyReadRules::RoundToCanvasInt(BodyReadRules::ClampCoordinate(point.x));
    const int y = BodyReadRules::RoundToCanvasInt(BodyReadRules::ClampCoordinate(point.y));
    // Each handle moves only the edges it sits on. Handle 3, the right middle, dragged to (-20,
    // 999) sets r.right to -20 and ignores y before zkgNormalizeRect.
    __zk_rect r = m_rect;
    if (index == 0 || index == 6 || index == 7)
        r.left = x;
    if (index == 2 || index == 3 || index == 4)
        r.right = x;
    if (index == 0 || index == 1 || index == 2)
        r.top = y;
    if (index == 4 || index == 5 || index == 6)
        r.bottom = y;
    m_rect = zkgNormalizeRect(r);
}

int CUCObj::GetParamCount() const { return 0; }
bool CUCObj::GetParamInfo(int, ZkParamInfo*) const { return false; }
bool CUCObj::SetParamValue(int, double, const std::string&) { return false; }

_zk_dim_ CUCObj::DefaultSize() const { return {100, 80}; }

__zk_rgba_ CUCObj::FillColor() const
{
    __zk_rgba_ c = m_bodyColor;
    // The larger of the colour's alpha and the transparency wins: alpha 40 with transparency 128
    // gives 128.
    c.alpha = static_cast<std::uint8_t>(std::max<int>(c.alpha, m_transparence));
    return c;
}
