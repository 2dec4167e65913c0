// The [SHOWMENU] rules that hide top-level menus or items of a submenu by position.
#pragma once

#include <QString>

#include <vector>

/// One [SHOWMENU] value: "P:~" removes top-level menu P; "P:i,j," removes, from submenu P, item i
/// and then item j as they stand after the removals before; anything else does nothing.
struct ShowMenuRule {
    enum class Kind { None, RemoveMenu, RemoveItems };
    Kind kind = Kind::None;
    int position = 0;        ///< P
    std::vector<int> items;  ///< RemoveItems: positions in removal order
};

/// Parses one value. Blanks around every part are ignored; a part that is not a number counts as
/// 0 (atoi); a last item without its comma is ignored; "P:#" and an empty P do nothing.
ShowMenuRule ParseShowMenuValue(const QString& value);

/// The [SHOWMENU] keys in the order they apply: from the last top-level menu to the first, so a
/// removed menu never shifts the positions still to come.
const std::vector<const char*>& ShowMenuKeyOrder();
