// Moving names between the two lists of a chooser dialog (">", ">>", "<", "<<").
#pragma once

class QListWidget;

/// The selected row goes to the end of `to`; the same row index stays selected in `from`
/// (nothing when it was the last). Nothing without a selected row.
void MoveSelectedRow(QListWidget* from, QListWidget* to);
/// Every row goes to `to`, in order; `from` is left empty.
void MoveAllRows(QListWidget* from, QListWidget* to);
