// The font window of the result display: font, size, colours, alignment and style of one record.
#pragma once

#include <string>

class QWidget;

/// The record the window edits in place.
struct KtrFontRecord {
    std::string fontName;         ///< UTF-8
    int fontSize = 12;
    unsigned textColor = 0;       ///< red in the low byte, then green, then blue
    unsigned backColor = 0xFFFFFF;
    int alignHori = 256;          ///< 256 left, 512 centre, 1024 right
    int alignVert = 1;            ///< 1 top, 2 centre, 4 bottom
    int style = 0;                ///< 1 bold, 2 italic, 4 underline, 8 strike-out, 512 paints the background
};

/// Opens the font window modally over `parent` on `record`. On OK the record holds the edited
/// fields and the answer is 1; otherwise the record is unchanged and the answer is 0. Thread: GUI.
int ktrShowFontWin(KtrFontRecord* record, QWidget* parent = nullptr);
