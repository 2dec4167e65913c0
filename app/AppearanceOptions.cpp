// The appearance page's keys.
#include "AppearanceOptions.h"

#include "NamedColors.h"
#include "ProfileKeys.h"
#include "Settings.h"

using namespace ProfileKeys;

namespace {

// Keeps a stored colour row only if it can index the named-colour table. A stored 5 stays 5 when
// kNamedColorCount is above 5, while -3, or any value at or past the count, becomes -1.
int ReadColourRow(const ProfileKey& key)
{
    const int row = ReadPageInt(key);
    return row >= 0 && row < kNamedColorCount ? row : -1;
}

// The colour keys with their members, in the page's save order.
template <typename Options, typename Visit>
void ForEachColour(Options& o, Visit visit)
{
    // Load and RestoreDefaults both walk this list, so a colour added here is read and reset by
    // both. Save names its keys one by one and needs the new key added there as well.
    visit(kGridLineColor, o.gridLineColor);
    visit(kRulerLineColor, o.rulerLineColor);
    visit(kMeasurerLineColor, o.measurerLineColor);
    visit(kAlignerLineColor, o.alignerLineColor);
    visit(kDynamicRoiColor, o.dynamicRoiColor);
    visit(kElem2TextColor, o.elem2TextColor);
    visit(kBlankFrameColor, o.blankFrameColor);
    visit(kLineGaugeColor, o.lineGaugeColor);
    visit(kAreaGaugeColor, o.areaGaugeColor);
    visit(kAreaGaugeFillColor, o.areaGaugeFillColor);
    visit(kAngleGaugeColor, o.angleGaugeColor);
}

}  // namespace

void AppearanceOptions::Load()
{
    // Only colours pass through the range check. The counts, spacings, styles and font fields are
    // taken exactly as ReadPageInt returns them.
    ForEachColour(*this, [](const ProfileKey& key, int& member) { member = ReadColourRow(key); });
    gridLineRows = ReadPageInt(kGridLineRows);
    gridLineCols = ReadPageInt(kGridLineCols);
    rulerSpaceX = ReadPageInt(kRulerSpaceX);
    rulerSpaceY = ReadPageInt(kRulerSpaceY);
    lineGaugeBorderType = ReadPageInt(kLineGaugeBorderType);
    areaGaugeBorderType = ReadPageInt(kAreaGaugeBorderType);
    areaGaugeFillType = ReadPageInt(kAreaGaugeFillType);
    angleGaugeBorderType = ReadPageInt(kAngleGaugeBorderType);
    elem2TextSize = ReadPageInt(kElem2TextSize);
    showElem2Text = ReadPageInt(kShowElem2Text);
    font.fontSize = ReadPageInt(kInspectDisplayFontSize);
    // The profile stores colours as signed ints, and the cast keeps the bit pattern. 16777215
    // (0xFFFFFF) comes back unchanged, and a negative stored value becomes a large unsigned one.
    font.backColor = static_cast<unsigned>(ReadPageInt(kInspectDisplayBackColor));
    font.textColor = static_cast<unsigned>(ReadPageInt(kInspectDisplayTextColor));
    font.fontName = ReadPageText(kInspectDisplayFontName);
    font.alignHori = ReadPageInt(kInspectDisplayAlignHori);
    font.alignVert = ReadPageInt(kInspectDisplayAlignVert);
    font.style = ReadPageInt(kInspectDisplayFontStyle);
}

void AppearanceOptions::Save() const
{
    // Colour rows are written as held with no range check, so a -1 from Load goes back to the file
    // as -1.
    WriteProfileInt(kGridLineColor, gridLineColor);
    WriteProfileInt(kGridLineRows, gridLineRows);
    WriteProfileInt(kGridLineCols, gridLineCols);
    WriteProfileInt(kRulerLineColor, rulerLineColor);
    WriteProfileInt(kRulerSpaceX, rulerSpaceX);
    WriteProfileInt(kRulerSpaceY, rulerSpaceY);
    WriteProfileInt(kMeasurerLineColor, measurerLineColor);
    WriteProfileInt(kAlignerLineColor, alignerLineColor);
    WriteProfileInt(kDynamicRoiColor, dynamicRoiColor);
    WriteProfileInt(kElem2TextColor, elem2TextColor);
    WriteProfileInt(kBlankFrameColor, blankFrameColor);
    WriteProfileInt(kLineGaugeColor, lineGaugeColor);
    WriteProfileInt(kAreaGaugeColor, areaGaugeColor);
    WriteProfileInt(kAreaGaugeFillColor, areaGaugeFillColor);
    WriteProfileInt(kAngleGaugeColor, angleGaugeColor);
    WriteProfileInt(kElem2TextSize, elem2TextSize);
    WriteProfileInt(kShowElem2Text, showElem2Text);
    WriteProfileInt(kLineGaugeBorderType, lineGaugeBorderType);
    WriteProfileInt(kAngleGaugeBorderType, angleGaugeBorderType);
    WriteProfileInt(kAreaGaugeBorderType, areaGaugeBorderType);
    WriteProfileInt(kAreaGaugeFillType, areaGaugeFillType);
    WriteProfileInt(kInspectDisplayFontSize, font.fontSize);
    // The colour words go out through the same signed cast, so Load followed by Save reproduces
    // the stored integers.
    WriteProfileInt(kInspectDisplayBackColor, static_cast<int>(font.backColor));
    WriteProfileInt(kInspectDisplayTextColor, static_cast<int>(font.textColor));
    WriteProfileText(kInspectDisplayFontName, font.fontName);
    WriteProfileInt(kInspectDisplayAlignHori, font.alignHori);
    WriteProfileInt(kInspectDisplayAlignVert, font.alignVert);
    WriteProfileInt(kInspectDisplayFontStyle, font.style);
}

void AppearanceOptions::RestoreDefaults()
{
    // Unlike Load, the defaults for colour rows are not range-checked against the named-colour
    // table.
    ForEachColour(*this, [](const ProfileKey& key, int& member) { member = RestoreInt(key); });
    lineGaugeBorderType = RestoreInt(kLineGaugeBorderType);
    areaGaugeBorderType = RestoreInt(kAreaGaugeBorderType);
    angleGaugeBorderType = RestoreInt(kAngleGaugeBorderType);
    areaGaugeFillType = RestoreInt(kAreaGaugeFillType);
    elem2TextSize = RestoreInt(kElem2TextSize);
    showElem2Text = RestoreInt(kShowElem2Text);
    gridLineRows = RestoreInt(kGridLineRows);
    gridLineCols = RestoreInt(kGridLineCols);
    rulerSpaceX = RestoreInt(kRulerSpaceX);
    rulerSpaceY = RestoreInt(kRulerSpaceY);
    font.fontSize = RestoreInt(kInspectDisplayFontSize);
    font.backColor = static_cast<unsigned>(RestoreInt(kInspectDisplayBackColor));
    font.textColor = static_cast<unsigned>(RestoreInt(kInspectDisplayTextColor));
    font.fontName = RestoreText(kInspectDisplayFontName);
    font.alignHori = RestoreInt(kInspectDisplayAlignHori);
    font.alignVert = RestoreInt(kInspectDisplayAlignVert);
    font.style = RestoreInt(kInspectDisplayFontStyle);
}

// Maps the font record's alignment codes to preview flags. For example, alignHori 1024 with
// alignVert 2 gives 4 + 16 = 20.
int PreviewAlignFlags(int alignHori, int alignVert)
{
    // Any horizontal value other than 512 or 1024, including the left code 256, counts as left and
    // gives 1.
    int flags = alignHori == 512 ? 2 : alignHori == 1024 ? 4 : 1;
    // A vertical value outside 1, 2 and 4 adds no vertical flag, so alignHori 256 with alignVert 3
    // yields just 1.
    if (alignVert == 1)
        flags += 8;
    else if (alignVert == 2)
        flags += 16;
    else if (alignVert == 4)
        flags += 32;
    return flags;
}
