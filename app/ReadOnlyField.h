// A line edit that only shows a value, drawn so that it does not invite typing.
#pragma once

class QLineEdit;

/// Makes the edit read-only and fills it with the window colour instead of the text-entry colour,
/// as a field of a dialog that only shows a value looks; its text can still be selected and copied.
/// Thread: GUI.
void ShowAsReadOnly(QLineEdit* edit);
