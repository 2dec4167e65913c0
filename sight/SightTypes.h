// List selectors and element categories of a sight, shared by the sight model, the navigator and the frame.
#pragma once

/// Which of the sight's lists an operation addresses; values are bits and may be or-ed.
enum SIGHT_LIST : int {
    SL_MEASURE = 1,
    SL_MARK = 2,
    SL_TOOL = 4,
    SL_SPARE = 8,  ///< never filled; saved and loaded as an empty list
};

/// The category that travels with an element name between the navigator and the sight frame.
enum ELEM_CATEGORY : int {
    EC_NONE = 0,
    EC_MEASURE = 0x2000,
    EC_MARK = 0x4000,
    EC_TOOL = 0x8000,
};

/// Families of measuring elements, told apart by kind ranges.
enum class MeasureFamily { None, Line, Angle, Area };
