// Codes of the object events a canvas reports to its delegate's EventProc.
#pragma once

/// Event codes (`CDelegate::EventProc` code). wParam and lParam are 0 unless stated.
enum ZkObjectEvent : int {
    /// The operator asked for an object's options: a double click on it (or Enter while it is
    /// the first selected object).
    ZOE_OPTIONS = 33,
    /// An object was dragged as a whole and released at a new place (its shape is unchanged);
    /// raised for each selected object the drag moved.
    ZOE_MOVED = 37,
    /// An object's shape was edited: one of its handles was dragged and released.
    ZOE_CHANGED = 38,
    /// The selection changed (wParam: number of selected objects).
    ZOE_SELECTION = 64,
    /// The left button went down on the canvas: sent with no object before the canvas's own
    /// handling, lParam the canvas point (x in the low 16 bits, y in the high 16 bits, both signed);
    /// a non-zero answer ends that handling.
    ZOE_LEFT_PRESS = 65,
    /// The left button went up on the canvas; as ZOE_LEFT_PRESS.
    ZOE_LEFT_RELEASE = 66,
};
