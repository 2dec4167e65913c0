// The child view's appearance settings and the styled adding of measuring elements and marks.
#include "CChildView.h"

#include "CAreaCal.h"
#include "CSightView.h"
#include "NamedColors.h"
#include "ProfileKeys.h"
#include "MeasureCalc.h"
#include "Settings.h"
#include "VisionToolKindTable.h"

#include <optional>

using namespace ProfileKeys;

namespace {

// A colour setting is a row of the named-colour table; no row means the colour is left as it is.
std::optional<__zk_rgba_> GetNamedColor(int index)
{
    // A setting stores a row index; an index with no row gives no colour.
    const std::optional<COLORREF> color = NamedColorAt(index);
    if (!color)
        return std::nullopt;
    // Alpha is 0, as for every colour this file builds.
    return zkRgba(RedOf(*color), GreenOf(*color), BlueOf(*color), 0);
}

template <class Apply>
void ApplyColor(const ProfileKey& key, Apply apply)
{
    // The key is read at each call; without a row, the overlay keeps its previous colour.
    if (const std::optional<__zk_rgba_> color = GetNamedColor(ReadProfileInt(key)))
        apply(*color);
}

// Fill styles 1.. select one display-style bit each; 0 and below show the outline with its text.
int AreaDisplayStyleFor(int fillType) { return fillType > 0 ? 1 << ((fillType - 1) % 32) : 9; }

}  // namespace

void CChildView::LoadAppearance()
{
    CSightView& view = *m_sightView;
    ApplyColor(kGridLineColor, [&](__zk_rgba_ c) { view.GetGrid()->SetBodyColor(c); });
    // Grid dimensions and ruler spaces are applied as read, with no named-colour lookup.
    view.GetGrid()->SetDims(ReadProfileInt(kGridLineRows), ReadProfileInt(kGridLineCols));
    view.GetRulerOverlay()->SetSpaces(ReadProfileInt(kRulerSpaceX), ReadProfileInt(kRulerSpaceY));
    ApplyColor(kRulerLineColor, [&](__zk_rgba_ c) { view.GetRulerOverlay()->SetBodyColor(c); });
    ApplyColor(kAlignerLineColor, [&](__zk_rgba_ c) { view.SetUserCursorColor(c, 0); });
    ApplyColor(kMeasurerLineColor, [&](__zk_rgba_ c) { view.GetRuler()->SetBorderColor(c); });
    ApplyColor(kAreaGaugeFillColor, [&](__zk_rgba_ c) { view.GetRuler()->SetBodyColor(c); });
    // The raw fill type is stored on the view.
    view.m_areaFillType = ReadProfileInt(kAreaGaugeFillType);
    ApplyColor(kElem2TextColor, [&](__zk_rgba_ c) { view.GetRuler()->SetTextColor(c); });
    const int textSize = ReadProfileInt(kElem2TextSize);
    // Sizes below 8 become 8: 6 and -4 both give 8, while 12 stays 12.
    view.GetRuler()->SetFontSize(textSize <= 8 ? 8 : textSize);  // negative sizes too
    ApplyColor(kDynamicRoiColor, [&](__zk_rgba_ c) {
        // Both pick boxes, 0 and 1, share the dynamic ROI colour.
        view.GetPickBox(0)->SetBorderColor(c);
        view.GetPickBox(1)->SetBorderColor(c);
    });
    view.Refresh(3);
}

void CChildView::AddMark(CUCObj* mark, const QString& name, bool refresh)
{
    // A null mark is ignored.
    if (!mark)
        return;
    m_sightView->AddMark(mark, name, true);
    if (refresh)
        m_sightView->Refresh(3);
}

void CChildView::AddMeasureElement(CUCObj* element, const QString& name, bool keepPos, bool refresh, bool create)
{
    if (!element)
        return;
    // The element is created on the view before it is styled and added.
    if (create)
        element->Create(m_sightView.get(), "", -1, -1);
    // The subclass type's family decides which colour and line-style keys apply.
    const MeasureFamily family = MeasureFamilyOf(element->GetSubclassType());
    switch (family) {
    case MeasureFamily::Line:
        ApplyColor(kLineGaugeColor, [&](__zk_rgba_ c) { element->SetBorderColor(c); });
        element->SetLineType(ReadProfileInt(kLineGaugeBorderType));
        break;
    case MeasureFamily::Angle:
        ApplyColor(kAngleGaugeColor, [&](__zk_rgba_ c) { element->SetBorderColor(c); });
        element->SetLineType(ReadProfileInt(kAngleGaugeBorderType));
        break;
    case MeasureFamily::Area:
        ApplyColor(kAreaGaugeColor, [&](__zk_rgba_ c) { element->SetBorderColor(c); });
        ApplyColor(kAreaGaugeFillColor, [&](__zk_rgba_ c) { element->SetBodyColor(c); });
        element->SetLineType(ReadProfileInt(kAreaGaugeBorderType));
        if (auto* area = dynamic_cast<CAreaCal*>(element))
            area->SetDisplayStyle(AreaDisplayStyleFor(ReadProfileInt(kAreaGaugeFillType)));
        break;
    case MeasureFamily::None:
        // Elements of no measuring family get a black border and no settings colour.
        element->SetBorderColor(zkRgba(0, 0, 0));
        break;
    }
    // Every family takes the text visibility from the same setting.
    SetMeasureTextShown(element, ReadProfileInt(kShowElem2Text) != 0);
    // keepPos false asks the sight model to place the element.
    m_sightView->AddMeasureElement(element, name, !keepPos);
    if (refresh)
        m_sightView->Refresh(3);
}
