// The matching caliber's pattern frame and search area, kept in step through every geometry change.
#include "CMatchCal.h"

#include "CDiskHelper.h"
#include "ZkPainter.h"

#include <algorithm>

/// The search area: a plain rectangular area caliber that the tool owns and forwards to.
class CMatchCal::SearchArea final : public CAreaCal {
public:
    // The search area is a rectangle area caliber created with kind 0.
    SearchArea() : CAreaCal(0, ZPK_RECT) {}
    SearchArea(const SearchArea& other) = default;
    CUCObj* Clone(CDelegate* delegate) const override { return FinishClone(new SearchArea(*this), delegate); }

    // These wrappers expose CAreaCal's protected members, which CMatchCal cannot call through a
    // pointer to another object, so the owner can forward to them.
    int SerializeArea(ZkStream* stream, int read) { return Serialize(stream, read); }
    void SaveArea(std::vector<double>* out) const { SaveGeometry(out); }
    void RestoreArea(const std::vector<double>& in, std::size_t* pos) { RestoreGeometry(in, pos); }
    void TranslateArea(double dx, double dy) { TranslateGeometry(dx, dy); }
    void RotateArea(double cx, double cy, double angleDeg) { RotateGeometry(cx, cy, angleDeg); }
};

CMatchCal::CMatchCal(int subclassType) : CCaliber(subclassType), m_area(std::make_unique<SearchArea>())
{
    m_area->SetBorderColor(zkRgba(0, 160, 255));
}

// Copying builds a new search area from the other's, so a clone never shares its area with the
// original.
CMatchCal::CMatchCal(const CMatchCal& other)
    : CCaliber(other), m_area(std::make_unique<SearchArea>(*other.m_area)), m_displayStyle(other.m_displayStyle)
{
}

CMatchCal::~CMatchCal() = default;

CAreaCal* CMatchCal::GetArea() const { return m_area.get(); }

// A 200 by 160 rectangle at (0, 0) gives a search area of the same size and a 100 by 80 frame at
// (50, 40); neither side of the frame drops below 1.
void CMatchCal::SetClientRect(int x, int y, int width, int height)
{
    m_area->SetClientRect(x, y, width, height);
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    CCaliber::SetClientRect(x + (width - w) / 2, y + (height - h) / 2, w, h);
}

void CMatchCal::BindDelegate(CDelegate* delegate)
{
    CCaliber::BindDelegate(delegate);
    m_area->BindDelegate(delegate);
}

// The owned area is destroyed before the frame's own teardown.
void CMatchCal::Destroy(int flags)
{
    m_area->Destroy(flags);
    CCaliber::Destroy(flags);
}

__zk_rect CMatchCal::GetCurRect() const { return zkgUnionRect(CCaliber::GetCurRect(), m_area->GetCurRect()); }

void CMatchCal::Shot(ZkImage image)
{
    CCaliber::Shot(image);
    m_area->Shot(image);
}

// The area is drawn first so the frame appears on top of it.
void CMatchCal::Draw(ZkPainter& painter) const
{
    m_area->Draw(painter);
    CCaliber::Draw(painter);
}

int CMatchCal::GetHandleCount() const { return CCaliber::GetHandleCount() + m_area->GetHandleCount(); }

__zk_point_f64_ CMatchCal::GetHandlePos(int index) const
{
    const int own = CCaliber::GetHandleCount();
    // Indices below the frame's own count go to the frame, and the rest are shifted down for the
    // area; with 8 own handles, index 10 is the area's handle 2.
    return index < own ? CCaliber::GetHandlePos(index) : m_area->GetHandlePos(index - own);
}

void CMatchCal::MoveHandle(int index, __zk_point_f64_ point)
{
    const int own = CCaliber::GetHandleCount();
    if (index < own)
        CCaliber::MoveHandle(index, point);
    else
        m_area->MoveHandle(index - own, point);
}

// The stream order is the frame's body, then the display style, then the area; reading must follow
// the same order, and the first failure returns 0.
int CMatchCal::SerializeBody(ZkStream* stream, int read)
{
    if (!CCaliber::SerializeBody(stream, read))
        return 0;
    if (!(read ? CDiskHelper::Read(stream, &m_displayStyle) : CDiskHelper::Write(stream, m_displayStyle)))
        return 0;
    return m_area->SerializeArea(stream, read);
}

// Save and restore take the frame first and then the area, each advancing pos in turn, so the two
// lists stay aligned.
void CMatchCal::SaveGeometry(std::vector<double>* out) const
{
    CCaliber::SaveGeometry(out);
    m_area->SaveArea(out);
}

void CMatchCal::RestoreGeometry(const std::vector<double>& in, std::size_t* pos)
{
    CCaliber::RestoreGeometry(in, pos);
    m_area->RestoreArea(in, pos);
}

// Moving and turning both parts by the same amounts keeps the frame where it was inside the area.
void CMatchCal::TranslateGeometry(double dx, double dy)
{
    CCaliber::TranslateGeometry(dx, dy);
    m_area->TranslateArea(dx, dy);
}

void CMatchCal::RotateGeometry(double cx, double cy, double angleDeg)
{
    CCaliber::RotateGeometry(cx, cy, angleDeg);
    m_area->RotateArea(cx, cy, angleDeg);
}
