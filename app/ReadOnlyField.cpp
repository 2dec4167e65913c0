// A line edit that only shows a value, drawn so that it does not invite typing.
#include "ReadOnlyField.h"

#include <QLineEdit>
#include <QPalette>

void ShowAsReadOnly(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setReadOnly(true);
    // the styles draw a read-only edit as an editable one: only its background tells them apart
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
}
