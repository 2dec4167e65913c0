// Name checks and default sight names.
#include "SightNames.h"

bool IsValidIdentifier(const QString& name)
{
    // the name's own characters: lower-casing first would let U+212A KELVIN SIGN pass as "k"
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digitOrUnderscore = (c >= u'0' && c <= u'9') || c == u'_';
        if (!letter && (i == 0 || !digitOrUnderscore))
            return false;
    }
    return true;
}

QString MakeUniqueSightName(const QStringList& otherSightNames)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("sight%1").arg(n);
        if (!otherSightNames.contains(name, Qt::CaseSensitive))
            return name;
    }
}

bool IsSightNameFree(const QStringList& otherSightNames, const QString& name)
{
    return !otherSightNames.contains(name, Qt::CaseSensitive);
}
