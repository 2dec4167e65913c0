// The arrow buttons of the two-list choosers.
#include "ListTransfer.h"

#include <QListWidget>

void MoveSelectedRow(QListWidget* from, QListWidget* to)
{
    const int row = from->currentRow();
    // The current row must also be selected; a current row that is not selected moves nothing.
    if (row < 0 || !from->currentItem() || !from->currentItem()->isSelected())
        return;
    to->addItem(from->takeItem(row));
    // With three rows, taking row 1 leaves a count of 2, so row 1, the former row 2, becomes
    // current; taking row 2 gives -1.
    from->setCurrentRow(row < from->count() ? row : -1);
}

void MoveAllRows(QListWidget* from, QListWidget* to)
{
    // Taking row 0 each time keeps the original order in `to`.
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}
