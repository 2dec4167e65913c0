// Parsing of the [SHOWMENU] values.
#include "MenuCustomisation.h"

#include "NumberText.h"

namespace {

int AtoI(const QString& text) { return NumberText::ParseInt(text.toStdString()); }

}  // namespace

ShowMenuRule ParseShowMenuValue(const QString& value)
{
    ShowMenuRule rule;
    const QString text = value.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // A missing colon gives -1 and a leading colon gives 0; both leave the rule doing nothing.
    if (colon <= 0)
        return rule;
    const QString positionText = text.left(colon).trimmed();
    QString rest = text.mid(colon + 1).trimmed();
    if (positionText.isEmpty() || rest == QLatin1String("#"))
        return rule;
    rule.position = AtoI(positionText);
    if (rest == QLatin1String("~")) {
        rule.kind = ShowMenuRule::Kind::RemoveMenu;
        return rule;
    }
    // Each pass takes the text before the next comma: " 3 : 2 , 5 , " gives position 3 and items 2
    // then 5, while "3:2,5" gives only 2; an empty item or a leading comma ends the list.
    for (;;) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma <= 0)
            break;
        const QString item = rest.left(comma).trimmed();
        if (item.isEmpty())
            break;
        rule.items.push_back(AtoI(item));
        rest = rest.mid(comma + 1).trimmed();
    }
    // A position with no items leaves the kind at None, so the rule does nothing.
    if (!rule.items.empty())
        rule.kind = ShowMenuRule::Kind::RemoveItems;
    return rule;
}

const std::vector<const char*>& ShowMenuKeyOrder()
{
    static const std::vector<const char*> keys = {"help",    "window", "assistant", "visibility", "calibrate",
                                                  "uctrl",   "camera", "mode",      "edition",    "file"};
    return keys;
}
