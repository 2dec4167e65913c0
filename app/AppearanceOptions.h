// The values of the appearance page ("外观"): sight colours and line styles as named-colour rows, the
// element text, and the result display's font record.
#pragma once

#include <QString>

/// The result display's font, as the font window edits it.
struct ResultFontRecord {
    QString fontName = QStringLiteral("Arial");
    int fontSize = 12;
    unsigned textColor = 0;          ///< red in the low byte, then green, then blue
    unsigned backColor = 16777215;
    int alignHori = 256;             ///< 256 left, 512 centre, 1024 right
    int alignVert = 1;               ///< 1 top, 2 centre, 4 bottom
    int style = 0;                   ///< 1 bold, 2 italic, 4 underline, 8 strike-out, 512 paints the background
};

/// Colour members are rows of the named-colour table, -1 when the file holds no row.
struct AppearanceOptions {
    int gridLineColor = 0, gridLineRows = 18, gridLineCols = 24;
    int rulerLineColor = 0, rulerSpaceX = 8, rulerSpaceY = 8;
    int measurerLineColor = 0, alignerLineColor = 0, dynamicRoiColor = 0, blankFrameColor = 0;
    int lineGaugeColor = 0, lineGaugeBorderType = 0;
    int areaGaugeColor = 0, areaGaugeBorderType = 0, areaGaugeFillColor = 0, areaGaugeFillType = 0;
    int angleGaugeColor = 0, angleGaugeBorderType = 0;
    int elem2TextSize = 22, elem2TextColor = 0, showElem2Text = 0;
    ResultFontRecord font;

    void Load();
    /// Every key in the page's order; a colour without a row is written as -1.
    void Save() const;
    void RestoreDefaults();
};

/// The label flags of the preview: 2 centre, 4 right, else 1; plus 8 top, 16 middle, 32 bottom.
int PreviewAlignFlags(int alignHori, int alignVert);
